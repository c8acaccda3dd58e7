// Typed two-dimensional views of host memory (locked device images) for CPU units.
#pragma once

#include <cstring>
#include <type_traits>
#include <vector>

#include "oxa/trace.h"

namespace oxa {

// Every index must lie inside the view.
struct AddressStrait {};
// Indices are clamped to the edge (edge pixels replicated).
struct AddressClamp {};

namespace detail {
inline constexpr const wchar_t* kMatrixTraceFile =
    L"impl/components/VideoProcessor/features/oxacpucommon/matrix2daccessor";
inline void MatrixAssert(oxa_uint32 line, const wchar_t* condition) {
    OxaTraceFailedCondition(kMatrixTraceFile, line, condition);
}
}  // namespace detail

template <class T, class Policy>
class OxaMatrix2DAccessor {
public:
    OxaMatrix2DAccessor(oxa_int32 width, oxa_int32 height, oxa_int32 rowStride, T* data)
        : m_iWidth(width), m_iHeight(height), m_iMaxX(width - 1), m_iMaxY(height - 1), m_iRowStride(rowStride),
          m_data(data) {
        if (static_cast<oxa_uint32>(m_iRowStride) < m_iWidth * sizeof(T))
            detail::MatrixAssert(__LINE__, L"static_cast<oxa_uint32>(m_iRowStride) >= m_iWidth * sizeof(T)");
    }
    virtual ~OxaMatrix2DAccessor() = default;
    OxaMatrix2DAccessor(const OxaMatrix2DAccessor&) = default;
    OxaMatrix2DAccessor& operator=(const OxaMatrix2DAccessor&) = default;

    oxa_int32 GetWidth() const { return m_iWidth; }
    oxa_int32 GetHeight() const { return m_iHeight; }
    oxa_int32 GetRowStride() const { return m_iRowStride; }
    T* GetData() const { return m_data; }

    // A strait view traces an index outside it and uses the nearest element instead.
    T& Element(oxa_int32 iCol, oxa_int32 iRow) const {
        if (m_iWidth <= 0 || m_iHeight <= 0 || !m_data) {
            static std::remove_const_t<T> none{};
            return none;
        }
        if (std::is_same<Policy, AddressStrait>::value) {
            const OxaMatrix2DAccessor* pAccessor = this;
            if (!(iRow >= pAccessor->m_iMinY && iRow <= pAccessor->m_iMaxY))
                detail::MatrixAssert(__LINE__, L"iRow >= pAccessor->m_iMinY && iRow <= pAccessor->m_iMaxY");
            if (!(iCol >= m_iMinX && iCol <= m_iMaxX))
                detail::MatrixAssert(__LINE__, L"iCol >= m_iMinX && iCol <= m_iMaxX");
        }
        iRow = iRow < m_iMinY ? m_iMinY : (iRow > m_iMaxY ? m_iMaxY : iRow);
        iCol = iCol < m_iMinX ? m_iMinX : (iCol > m_iMaxX ? m_iMaxX : iCol);
        auto* row = reinterpret_cast<std::conditional_t<std::is_const<T>::value, const char, char>*>(m_data) +
                    static_cast<std::ptrdiff_t>(iRow) * m_iRowStride;
        return reinterpret_cast<T*>(row)[static_cast<std::ptrdiff_t>(iCol) * m_iStep];
    }
    T& operator()(oxa_int32 iCol, oxa_int32 iRow) const { return Element(iCol, iRow); }

    // The rectangle as a view of the same memory; a rectangle outside the view gives the whole view.
    OxaMatrix2DAccessor SubView(oxa_int32 iLeft, oxa_int32 iTop, oxa_int32 iWidth, oxa_int32 iHeight) const {
        const bool columnsInside = iLeft >= 0 && iWidth > 0 && iLeft + iWidth <= m_iWidth;
        if (!columnsInside) detail::MatrixAssert(__LINE__, L"iLeft >= 0 && iWidth > 0 && iLeft + iWidth <= m_iWidth");
        const bool rowsInside = iTop >= 0 && iHeight > 0 && iTop + iHeight <= m_iHeight;
        if (!rowsInside) detail::MatrixAssert(__LINE__, L"iTop >= 0 && iHeight > 0 && iTop + iHeight <= m_iHeight");
        if (!columnsInside || !rowsInside) return *this;
        return OxaMatrix2DAccessor(iWidth, iHeight, m_iRowStride, &Element(iLeft, iTop));
    }

