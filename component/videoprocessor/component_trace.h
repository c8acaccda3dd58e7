// The component's trace forms: facility "VideoProcessor", level error.
#pragma once

#include "qor/types.h"

namespace qor {

// "Assertion failed:" followed by the checked expression or message.
void VideoProcessorTraceAssertion(qor_uint32 line, const wchar_t* expression);
// "QOR_ERROR <code> : <result text>: " followed by the failing call's text.
void VideoProcessorTraceResult(qor_uint32 line, QOR_RESULT result, const wchar_t* call);

}  // namespace qor

#define QOR_VP_TRACE_ASSERTION(expression) ::qor::VideoProcessorTraceAssertion(__LINE__, expression)
#define QOR_VP_TRACE_RESULT(result, call) ::qor::VideoProcessorTraceResult(__LINE__, result, call)
