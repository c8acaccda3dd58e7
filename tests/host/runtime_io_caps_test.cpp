// The framework's IO capability object.
#include <gtest/gtest.h>

#include "qor/io_caps.h"

using namespace qor;

namespace {

// An owner's caps object that reports its destruction.
class OwnerCaps : public QORIOCapsImpl {
public:
    // Keeps only the pointer, so the flag must outlive the object. The tests therefore declare it
    // first.
    explicit OwnerCaps(bool* destroyed) : m_destroyed(destroyed) {}
    ~OwnerCaps() override { *m_destroyed = true; }

private:
    bool* m_destroyed;
};

struct Limits {
    qor_int32 minW, maxW, minH, maxH;
};

Limits Read(QORIOCaps& caps) {
    // -1 is not a limit the setter accepts, so a value the getters failed to write stands out.
    Limits l{-1, -1, -1, -1};
    EXPECT_EQ(caps.GetWidthRange(&l.minW, &l.maxW), QOR_OK);
    EXPECT_EQ(caps.GetHeightRange(&l.minH, &l.maxH), QOR_OK);
    return l;
}

// Without any setter call both ranges are 0 to 0, the vertical alignment is 1 and the lists are
// empty.
TEST(IOCaps, Defaults) {
    bool destroyed = false;
    OwnerCaps caps(&destroyed);
    const Limits l = Read(caps);
    EXPECT_EQ(l.minW, 0);
    EXPECT_EQ(l.maxW, 0);
    EXPECT_EQ(l.minH, 0);
    EXPECT_EQ(l.maxH, 0);
    EXPECT_EQ(caps.GetVertAlign(), 1);
    EXPECT_EQ(caps.GetNumOfFormats(), 0u);
    EXPECT_EQ(caps.GetNumOfMemoryTypes(), 0u);
    EXPECT_FALSE(caps.IsInterlacedSupported());
    QOR_SURFACE_FORMAT f = 99;
    EXPECT_EQ(caps.GetFormatAt(0, &f), QOR_OUT_OF_RANGE);
    // A failed lookup leaves the caller's variable as it was.
    EXPECT_EQ(f, 99u);
}

TEST(IOCaps, SettersAndGetters) {
    bool destroyed = false;
    OwnerCaps caps(&destroyed);
    ASSERT_EQ(caps.SetResolution(256, 1920, 256, 1080), QOR_OK);
    ASSERT_EQ(caps.SetVertAlign(32), QOR_OK);
    ASSERT_EQ(caps.AddFormat(QOR_SURFACE_NV12), QOR_OK);
    ASSERT_EQ(caps.AddFormat(QOR_SURFACE_BGRA), QOR_OK);
    // Adding a format again succeeds but does not store it twice: the count below is 2, and BGRA
    // keeps index 1.
    ASSERT_EQ(caps.AddFormat(QOR_SURFACE_NV12), QOR_OK);
    ASSERT_EQ(caps.AddMemoryType(QOR_MEMORY_OPENCL), QOR_OK);
    caps.SetInterlacedSupported(true);

    const Limits l = Read(caps);
    EXPECT_EQ(l.minW, 256);
    EXPECT_EQ(l.maxW, 1920);
    EXPECT_EQ(l.minH, 256);
    EXPECT_EQ(l.maxH, 1080);
    EXPECT_EQ(caps.GetVertAlign(), 32);
    ASSERT_EQ(caps.GetNumOfFormats(), 2u);
    QOR_SURFACE_FORMAT f = 0;
    EXPECT_EQ(caps.GetFormatAt(1, &f), QOR_OK);
    EXPECT_EQ(f, QOR_SURFACE_BGRA);
    ASSERT_EQ(caps.GetNumOfMemoryTypes(), 1u);
    QOR_MEMORY_TYPE m = 0;
    EXPECT_EQ(caps.GetMemoryTypeAt(0, &m), QOR_OK);
    EXPECT_EQ(m, QOR_MEMORY_OPENCL);
    // Valid indexes end at count - 1, so index 1 of a single entry is out of range.
    EXPECT_EQ(caps.GetMemoryTypeAt(1, &m), QOR_OUT_OF_RANGE);
    EXPECT_TRUE(caps.IsInterlacedSupported());
}

// Each bad call breaks one rule: a minimum above its maximum (65 > 64, 33 > 32), a negative limit,
// an alignment of 0. The values set beforehand must survive all of them.
TEST(IOCaps, BadLimitsChangeNothing) {
    bool destroyed = false;
    OwnerCaps caps(&destroyed);
    ASSERT_EQ(caps.SetResolution(16, 64, 8, 32), QOR_OK);
    ASSERT_EQ(caps.SetVertAlign(2), QOR_OK);
    EXPECT_EQ(caps.SetResolution(65, 64, 8, 32), QOR_INVALID_ARGUMENT);
    EXPECT_EQ(caps.SetResolution(16, 64, 33, 32), QOR_INVALID_ARGUMENT);
    EXPECT_EQ(caps.SetResolution(-1, 64, 8, 32), QOR_INVALID_ARGUMENT);
    EXPECT_EQ(caps.SetVertAlign(0), QOR_INVALID_ARGUMENT);
    const Limits l = Read(caps);
    EXPECT_EQ(l.minW, 16);
    EXPECT_EQ(l.maxH, 32);
    EXPECT_EQ(caps.GetVertAlign(), 2);
    qor_int32 v = 0;
    // Both pointers are required, so a caller cannot ask for just one end of a range.
    EXPECT_EQ(caps.GetWidthRange(nullptr, &v), QOR_INVALID_POINTER);
    EXPECT_EQ(caps.GetHeightRange(&v, nullptr), QOR_INVALID_POINTER);
    EXPECT_EQ(caps.GetFormatAt(0, nullptr), QOR_INVALID_POINTER);
}

// A new object starts with a count of zero, so the first Acquire makes it 1. The two successful
// queries each add a reference, giving 3, and the refused one adds none. That is why the releases
// return 2, 1 and 0, and why the object is destroyed only at the last. Each successful query must
// be paired with a Release.
TEST(IOCaps, CountedAndQueriedThroughTheInterfaceBase) {
    bool destroyed = false;
    QORIOCaps* caps = new OwnerCaps(&destroyed);
    caps->Acquire();
    void* out = nullptr;
    ASSERT_EQ(caps->QueryInterface(QORIOCaps::IID(), &out), QOR_OK);
    EXPECT_EQ(out, caps);
    ASSERT_EQ(caps->QueryInterface(QORInterface::IID(), &out), QOR_OK);
    // The cast matters because a base class pointer may differ in address from the derived one.
    EXPECT_EQ(out, static_cast<QORInterface*>(caps));
    EXPECT_EQ(caps->QueryInterface(QORComponent::IID(), &out), QOR_NO_INTERFACE);
    EXPECT_EQ(caps->Release(), 2u);
    EXPECT_EQ(caps->Release(), 1u);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(caps->Release(), 0u);
    EXPECT_TRUE(destroyed);
}

}  // namespace
