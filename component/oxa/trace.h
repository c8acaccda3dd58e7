// Trace forms of the compute framework and its users.
#pragma once

#include <string>

#include "oxa/types.h"

namespace oxa {

// Formats printf-style (host rules: %s is a wide string) and hands the text to
// QORTraceW unchanged. A format that cannot be formatted is traced as it stands.
void OxaTrace(const wchar_t* file, oxa_uint32 line, oxa_uint32 level, const wchar_t* facility,
              const wchar_t* format, ...);
// argCount > 0: format with the arguments; otherwise (or when formatting
// fails) format as it stands. A null format gives an empty message.
void OxaFormatMessage(std::wstring& out, int argCount, const wchar_t* expression, const wchar_t* format, ...);
// "Assertion failed:" unless bare.
void OxaAssertionPrefix(std::wstring& out, bool bare);

// "Assertion failed:" + message, level 0, written directly with QORTraceW.
void OxaTraceAssertion(const wchar_t* file, oxa_uint32 line, const wchar_t* facility, const wchar_t* message);
// The failed-condition form of the framework's own files: "(%s) failed\n" with
// its quotes and backslash-n, facility "FACILITYID".
void OxaTraceFailedCondition(const wchar_t* file, oxa_uint32 line, const wchar_t* condition);
// Feature forms, facility = the class name, each ending in a line break.
void OxaTraceResult(const wchar_t* file, oxa_uint32 line, const wchar_t* facility, OxaResult result,
                    const wchar_t* call);
void OxaTraceNull(const wchar_t* file, oxa_uint32 line, const wchar_t* facility, const wchar_t* expression);
void OxaTraceCondition(const wchar_t* file, oxa_uint32 line, const wchar_t* facility, const wchar_t* condition);

}  // namespace oxa

#define OXA_WIDEN2(x) L##x
#define OXA_WIDEN(x) OXA_WIDEN2(x)
// The source text of an expression as a wide literal.
#define OXA_TEXT(x) OXA_WIDEN(#x)

// The checking forms below trace at the caller's site: the names kFacility (the
// class name) and kFile (the source path in traces) that each file declares
// once at file scope, or a function shadows with its own.

// Runs call; a failure is traced in the result form with text and returned.
#define OXA_CHECKED(text, call)                                                  \
    do {                                                                         \
        const ::oxa::OxaResult oxaResult_ = (call);                              \
        if (oxaResult_ != ::oxa::OxaResult::Ok) {                                \
            ::oxa::OxaTraceResult(kFile, __LINE__, kFacility, oxaResult_, text); \
            return oxaResult_;                                                   \
        }                                                                        \
    } while (0)

// The same, traced with the call's own source text.
#define OXA_RETURN_IF_FAILED(call) OXA_CHECKED(OXA_TEXT(call), call)
