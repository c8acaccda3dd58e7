// The component's two trace forms.
#include <gtest/gtest.h>

#include "support/trace_capture.h"
#include "videoprocessor/component_trace.h"

namespace {

using qor::QORTraceRecord;

// Checks the record fields that both trace macros fill alike, so a test compares just the text
// itself. The line comes from the caller, since it has to name the place where the macro is used
// and not a place inside this helper.
void ExpectComponentRecord(const QORTraceRecord& r, qor::qor_uint32 line) {
    EXPECT_EQ(r.file, L"impl/components/VideoProcessor/VideoProcessorImpl");
    EXPECT_EQ(r.facility, L"VideoProcessor");
    EXPECT_EQ(r.level, qor::QOR_TRACE_ERROR);
    EXPECT_EQ(r.line, line);
}

TEST(ComponentTrace, AssertionIsPrefixedWithoutABlank) {
    testing_support::TraceCapture traces;
    // The macro sits on the next line and is expected to record that line, hence the + 1. A line
    // put between the two breaks the comparison.
    const qor::qor_uint32 line = __LINE__ + 1;
    QOR_VP_TRACE_ASSERTION(L"m_pOxaProcessor != NULL");
    ASSERT_EQ(traces.Records().size(), 1u);
    EXPECT_EQ(traces.Records()[0].text, L"Assertion failed:m_pOxaProcessor != NULL");
    ExpectComponentRecord(traces.Records()[0], line);
}

TEST(ComponentTrace, ResultFailureCarriesCodeTextAndCall) {
    testing_support::TraceCapture traces;
    const qor::qor_uint32 line = __LINE__ + 1;
    QOR_VP_TRACE_RESULT(qor::QOR_NO_DEVICE, L"m_pContext->InitDX9(NULL)");
    ASSERT_EQ(traces.Records().size(), 1u);
    EXPECT_EQ(traces.Records()[0].text, L"QOR_ERROR 17 : QOR_NO_DEVICE: m_pContext->InitDX9(NULL)");
    ExpectComponentRecord(traces.Records()[0], line);
}

TEST(ComponentTrace, CallTextIsNotAFormat) {
    testing_support::TraceCapture traces;
    // If the call text were used as a format, %d and %s would ask for arguments that nobody
    // passes. Both macros must give back the percent signs unchanged.
    QOR_VP_TRACE_RESULT(qor::QOR_FAIL, L"Convert(%d %s)");
    QOR_VP_TRACE_ASSERTION(L"100% %s");
    ASSERT_EQ(traces.Records().size(), 2u);
    EXPECT_EQ(traces.Records()[0].text, L"QOR_ERROR 1 : QOR_FAIL: Convert(%d %s)");
    EXPECT_EQ(traces.Records()[1].text, L"Assertion failed:100% %s");
}

}  // namespace