    oxa_int32 m_iWidth;
    oxa_int32 m_iHeight;
    oxa_int32 m_iMinX = 0;
    oxa_int32 m_iMaxX;
    oxa_int32 m_iMinY = 0;
    oxa_int32 m_iMaxY;
    oxa_int32 m_iRowStride;  // bytes from one row to the next
    oxa_int32 m_iStep = 1;   // elements from one column to the next
    T* m_data;
};

// A walking position inside an accessor's view.
template <class T, class Policy>
class OxaMatrix2DPosition {
public:
    OxaMatrix2DPosition(const OxaMatrix2DAccessor<T, Policy>* accessor, oxa_int32 col, oxa_int32 row)
        : m_pAccessor(accessor), m_iRow(row), m_iCol(col) {}

    void MoveTo(oxa_int32 col, oxa_int32 row) {
        m_iCol = col;
        m_iRow = row;
    }
    void Move(oxa_int32 dCol, oxa_int32 dRow) {
        m_iCol += dCol;
        m_iRow += dRow;
    }
    // A position outside the view traces and reads the nearest element.
    T& Get() const {
        if (!(m_iRow >= 0 && m_iRow < m_pAccessor->m_iHeight && m_iCol >= 0 && m_iCol < m_pAccessor->m_iWidth))
            detail::MatrixAssert(__LINE__, L"m_iRow >= 0 && m_iRow < m_pAccessor->m_iHeight && m_iCol >= 0 && "
                                           L"m_iCol < m_pAccessor->m_iWidth");
        const OxaMatrix2DAccessor<T, AddressClamp> clamped(m_pAccessor->m_iWidth, m_pAccessor->m_iHeight,
                                                           m_pAccessor->m_iRowStride, m_pAccessor->m_data);
        return clamped.Element(m_iCol, m_iRow);
    }
    oxa_int32 GetCol() const { return m_iCol; }
    oxa_int32 GetRow() const { return m_iRow; }

    const OxaMatrix2DAccessor<T, Policy>* m_pAccessor;
    oxa_int32 m_iRow;
    oxa_int32 m_iCol;
};

namespace detail {
// Owns the elements of a matrix; a base so that they exist before the view.
template <class T>
struct MatrixStore {
    explicit MatrixStore(qor_size count) : m_store(count) {}
    std::vector<T> m_store;
};
}  // namespace detail

// A view that owns its width x height elements.
template <class T, class Policy>
class OxaMatrix2D : private detail::MatrixStore<T>, public OxaMatrix2DAccessor<T, Policy> {
public:
    OxaMatrix2D(oxa_int32 width, oxa_int32 height)
        : detail::MatrixStore<T>(static_cast<qor_size>(width > 0 && height > 0 ? width * height : 0)),
          OxaMatrix2DAccessor<T, Policy>(width, height, static_cast<oxa_int32>(width * sizeof(T)),
                                         this->m_store.data()) {}
    OxaMatrix2D(const OxaMatrix2D&) = delete;
    OxaMatrix2D& operator=(const OxaMatrix2D&) = delete;

    // Copies a view of the same size; a different size is traced and copies nothing.
    template <class U, class P>
    void CopyFrom(const OxaMatrix2DAccessor<U, P>& view) {
        const OxaMatrix2DAccessor<U, P>* pAccessor = &view;
        if (!(this->m_iWidth == pAccessor->GetWidth() && this->GetHeight() == pAccessor->GetHeight())) {
            detail::MatrixAssert(__LINE__, L"m_iWidth == pAccessor->GetWidth() && GetHeight() == pAccessor->GetHeight()");
            return;
        }
        for (oxa_int32 row = 0; row < this->m_iHeight; ++row)
            for (oxa_int32 col = 0; col < this->m_iWidth; ++col) this->Element(col, row) = view.Element(col, row);
    }
};

}  // namespace oxa
