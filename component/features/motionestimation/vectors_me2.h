// One level of a motion-vector pyramid: a vector image and a companion image
// over the level's block grid, with the block size and scale of the level.
#pragma once

#include "oxa/device.h"
#include "oxa/image.h"

// One texel of the vector image: the block's displacement (half pixels where
// the search wrote half-pel output).
struct MEVector {
    oxa::oxa_int16 x;
    oxa::oxa_int16 y;
};
static_assert(sizeof(MEVector) == 4, "a vector is one RGBA8 texel");

// One texel of the companion image.
struct MEVectorAddInfo {
    oxa::oxa_int16 bestSad;  // the block's best SAD, truncated to 16 bits
    oxa::oxa_int16 confidence;
};
static_assert(sizeof(MEVectorAddInfo) == 4, "the search information is one RGBA8 texel");

// Whether every level of a vector pyramid of levels levels (each half the
// size of the one before, rounded down) has a block for a width x height
// picture: below 2^(levels - 1) pixels in either direction the coarsest has none.
inline bool MEVectorPyramidFits(oxa::oxa_int32 width, oxa::oxa_int32 height, oxa::oxa_uint32 levels) {
    return levels > 0 && (width >> (levels - 1)) > 0 && (height >> (levels - 1)) > 0;
}

class VectorsME2 : public oxa::OxaInterface {
public:
    static const oxa::OxaInterfaceId& IID() {
        static const oxa::OxaInterfaceId id{0x0A7A5103, 0x0503, 0x4000,
                                            {0x80, 0x00, 0x6F, 0x78, 0x61, 0x51, 0x03, 0x01}};
        return id;
    }
    // Two width x height RGBA/UnsignedInt8 images from device's pool. A failed
    // allocation is returned and nothing is made; a null device or out:
    // InvalidPointer.
    static oxa::OxaResult Create(oxa::OxaDevice* device, oxa::oxa_int32 width, oxa::oxa_int32 height,
                                 oxa::oxa_uint32 blockWidth, oxa::oxa_uint32 blockHeight, oxa::oxa_float scale,
                                 VectorsME2** out);

    // The images are not acquired.
    virtual oxa::OxaImage* GetAddInfoImage() = 0;
    virtual oxa::OxaImage* GetVectorsImage() = 0;
    virtual oxa::oxa_uint32 GetBlockWidth() = 0;
    virtual oxa::oxa_uint32 GetBlockHeight() = 0;
    // Two further values, always 0.
    virtual oxa::oxa_uint32 GetReserved0() = 0;
    virtual oxa::oxa_uint32 GetReserved1() = 0;
    virtual oxa::oxa_float GetScale() = 0;
};

class VectorsME2Impl : public oxa::OxaInterfaceImpl<VectorsME2> {
public:
    VectorsME2Impl(oxa::oxa_uint32 blockWidth, oxa::oxa_uint32 blockHeight, oxa::oxa_float scale)
        : m_blockWidth(blockWidth), m_blockHeight(blockHeight), m_scale(scale) {}

    oxa::OxaImage* GetAddInfoImage() override { return m_addInfo.Get(); }
    oxa::OxaImage* GetVectorsImage() override { return m_vectors.Get(); }
    oxa::oxa_uint32 GetBlockWidth() override { return m_blockWidth; }
    oxa::oxa_uint32 GetBlockHeight() override { return m_blockHeight; }
    oxa::oxa_uint32 GetReserved0() override { return m_reserved0; }
    oxa::oxa_uint32 GetReserved1() override { return m_reserved1; }
    oxa::oxa_float GetScale() override { return m_scale; }

    oxa::OxaInterfacePtr<oxa::OxaImage> m_vectors;
    oxa::OxaInterfacePtr<oxa::OxaImage> m_addInfo;

private:
    oxa::oxa_uint32 m_blockWidth;
    oxa::oxa_uint32 m_blockHeight;
    oxa::oxa_uint32 m_reserved0 = 0;
    oxa::oxa_uint32 m_reserved1 = 0;
    oxa::oxa_float m_scale;
};
