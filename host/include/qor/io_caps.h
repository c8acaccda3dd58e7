// The framework's implementation of QORIOCaps: limits set by the owner, read by the host.
#pragma once

#include <vector>

#include "qor/component.h"

namespace qor {

// Defaults: width and height ranges 0..0 (no size declared), vertical
// alignment 1, no formats, no memory types, no interlaced input.
class QORIOCapsImpl : public QORInterfaceImpl<QORIOCaps> {
public:
    // Minimums above maximums or negative values: QOR_INVALID_ARGUMENT, nothing changed.
    QOR_RESULT SetResolution(qor_int32 minWidth, qor_int32 maxWidth, qor_int32 minHeight, qor_int32 maxHeight);
    // Below 1: QOR_INVALID_ARGUMENT, nothing changed.
    QOR_RESULT SetVertAlign(qor_int32 align);
    // Adding a value already listed keeps the list as it is.
    QOR_RESULT AddFormat(QOR_SURFACE_FORMAT format);
    QOR_RESULT AddMemoryType(QOR_MEMORY_TYPE memoryType);
    void SetInterlacedSupported(bool supported);

    QOR_RESULT GetWidthRange(qor_int32* minimum, qor_int32* maximum) override;
    QOR_RESULT GetHeightRange(qor_int32* minimum, qor_int32* maximum) override;
    qor_int32 GetVertAlign() override;
    qor_uint32 GetNumOfFormats() override;
    // An index past the last: QOR_OUT_OF_RANGE, *format unchanged.
    QOR_RESULT GetFormatAt(qor_uint32 index, QOR_SURFACE_FORMAT* format) override;
    qor_uint32 GetNumOfMemoryTypes() override;
    QOR_RESULT GetMemoryTypeAt(qor_uint32 index, QOR_MEMORY_TYPE* memoryType) override;
    bool IsInterlacedSupported() override;

private:
    qor_int32 m_minWidth = 0;
    qor_int32 m_maxWidth = 0;
    qor_int32 m_minHeight = 0;
    qor_int32 m_maxHeight = 0;
    qor_int32 m_vertAlign = 1;
    std::vector<QOR_SURFACE_FORMAT> m_formats;
    std::vector<QOR_MEMORY_TYPE> m_memoryTypes;
    bool m_interlaced = false;
};

}  // namespace qor
