// The framework descriptions of the component's properties.
#include <cwchar>

#include "videoprocessor/component_trace.h"
#include "videoprocessor/video_processor.h"

namespace qor {

qor_size QORVideoProcessorImpl::GetPropertiesInfoCount() { return m_qorPropertyInfo.size(); }

// Linear search with an exact, case-sensitive match. The pointer handed out refers to an element
// of m_qorPropertyInfo, so it holds only until DeclareProperties assigns a new list.
QOR_RESULT QORVideoProcessorImpl::GetPropertyInfo(const wchar_t* name, const QORPropertyInfo** out) {
    if (!name) {
        QOR_VP_TRACE_ASSERTION(L"invalid pointer : name");
        return QOR_INVALID_POINTER;
    }
    if (!out) {
        QOR_VP_TRACE_ASSERTION(L"invalid pointer : ppInfo");
        return QOR_INVALID_POINTER;
    }
    for (const QORPropertyInfoImpl& info : m_qorPropertyInfo)
        if (std::wcscmp(info.GetName(), name) == 0) {
            *out = &info;
            return QOR_OK;
        }
    // Not traced here, as an unknown name may be an ordinary question; ValidateProperty traces it
    // with the name.
    return QOR_NOT_FOUND;
}

QOR_RESULT QORVideoProcessorImpl::GetPropertyInfo(qor_size index, const QORPropertyInfo** out) {
    if (index >= m_qorPropertyInfo.size()) {
        QOR_VP_TRACE_ASSERTION(L"ind < m_qorPropertyInfo.size()");
        return QOR_OUT_OF_RANGE;
    }
    if (!out) {
        QOR_VP_TRACE_ASSERTION(L"invalid pointer : ppInfo");
        return QOR_INVALID_POINTER;
    }
    *out = &m_qorPropertyInfo[index];
    return QOR_OK;
}

QOR_RESULT QORVideoProcessorImpl::GetPropertyAt(qor_size index, wchar_t* name, qor_size nameSize,
                                                QORVariantStruct* out) {
    const QORPropertyInfo* info = nullptr;
    const QOR_RESULT result = GetPropertyInfo(index, &info);
    if (result != QOR_OK) {
        QOR_VP_TRACE_RESULT(result, L"GetPropertyInfo(index, &info)");
        return result;
    }
    const wchar_t* infoName = info->GetName();
    // nameSize counts wide characters, not bytes, and the >= keeps room for the terminator: a name
    // of 4 characters needs a nameSize of at least 5.
    if (!name || std::wcslen(infoName) >= nameSize) {
        QOR_VP_TRACE_ASSERTION(L"name buffer too small");
        return QOR_INVALID_ARGUMENT;
    }
    std::wcscpy(name, infoName);
    // The name is already in the caller's buffer at this point, even if reading the value then
    // fails.
    return GetProperty(infoName, out);
}

}  // namespace qor
