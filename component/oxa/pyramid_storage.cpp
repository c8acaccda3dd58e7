/*
 * Stores one counted reference per level in an array whose length is fixed at creation. Create
 * allocates the array first and then moves it into the object, which owns it from there on. Get
 * and Set share one guard against a missing array, the state that Clear leaves behind for good, as
 * no method allocates a new one. The two free functions only look up the interface and create
 * nothing.
 */
#include "oxa/pyramid_storage.h"

#include <memory>
#include <new>

#include "oxa/condition_check.h"
#include "oxa/interface_helpers.h"

namespace oxa {

namespace {
const wchar_t* const kTraceFile = L"impl/components/VideoProcessor/features/oxacommon/oxapyramidstorage";
}

class OxaPyramidStorageImpl : public OxaInterfaceImpl<OxaPyramidStorage> {
public:
    using Level = OxaInterfacePtr<OxaInterface>;

    OxaPyramidStorageImpl(std::unique_ptr<Level[]> levels, oxa_uint32 levelsCount)
        : m_levelsCount(levelsCount), m_ppMemArr(std::move(levels)) {}

    void Clear() override {
        m_levelsCount = 0;
        m_ppMemArr.reset();
    }

    oxa_uint32 GetLevelsCount() override { return m_levelsCount; }

    OxaInterface* Get(oxa_uint32 level) override {
        // The array is tested before the level, so a call after Clear leaves a trace, while a
        // level out of range is refused silently.
        if (!HasLevels() || level >= m_levelsCount) return nullptr;
        return m_ppMemArr[level].Get();
    }

    OxaResult Set(oxa_uint32 level, OxaInterface* obj) override {
        if (!HasLevels() || level >= m_levelsCount) return OxaResult::Fail;
        m_ppMemArr[level] = obj;
        return OxaResult::Ok;
    }

private:
    bool HasLevels() const { return OxaCheckCondition(m_ppMemArr != nullptr, kTraceFile, __LINE__, L"m_ppMemArr != NULL"); }

    oxa_uint32 m_levelsCount;
    std::unique_ptr<Level[]> m_ppMemArr;
};

OxaResult OxaPyramidStorage::Create(oxa_uint32 levels, OxaPyramidStorage** out) {
    if (!out) return OxaResult::InvalidPointer;
    *out = nullptr;
    // Zero levels is a valid request: new[] of length 0 still gives a non-null pointer, so the
    // pyramid exists and refuses each level. The unique_ptr frees the array if the object itself
    // cannot be allocated.
    std::unique_ptr<OxaPyramidStorageImpl::Level[]> array(new (std::nothrow) OxaPyramidStorageImpl::Level[levels]);
    if (!array) return OxaResult::CreateFailed;
    OxaPyramidStorage* pyramid = new (std::nothrow) OxaPyramidStorageImpl(std::move(array), levels);
    return OxaHandOut(pyramid, out, OxaResult::CreateFailed);
}

OxaPyramidStorage* QueryPyramidStorageInterface(OxaInterface* obj) {
    return OxaQueryInterface<OxaPyramidStorage>(obj);
}

OxaPyramidStorage* GetPyramidStorageProperty(OxaPropertyStorage* storage, const wchar_t* name) {
    return OxaQueryInterfaceProperty<OxaPyramidStorage>(storage, name);
}

}  // namespace oxa
