/*
 * Formats the component's error traces and sends them to the Oxa or QOR trace under one fixed path
 * and facility.
 */
#include "videoprocessor/component_trace.h"

#include <string>

#include "oxa/trace.h"
#include "qor/runtime.h"

namespace qor {

namespace {
constexpr const wchar_t* kTraceFile = L"impl/components/VideoProcessor/VideoProcessorImpl";
constexpr const wchar_t* kFacility = L"VideoProcessor";
}  // namespace

void VideoProcessorTraceAssertion(qor_uint32 line, const wchar_t* expression) {
    oxa::OxaTraceAssertion(kTraceFile, line, kFacility, expression);
}

void VideoProcessorTraceResult(qor_uint32 line, QOR_RESULT result, const wchar_t* call) {
    std::wstring text;
    qor_string_format(text, L"QOR_ERROR %d : %s: ", result, QORGetResultText(result));
    // Appended after formatting, so a percent sign in the call's text is not taken as a format
    // specifier.
    text += call;
    QORTraceW(kTraceFile, line, QOR_TRACE_ERROR, kFacility, 0, text.c_str());
}

}  // namespace qor
