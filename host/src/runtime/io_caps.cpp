// The framework's IO capability object.
#include "qor/io_caps.h"

#include <algorithm>

namespace qor {
namespace {

// Both pointers are checked before either is written, so a failed call changes neither value.
QOR_RESULT GetRange(qor_int32 low, qor_int32 high, qor_int32* minimum, qor_int32* maximum) {
    if (!minimum || !maximum) return QOR_INVALID_POINTER;
    *minimum = low;
    *maximum = high;
    return QOR_OK;
}

// Adding a value already present succeeds without a second entry. Values keep the order of their
// first addition, which is the order the index-based getters show.
template <class T>
QOR_RESULT AddUnique(std::vector<T>& list, T value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
    return QOR_OK;
}

// Valid indexes run from 0 to size - 1, so an empty list answers QOR_OUT_OF_RANGE for every index.
// On failure *out keeps its value.
template <class T>
QOR_RESULT GetAt(const std::vector<T>& list, qor_uint32 index, T* out) {
    if (!out) return QOR_INVALID_POINTER;
    if (index >= list.size()) return QOR_OUT_OF_RANGE;
    *out = list[index];
    return QOR_OK;
}

}  // namespace

QOR_RESULT QORIOCapsImpl::SetResolution(qor_int32 minWidth, qor_int32 maxWidth, qor_int32 minHeight,
                                        qor_int32 maxHeight) {
    // Everything is checked before anything is stored, so a refused call keeps the previous
    // ranges. Equal limits are allowed and describe a single size; a negative maximum fails too,
    // since it lies below a minimum of at least 0.
    if (minWidth < 0 || minHeight < 0 || minWidth > maxWidth || minHeight > maxHeight) return QOR_INVALID_ARGUMENT;
    m_minWidth = minWidth;
    m_maxWidth = maxWidth;
    m_minHeight = minHeight;
    m_maxHeight = maxHeight;
    return QOR_OK;
}

QOR_RESULT QORIOCapsImpl::SetVertAlign(qor_int32 align) {
    // An alignment of 0 or less is refused and the old value stays.
    if (align < 1) return QOR_INVALID_ARGUMENT;
    m_vertAlign = align;
    return QOR_OK;
}

QOR_RESULT QORIOCapsImpl::AddFormat(QOR_SURFACE_FORMAT format) { return AddUnique(m_formats, format); }
QOR_RESULT QORIOCapsImpl::AddMemoryType(QOR_MEMORY_TYPE memoryType) { return AddUnique(m_memoryTypes, memoryType); }
void QORIOCapsImpl::SetInterlacedSupported(bool supported) { m_interlaced = supported; }

QOR_RESULT QORIOCapsImpl::GetWidthRange(qor_int32* minimum, qor_int32* maximum) {
    return GetRange(m_minWidth, m_maxWidth, minimum, maximum);
}
QOR_RESULT QORIOCapsImpl::GetHeightRange(qor_int32* minimum, qor_int32* maximum) {
    return GetRange(m_minHeight, m_maxHeight, minimum, maximum);
}
qor_int32 QORIOCapsImpl::GetVertAlign() { return m_vertAlign; }
qor_uint32 QORIOCapsImpl::GetNumOfFormats() { return static_cast<qor_uint32>(m_formats.size()); }
QOR_RESULT QORIOCapsImpl::GetFormatAt(qor_uint32 index, QOR_SURFACE_FORMAT* format) {
    return GetAt(m_formats, index, format);
}
qor_uint32 QORIOCapsImpl::GetNumOfMemoryTypes() { return static_cast<qor_uint32>(m_memoryTypes.size()); }
QOR_RESULT QORIOCapsImpl::GetMemoryTypeAt(qor_uint32 index, QOR_MEMORY_TYPE* memoryType) {
    return GetAt(m_memoryTypes, index, memoryType);
}
bool QORIOCapsImpl::IsInterlacedSupported() { return m_interlaced; }

}  // namespace qor
