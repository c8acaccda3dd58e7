/*
 * Builds one level's vector field as a single object, handed out only after both of its images
 * have been allocated.
 */
#include "features/motionestimation/vectors_me2.h"

#include <memory>
#include <new>

#include "oxa/interface_helpers.h"

using namespace oxa;

OxaResult VectorsME2::Create(OxaDevice* device, oxa_int32 width, oxa_int32 height, oxa_uint32 blockWidth,
                             oxa_uint32 blockHeight, oxa_float scale, VectorsME2** out) {
    if (!device || !out) return OxaResult::InvalidPointer;
    // Owned here until the hand-out, so that an early return on a failed allocation also destroys
    // the half-made object.
    std::unique_ptr<VectorsME2Impl> object(new (std::nothrow) VectorsME2Impl(blockWidth, blockHeight, scale));
    if (!object) return OxaResult::OutOfMemory;
    for (OxaImage** image : {&object->m_vectors, &object->m_addInfo}) {
        const OxaResult err = device->AllocImage(OxaChannelOrder::RGBA, OxaChannelType::UnsignedInt8,
                                                 OxaTilingMode::Linear, OxaMemoryFlags::None, width, height, image);
        if (err != OxaResult::Ok) return err;
    }
    return OxaHandOut<VectorsME2>(object.release(), out, OxaResult::OutOfMemory);
}
