// Names of the framework's result codes.
#include "qor/runtime.h"

namespace qor {

// Maps a result code to the spelling of its constant, for use in messages. The texts are string
// literals, so they stay valid for the whole run and the caller must not free them. A new result
// code needs its own case here to get a name.
const wchar_t* QORGetResultText(QOR_RESULT result) {
    switch (result) {
    case QOR_OK: return L"QOR_OK";
    case QOR_FAIL: return L"QOR_FAIL";
    case QOR_INVALID_ARGUMENT: return L"QOR_INVALID_ARGUMENT";
    case QOR_OUT_OF_RANGE: return L"QOR_OUT_OF_RANGE";
    case QOR_OUT_OF_MEMORY: return L"QOR_OUT_OF_MEMORY";
    case QOR_INVALID_POINTER: return L"QOR_INVALID_POINTER";
    case QOR_NO_INTERFACE: return L"QOR_NO_INTERFACE";
    case QOR_NOT_IMPLEMENTED: return L"QOR_NOT_IMPLEMENTED";
    case QOR_INVALID_TYPE: return L"QOR_INVALID_TYPE";
    case QOR_NOT_FOUND: return L"QOR_NOT_FOUND";
    case QOR_ALREADY_INITIALIZED: return L"QOR_ALREADY_INITIALIZED";
    case QOR_UNSUPPORTED: return L"QOR_UNSUPPORTED";
    case QOR_INVALID_FORMAT: return L"QOR_INVALID_FORMAT";
    case QOR_NOT_INITIALIZED: return L"QOR_NOT_INITIALIZED";
    case QOR_DEVICE_FAILED: return L"QOR_DEVICE_FAILED";
    case QOR_NO_DEVICE: return L"QOR_NO_DEVICE";
    case QOR_END_OF_STREAM: return L"QOR_END_OF_STREAM";
    case QOR_NEED_MORE_INPUT: return L"QOR_NEED_MORE_INPUT";
    case QOR_INPUT_FULL: return L"QOR_INPUT_FULL";
    // A code without a case still gives a printable text, so callers need no null check.
    default: return L"unknown";
    }
}

}  // namespace qor
