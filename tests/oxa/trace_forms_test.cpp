// The trace forms of the compute framework, checked to the character.
#include <gtest/gtest.h>

#include "oxa/trace.h"
#include "support/trace_capture.h"

using namespace oxa;
using testing_support::TraceCapture;

namespace {

const wchar_t kFile[] = L"impl/components/VideoProcessor/oxa/sources/src/oxadeviceimpl";

// The reference points into the capture, so use it before the capture ends or is cleared. The
// count check is not fatal: with two records the failure is reported and the first is still
// compared.
const qor::QORTraceRecord& Only(const TraceCapture& capture) {
    EXPECT_EQ(capture.Records().size(), 1u);
    return capture.Records().front();
}

TEST(TraceForms, AssertionWithAFormattedMessage) {
    TraceCapture capture;
    std::wstring message;
    // The 1 is the number of arguments after the format. Once a format is given, the condition
    // text stays out of the message, so only the sentence with 1500 filled in reaches the trace.
    OxaFormatMessage(message, 1, L"kernelId < count", L"Kernel ID is out of range %d", 1500);
    OxaTraceAssertion(kFile, 312, L"OxaDeviceImpl", message.c_str());
    const auto& r = Only(capture);
    EXPECT_EQ(r.text, L"Assertion failed:Kernel ID is out of range 1500");
    EXPECT_EQ(r.file, kFile);
    EXPECT_EQ(r.line, 312u);
    EXPECT_EQ(r.level, 0u);
    EXPECT_EQ(r.facility, L"OxaDeviceImpl");
}

TEST(TraceForms, AssertionWithTheConditionKeepsPercentSigns) {
    TraceCapture capture;
    // The condition goes in as finished text. If it were used as a format again, "% 2" would be
    // read as the start of a conversion.
    OxaTraceAssertion(kFile, 9, L"VideoProcessor", L"width % 2 == 0");
    EXPECT_EQ(Only(capture).text, L"Assertion failed:width % 2 == 0");
}

TEST(TraceForms, FormatMessageWithoutArgumentsIsTheFormatUnchanged) {
    std::wstring message;
    // A count of 0 means the format is copied, so %d stays as typed and no missing argument is
    // read. A null format gives an empty text.
    OxaFormatMessage(message, 0, L"expr", L"out of range %d");
    EXPECT_EQ(message, L"out of range %d");
    OxaFormatMessage(message, 0, L"expr", nullptr);
    EXPECT_EQ(message, L"");
    // Starting from "x" shows that both calls replace the string and do not append to it.
    std::wstring prefix = L"x";
    OxaAssertionPrefix(prefix, false);
    EXPECT_EQ(prefix, L"Assertion failed:");
    OxaAssertionPrefix(prefix, true);
    EXPECT_EQ(prefix, L"");
}

TEST(TraceForms, FailedConditionCarriesQuotesAndABackslashN) {
    TraceCapture capture;
    OxaTraceFailedCondition(L"impl/components/VideoProcessor/oxa/sources/src/oxaconnector", 57,
                            L"m_pFrame != NULL");
    const auto& r = Only(capture);
    EXPECT_EQ(r.text, L"\"(m_pFrame != NULL) failed\\n\"");
    // The record holds a backslash followed by the letter n, two characters, and no real line
    // break.
    EXPECT_EQ(r.text.find(L'\n'), std::wstring::npos);
    EXPECT_EQ(r.facility, L"FACILITYID");
    EXPECT_EQ(r.level, 0u);
    EXPECT_EQ(r.line, 57u);
}

TEST(TraceForms, FeatureFormsEndInALineBreak) {
    TraceCapture capture;
    // The result is printed as its number, so InvalidArgument appears as 2 before the source text.
    OxaTraceResult(kFile, 1, L"BltBicubicScale", OxaResult::InvalidArgument, L"pKernel->Execute()");
    OxaTraceNull(kFile, 2, L"BltBicubicScale", L"pKernel = m_pDevice->GetKernel( ScaleNV12YId )");
    OxaTraceCondition(kFile, 3, L"BltBicubicScale", L"(w % 4) == 0");
    ASSERT_EQ(capture.Records().size(), 3u);
    const wchar_t* expected[] = {
        L"2 : pKernel->Execute()\n",
        L"(pKernel = m_pDevice->GetKernel( ScaleNV12YId ) != NULL) failed\n",
        L"((w % 4) == 0) failed\n",
    };
    for (int i = 0; i < 3; ++i) {
        const auto& r = capture.Records()[i];
        EXPECT_EQ(r.text, expected[i]);
        EXPECT_EQ(r.facility, L"BltBicubicScale");
        EXPECT_EQ(r.level, 0u);
        EXPECT_EQ(r.line, static_cast<qor::qor_uint32>(i + 1));
    }
}

TEST(TraceForms, TraceFormatsOnceAndTheHostPrintsUnchanged) {
    TraceCapture capture;
    OxaTrace(kFile, 4, 2, L"QOR_FACILITY", L"Total cache size used : %d bytes", 4096);
    // The argument itself holds a conversion. A second formatting pass would look for a number
    // that nobody passed, so the text must come through as 100%d.
    OxaTrace(kFile, 5, 2, L"QOR_FACILITY", L"%s", L"100%d");
    // An unknown conversion leaves the format as it was and the argument unused.
    OxaTrace(kFile, 6, 2, L"QOR_FACILITY", L"bad %y", 1);
    ASSERT_EQ(capture.Records().size(), 3u);
    EXPECT_EQ(capture.Records()[0].text, L"Total cache size used : 4096 bytes");
    EXPECT_EQ(capture.Records()[0].level, 2u);
    EXPECT_EQ(capture.Records()[1].text, L"100%d");
    EXPECT_EQ(capture.Records()[2].text, L"bad %y");
}

TEST(TraceForms, SourceTextMacroQuotesTheExpression) {
    // The macro turns its argument into text without evaluating it, so these names need no
    // declaration here. The comma sits inside the call's parentheses and does not split the
    // argument.
    EXPECT_STREQ(OXA_TEXT(m_pQORDeviceCompute->GetKernel(qorKernelID, &slot) == QOR_OK),
                 L"m_pQORDeviceCompute->GetKernel(qorKernelID, &slot) == QOR_OK");
}

}  // namespace
