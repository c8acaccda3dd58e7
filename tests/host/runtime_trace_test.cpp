// QORTraceW: texts without arguments stay as they are, the level filter, result names.
#include <gtest/gtest.h>

#include "qor/runtime.h"
#include "support/trace_capture.h"

using namespace qor;

namespace {

// Writes traces to standard error at a chosen level; restores both afterwards.
class StderrTrace : public ::testing::Test {
protected:
    void SetUp() override {
        m_level = QORGetTraceLevel();
        // A null sink sends the traces to standard error, where Captured can read them.
        QORSetTraceSink(nullptr, nullptr);
    }
    void TearDown() override { QORSetTraceLevel(m_level); }

    // Captures standard error around a single trace call and returns what was written. File, line
    // and facility are fixed, so each expected text has the same prefix. The argument count is
    // passed apart from the arguments and must match them, since the callee cannot count variable
    // arguments.
    template <class... A>
    static std::string Captured(qor_uint32 level, int argCount, const wchar_t* text, A... args) {
        ::testing::internal::CaptureStderr();
        QORTraceW(L"impl/file", 42, level, L"FAC", argCount, text, args...);
        return ::testing::internal::GetCapturedStderr();
    }

private:
    qor_uint32 m_level = 0;
};

TEST(TraceSink, TextWithoutArgumentsIsNotAFormat) {
    testing_support::TraceCapture capture;
    // The count of 0 makes this plain text. Formatting it would make %d read an argument that was
    // never passed.
    QORTraceW(L"impl/components/VideoProcessor/x", 7, QOR_TRACE_ERROR, L"FAC", 0, L"x%dy");
    ASSERT_EQ(capture.Records().size(), 1u);
    const QORTraceRecord& r = capture.Records()[0];
    EXPECT_EQ(r.text, L"x%dy");
    EXPECT_EQ(r.file, L"impl/components/VideoProcessor/x");
    EXPECT_EQ(r.line, 7u);
    EXPECT_EQ(r.level, QOR_TRACE_ERROR);
    EXPECT_EQ(r.facility, L"FAC");
}

TEST(TraceSink, ArgumentsAreFormattedAndABadFormatStaysAsItIs) {
    testing_support::TraceCapture capture;
    QORTraceW(L"f", 1, QOR_TRACE_ERROR, L"FAC", 2, L"%d : %s", 4, L"call()");
    // An unknown conversion does not lose the trace: the text is kept whole and the argument is
    // not used.
    QORTraceW(L"f", 2, QOR_TRACE_ERROR, L"FAC", 1, L"bad %y", 4);
    ASSERT_EQ(capture.Records().size(), 2u);
    EXPECT_EQ(capture.Records()[0].text, L"4 : call()");
    EXPECT_EQ(capture.Records()[1].text, L"bad %y");
}

TEST(TraceSink, ReceivesEveryLevel) {
    const qor_uint32 level = QORGetTraceLevel();
    // At this level an info trace is dropped from standard error, yet the sink still gets it. The
    // level filter does not apply to a sink, which has to choose for itself.
    QORSetTraceLevel(QOR_TRACE_ERROR);
    testing_support::TraceCapture capture;
    QORTraceW(L"f", 1, QOR_TRACE_INFO, L"FAC", 0, L"info");
    // The level is global to the process, so it is put back before the check.
    QORSetTraceLevel(level);
    EXPECT_TRUE(capture.Has(L"info"));
}

TEST_F(StderrTrace, TextWithoutArgumentsIsPrintedUnchanged) {
    QORSetTraceLevel(QOR_TRACE_INFO);
    // The same text as in the sink test, now on the standard error path. The line below has a
    // count of 1, so there the format is applied.
    EXPECT_EQ(Captured(QOR_TRACE_ERROR, 0, L"x%dy"), "impl/file(42): [0] FAC: x%dy\n");
    EXPECT_EQ(Captured(QOR_TRACE_ERROR, 1, L"n=%d", 5), "impl/file(42): [0] FAC: n=5\n");
}

TEST_F(StderrTrace, TextEndingInALineBreakGetsNoSecondOne) {
    QORSetTraceLevel(QOR_TRACE_INFO);
    // A line break is added only when the text does not already end in one, so each trace takes
    // one line either way.
    EXPECT_EQ(Captured(QOR_TRACE_ERROR, 0, L"(a) failed\n"), "impl/file(42): [0] FAC: (a) failed\n");
}

TEST_F(StderrTrace, NonAsciiTextIsWrittenAsUtf8) {
    QORSetTraceLevel(QOR_TRACE_INFO);
    // The single character U+00E9 becomes the two bytes C3 A9.
    EXPECT_EQ(Captured(QOR_TRACE_ERROR, 0, L"caf\u00e9"), "impl/file(42): [0] FAC: caf\xc3\xa9\n");
}

TEST_F(StderrTrace, LevelsAboveTheSettingAreDropped) {
    // A trace at the level of the setting still gets through: with warning set, warnings and
    // errors are printed and info is not. With error set, warnings go too.
    QORSetTraceLevel(QOR_TRACE_WARNING);
    EXPECT_EQ(Captured(QOR_TRACE_INFO, 0, L"info"), "");
    EXPECT_NE(Captured(QOR_TRACE_WARNING, 0, L"warning"), "");
    EXPECT_NE(Captured(QOR_TRACE_ERROR, 0, L"error"), "");
    QORSetTraceLevel(QOR_TRACE_ERROR);
    EXPECT_EQ(Captured(QOR_TRACE_WARNING, 0, L"warning"), "");
    EXPECT_EQ(QORGetTraceLevel(), QOR_TRACE_ERROR);
}

TEST(ResultText, NamesEveryCode) {
    const struct {
        QOR_RESULT code;
        const wchar_t* text;
    } cases[] = {
        {QOR_OK, L"QOR_OK"}, {QOR_FAIL, L"QOR_FAIL"}, {QOR_INVALID_ARGUMENT, L"QOR_INVALID_ARGUMENT"},
        {QOR_OUT_OF_RANGE, L"QOR_OUT_OF_RANGE"}, {QOR_OUT_OF_MEMORY, L"QOR_OUT_OF_MEMORY"},
        {QOR_INVALID_POINTER, L"QOR_INVALID_POINTER"}, {QOR_NO_INTERFACE, L"QOR_NO_INTERFACE"},
        {QOR_NOT_IMPLEMENTED, L"QOR_NOT_IMPLEMENTED"}, {QOR_INVALID_TYPE, L"QOR_INVALID_TYPE"},
        {QOR_NOT_FOUND, L"QOR_NOT_FOUND"}, {QOR_ALREADY_INITIALIZED, L"QOR_ALREADY_INITIALIZED"},
        {QOR_UNSUPPORTED, L"QOR_UNSUPPORTED"}, {QOR_INVALID_FORMAT, L"QOR_INVALID_FORMAT"},
        {QOR_NOT_INITIALIZED, L"QOR_NOT_INITIALIZED"}, {QOR_DEVICE_FAILED, L"QOR_DEVICE_FAILED"},
        {QOR_NO_DEVICE, L"QOR_NO_DEVICE"}, {QOR_END_OF_STREAM, L"QOR_END_OF_STREAM"},
        {QOR_NEED_MORE_INPUT, L"QOR_NEED_MORE_INPUT"}, {QOR_INPUT_FULL, L"QOR_INPUT_FULL"},
        {2, L"unknown"}, {-1, L"unknown"}, {1000, L"unknown"},
    };
    // The texts are compared by content, not by pointer. Numbers that are no result code, negative
    // ones included, give a fixed text and not null, so the result can be printed unchecked.
    for (const auto& c : cases) EXPECT_STREQ(QORGetResultText(c.code), c.text) << c.code;
}

}  // namespace
