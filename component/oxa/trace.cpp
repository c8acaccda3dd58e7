/*
 * Builds trace texts and passes them to QORTraceW. The forms for failed conditions, results and
 * null pointers fix a format and go through OxaTrace, which does the formatting. OxaTraceAssertion
 * bypasses it and joins the prefix and message itself.
 */
#include "oxa/trace.h"

#include <cstdarg>

#include "qor/runtime.h"

namespace oxa {

void OxaTrace(const wchar_t* file, oxa_uint32 line, oxa_uint32 level, const wchar_t* facility,
              const wchar_t* format, ...) {
    std::wstring text;
    va_list args;
    va_start(args, format);
    const qor::QOR_RESULT formatted = qor::qor_string_formatVA(text, format, args);
    va_end(args);
    // The raw format is a better trace than none, but a null format must not be assigned to a
    // wstring.
    if (formatted != qor::QOR_OK && format) text = format;
    qor::QORTraceW(file, line, level, facility, 0, text.c_str());
}

void OxaFormatMessage(std::wstring& out, int argCount, const wchar_t* /*expression*/, const wchar_t* format, ...) {
    if (!format) {
        out.clear();
        return;
    }
    // Without arguments the text is not parsed at all, so a percent sign in it, as in "50% done",
    // comes out unchanged.
    if (argCount <= 0) {
        out = format;
        return;
    }
    va_list args;
    va_start(args, format);
    const qor::QOR_RESULT formatted = qor::qor_string_formatVA(out, format, args);
    va_end(args);
    if (formatted != qor::QOR_OK) out = format;
}

void OxaAssertionPrefix(std::wstring& out, bool bare) { out = bare ? L"" : L"Assertion failed:"; }

void OxaTraceAssertion(const wchar_t* file, oxa_uint32 line, const wchar_t* facility, const wchar_t* message) {
    std::wstring text;
    OxaAssertionPrefix(text, false);
    // Appended without formatting, so percent signs in the message stay as they are; a null
    // message leaves the prefix alone.
    if (message) text += message;
    qor::QORTraceW(file, line, qor::QOR_TRACE_ERROR, facility, 0, text.c_str());
}

void OxaTraceFailedCondition(const wchar_t* file, oxa_uint32 line, const wchar_t* condition) {
    OxaTrace(file, line, qor::QOR_TRACE_ERROR, L"FACILITYID", L"\"(%s) failed\\n\"", condition);
}

void OxaTraceResult(const wchar_t* file, oxa_uint32 line, const wchar_t* facility, OxaResult result,
                    const wchar_t* call) {
    // The code is printed as a number: InvalidPointer returned by a call with the text Run() gives
    // "12 : Run()".
    OxaTrace(file, line, qor::QOR_TRACE_ERROR, facility, L"%d : %s\n", ToInt(result), call);
}

void OxaTraceNull(const wchar_t* file, oxa_uint32 line, const wchar_t* facility, const wchar_t* expression) {
    OxaTrace(file, line, qor::QOR_TRACE_ERROR, facility, L"(%s != NULL) failed\n", expression);
}

void OxaTraceCondition(const wchar_t* file, oxa_uint32 line, const wchar_t* facility, const wchar_t* condition) {
    OxaTrace(file, line, qor::QOR_TRACE_ERROR, facility, L"(%s) failed\n", condition);
}

}  // namespace oxa
