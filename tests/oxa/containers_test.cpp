/*
 * Checks how the ring, the host buffer, the frame snapshot and the pyramid hold references, and
 * what they return for wrong positions, ids and null arguments. Most of the holding checks use
 * counting images, which write acquires, releases and their destruction into a log outside the
 * image, so the numbers can still be read once the image is gone. A test usually hands images to a
 * container, drops one side's references and compares the logs. The logs must therefore be
 * declared before the containers. Lookups hand out plain pointers and add no reference.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "oxa/buffer.h"
#include "oxa/circular_buffer.h"
#include "oxa/frame_storage.h"
#include "oxa/host_buffer.h"
#include "oxa/property_storage_impl.h"
#include "oxa/pyramid_storage.h"
#include "support/counting_image.h"
#include "support/failed_condition.h"
#include "support/trace_capture.h"

using namespace oxa;
using testing_support::CountingImage;
using testing_support::RefLog;

namespace {

// Images with their logs; the test's own reference is dropped at the end.
class Images {
public:
    // The log vector gets its full size before the first image is made, because each image keeps
    // the address of its log. Growing the vector later would move the logs away from under the
    // images.
    explicit Images(int count) : m_logs(count) {
        for (RefLog& log : m_logs) m_images.push_back(CountingImage::Create(&log));
    }
    ~Images() {
        // The members still exist while this body runs, so the images can write to their logs. A
        // container that outlives this object must not hold them any more.
        for (CountingImage* image : m_images) image->Release();
    }
    CountingImage* operator[](int i) const { return m_images[i]; }
    const RefLog& Log(int i) const { return m_logs[i]; }

private:
    std::vector<RefLog> m_logs;
    std::vector<CountingImage*> m_images;
};

// Get counts back from the newest entry. Pushes 0 and 1 have been overwritten by 3 and 4, so ages
// 0 to 2 give pushes 4, 3 and 2, and age 3 gives null.
TEST(OxaCircularBuffer, CapacityThreeAfterFivePushes) {
    Images pushes(5);
    OxaInterfacePtr<OxaCircularBuffer> ring;
    ASSERT_EQ(OxaCircularBuffer::Create(3, &ring), OxaResult::Ok);
    for (int i = 0; i < 5; ++i) ring->Push(pushes[i]);
    EXPECT_EQ(ring->GetCurrentSize(), 3u);
    EXPECT_EQ(ring->GetCapacity(), 3u);
    EXPECT_EQ(ring->Get(0), pushes[4]);
    EXPECT_EQ(ring->Get(1), pushes[3]);
    EXPECT_EQ(ring->Get(2), pushes[2]);
    EXPECT_EQ(ring->Get(3), nullptr);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pushes.Log(i).acquires, 1) << i;
        // An overwritten entry is released at once. The three that are still held follow when the
        // ring goes, which brings each image to one acquire and one release.
        EXPECT_EQ(pushes.Log(i).releases, i < 2 ? 1 : 0) << i;
    }
    ring.Release();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pushes.Log(i).releases, 1) << i;
}

// Get(age) is push number (pushes - 1 - age) for every capacity, not only
// powers of two.
TEST(OxaCircularBuffer, AgeOrderForEveryCapacity) {
    for (oxa_uint32 capacity = 1; capacity <= 7; ++capacity) {
        Images pushes(3 * capacity + 1);
        OxaInterfacePtr<OxaCircularBuffer> ring;
        ASSERT_EQ(OxaCircularBuffer::Create(capacity, &ring), OxaResult::Ok);
        // Three full turns and one push more, so the write position wraps several times. With
        // capacity 3 after 5 pushes, age 2 is index 5 - 1 - 2 = 2.
        for (oxa_uint32 n = 1; n <= 3 * capacity + 1; ++n) {
            ring->Push(pushes[n - 1]);
            const oxa_uint32 size = std::min(n, capacity);
            ASSERT_EQ(ring->GetCurrentSize(), size);
            for (oxa_uint32 age = 0; age < size; ++age)
                ASSERT_EQ(ring->Get(age), pushes[n - 1 - age]) << "capacity " << capacity << " pushes " << n
                                                               << " age " << age;
            // The first age past the entries is null, both while the ring is filling and once it
            // is full.
            ASSERT_EQ(ring->Get(size), nullptr);
        }
    }
}

// Clear empties the ring but keeps its capacity, and the ring can be filled again. Entries from
// before must not show up behind the new one.
TEST(OxaCircularBuffer, ClearReleasesEachEntryOnce) {
    Images items(4);
    OxaInterfacePtr<OxaCircularBuffer> ring;
    ASSERT_EQ(OxaCircularBuffer::Create(3, &ring), OxaResult::Ok);
    for (int i = 0; i < 3; ++i) ring->Push(items[i]);
    ring->Clear();
    EXPECT_EQ(ring->GetCurrentSize(), 0u);
    EXPECT_EQ(ring->GetCapacity(), 3u);
    EXPECT_EQ(ring->Get(0), nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(items.Log(i).releases, 1) << i;
    ring->Push(items[3]);
    EXPECT_EQ(ring->Get(0), items[3]);
    EXPECT_EQ(ring->Get(1), nullptr);
    ring.Release();
    // Dropping the ring releases only the image pushed after Clear. A second release of the first
    // three would show here as 2.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(items.Log(i).releases, 1) << i;
}

// Push returns the object's count after the call: the test's own reference and the first entry
// make 2, the second entry makes 3. The ring does not merge equal entries.
TEST(OxaCircularBuffer, SameObjectPushedTwiceHoldsTwoReferences) {
    Images items(1);
    OxaInterfacePtr<OxaCircularBuffer> ring;
    ASSERT_EQ(OxaCircularBuffer::Create(2, &ring), OxaResult::Ok);
    EXPECT_EQ(ring->Push(items[0]), 2u);
    EXPECT_EQ(ring->Push(items[0]), 3u);
    EXPECT_EQ(ring->Get(0), ring->Get(1));
    // Overwriting an entry with the object it holds keeps the count.
    EXPECT_EQ(ring->Push(items[0]), 3u);
    ring.Release();
    EXPECT_EQ(items[0]->GetRefCount(), 1u);
}

// The ring may be the only holder of the entry it overwrites with the same object.
TEST(OxaCircularBuffer, OverwritingTheLastReferenceWithItself) {
    RefLog log;
    CountingImage* image = CountingImage::Create(&log);
    OxaInterfacePtr<OxaCircularBuffer> ring;
    ASSERT_EQ(OxaCircularBuffer::Create(1, &ring), OxaResult::Ok);
    ring->Push(image);
    image->Release();
    // The ring's reference is the last one here. Releasing the old entry before acquiring the new
    // one would destroy the image in between, so the count has to stay at 1 throughout.
    EXPECT_EQ(ring->Push(ring->Get(0)), 1u);
    EXPECT_EQ(log.destroyed, 0);
    EXPECT_EQ(ring->Get(0), image);
    ring.Release();
    EXPECT_EQ(log.destroyed, 1);
}

// A capacity of zero is a bad argument, while a missing source or out pointer is an invalid
// pointer. The two out pointers that are passed in stay null.
TEST(OxaContainers, CreateFailures) {
    OxaInterfacePtr<OxaCircularBuffer> ring;
    EXPECT_EQ(OxaCircularBuffer::Create(0, &ring), OxaResult::InvalidArgument);
    EXPECT_TRUE(ring.IsNull());
    OxaFrameStorage* frame = nullptr;
    EXPECT_EQ(OxaFrameStorage::Create(nullptr, &frame), OxaResult::InvalidPointer);
    EXPECT_EQ(frame, nullptr);
    EXPECT_EQ(OxaHostBuffer::Create(4, nullptr), OxaResult::InvalidPointer);
}

TEST(OxaHostBuffer, HoldsItsBytes) {
    OxaInterfacePtr<OxaHostBuffer> buffer;
    ASSERT_EQ(OxaHostBuffer::Create(12, &buffer), OxaResult::Ok);
    EXPECT_EQ(buffer->GetSize(), 12u);
    ASSERT_NE(buffer->GetData(), nullptr);
    // Ten letters, and zeros in the remaining two bytes, so the copy fills the whole buffer and
    // the comparison covers its last byte.
    const char bytes[12] = "statistics";
    std::memcpy(buffer->GetData(), bytes, sizeof bytes);
    EXPECT_EQ(std::memcmp(buffer->GetData(), bytes, sizeof bytes), 0);
    EXPECT_EQ(buffer->Acquire(), 2u);
    EXPECT_EQ(buffer->Release(), 1u);
}

// Each container answers OxaInterface and its own id without adding a reference.
TEST(OxaContainers, QueryInterface) {
    OxaInterfacePtr<OxaHostBuffer> host;
    OxaInterfacePtr<OxaCircularBuffer> ring;
    OxaInterfacePtr<OxaPyramidStorage> pyramid;
    ASSERT_EQ(OxaHostBuffer::Create(1, &host), OxaResult::Ok);
    ASSERT_EQ(OxaCircularBuffer::Create(1, &ring), OxaResult::Ok);
    ASSERT_EQ(OxaPyramidStorage::Create(1, &pyramid), OxaResult::Ok);
    // The smallest frame that Create accepts as a source. It has no planes, which is enough for
    // asking the snapshot about its interfaces.
    class EmptyFrame : public OxaFrame {
    public:
        OxaFrameFormat GetFormat() override { return OxaFrameFormat{}; }
        OxaFrameType GetType() override { return OxaFrameType::Unknown; }
        oxa_int32 GetWidth() override { return 0; }
        oxa_int32 GetHeight() override { return 0; }
        OxaImage* GetPlane(const OxaPlaneId&) override { return nullptr; }
        oxa_uint32 GetPlanesCount() override { return 0; }
        OxaPlanesSet GetPlanesSet() override { return OxaPlanesSet::None; }
        OxaResult AttachPlane(const OxaPlaneId&, OxaImage*) override { return OxaResult::WrongState; }
    } source;
    OxaInterfacePtr<OxaFrameStorage> frame;
    ASSERT_EQ(OxaFrameStorage::Create(&source, &frame), OxaResult::Ok);

    // The list also has the buffer and image ids, which none of the four containers answers, so
    // each container meets six ids other than the common one and refuses all but its own.
    const OxaInterfaceId* ids[] = {&OxaInterface::IID(),      &OxaBuffer::IID(),         &OxaImage::IID(),
                                   &OxaHostBuffer::IID(),     &OxaCircularBuffer::IID(), &OxaFrameStorage::IID(),
                                   &OxaPyramidStorage::IID()};
    const struct {
        const char* what;
        OxaInterface* object;
        const OxaInterfaceId* own;
        // Taken from the container's own type rather than from the OxaInterface pointer, because
        // the address of a base part need not equal that of the whole object.
        void* ownPart;
    } containers[] = {
        {"host buffer", host.Get(), &OxaHostBuffer::IID(), host.Get()},
        {"ring", ring.Get(), &OxaCircularBuffer::IID(), ring.Get()},
        {"frame storage", frame.Get(), &OxaFrameStorage::IID(), frame.Get()},
        {"pyramid", pyramid.Get(), &OxaPyramidStorage::IID(), pyramid.Get()},
    };
    for (const auto& c : containers) {
        for (const OxaInterfaceId* id : ids) {
            // The variable starts with its own address as a marker. A refused id must leave it
            // there, so a caller cannot count on null after NoInterface.
            void* out = &out;
            const bool known = id == &OxaInterface::IID() || id == c.own;
            EXPECT_EQ(c.object->QueryInterface(*id, &out), known ? OxaResult::Ok : OxaResult::NoInterface) << c.what;
            if (!known) {
                EXPECT_EQ(out, &out) << c.what;
            }
        }
        void* out = nullptr;
        ASSERT_EQ(c.object->QueryInterface(*c.own, &out), OxaResult::Ok);
        EXPECT_EQ(out, c.ownPart) << c.what;
        // The test's pointer holds one reference and this call adds the second. A query that had
        // added its own would make the number larger.
        EXPECT_EQ(c.object->Acquire(), 2u) << c.what;
        c.object->Release();
    }
    // These helpers turn a refused id or a null object into a null result, so a caller needs only
    // one check.
    EXPECT_EQ(QueryHostBufferInterface(host.Get()), host.Get());
    EXPECT_EQ(QueryHostBufferInterface(ring.Get()), nullptr);
    EXPECT_EQ(QueryHostBufferInterface(nullptr), nullptr);
    EXPECT_EQ(QueryCircularBufferInterface(ring.Get()), ring.Get());
    EXPECT_EQ(QueryCircularBufferInterface(host.Get()), nullptr);
    EXPECT_EQ(QueryPyramidStorageInterface(pyramid.Get()), pyramid.Get());
    EXPECT_EQ(QueryPyramidStorageInterface(ring.Get()), nullptr);
    EXPECT_EQ(QueryPyramidStorageInterface(nullptr), nullptr);
    EXPECT_EQ(QueryImageInterface(pyramid.Get()), nullptr);
    EXPECT_EQ(QueryImageInterface(nullptr), nullptr);
    RefLog log;
    CountingImage* image = CountingImage::Create(&log);
    EXPECT_EQ(QueryImageInterface(image), image);
    EXPECT_EQ(log.acquires, 0);
    image->Release();
}

// The readers of a frame context find their own container only.
TEST(OxaContainers, InterfacePropertyReads) {
    OxaInterfacePtr<OxaHostBuffer> buffer;
    OxaInterfacePtr<OxaCircularBuffer> ring;
    OxaInterfacePtr<OxaPyramidStorage> pyramid;
    ASSERT_EQ(OxaHostBuffer::Create(12, &buffer), OxaResult::Ok);
    ASSERT_EQ(OxaCircularBuffer::Create(2, &ring), OxaResult::Ok);
    ASSERT_EQ(OxaPyramidStorage::Create(2, &pyramid), OxaResult::Ok);
    OxaPropertyStorageImpl context;
    // The context holds properties of several kinds. A read must return null for an absent name,
    // for a number, for a null interface and for a container of another kind, not just for the
    // first of these.
    ASSERT_EQ(context.SetProperty(L"CadenceResult", buffer.Get()), OxaResult::Ok);
    ASSERT_EQ(context.SetProperty(L"PyramidScalerData", pyramid.Get()), OxaResult::Ok);
    ASSERT_EQ(context.SetProperty(L"Int", oxa_int32{12}), OxaResult::Ok);
    // The cast gives the null its interface type, so the property is stored as an empty interface.
    ASSERT_EQ(context.SetProperty(L"Null", static_cast<OxaInterface*>(nullptr)), OxaResult::Ok);
    ASSERT_EQ(context.SetProperty(L"Ring", ring.Get()), OxaResult::Ok);
    const struct {
        const wchar_t* name;
        OxaHostBuffer* host;
        OxaPyramidStorage* pyramid;
    } cases[] = {{L"CadenceResult", buffer.Get(), nullptr}, {L"PyramidScalerData", nullptr, pyramid.Get()},
                 {L"Int", nullptr, nullptr},                 {L"Null", nullptr, nullptr},
                 {L"Ring", nullptr, nullptr},                {L"Absent", nullptr, nullptr}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetHostBufferProperty(&context, c.name), c.host);
        EXPECT_EQ(GetPyramidStorageProperty(&context, c.name), c.pyramid);
    }
    EXPECT_EQ(GetHostBufferProperty(nullptr, L"CadenceResult"), nullptr);
    EXPECT_EQ(GetPyramidStorageProperty(nullptr, L"PyramidScalerData"), nullptr);
    // One reference belongs to the test, one to the context and one to this call, which makes 3.
    // Each read that kept a reference would add one more.
    EXPECT_EQ(buffer->Acquire(), 3u) << "the context holds one reference, the reads none";
    buffer->Release();
    EXPECT_EQ(pyramid->Acquire(), 3u) << "the context holds one reference, the reads none";
    pyramid->Release();
}

// A source frame that holds its planes by reference.
class TestFrame : public OxaFrame {
public:
    TestFrame(OxaFrameFormat format, oxa_int32 width, oxa_int32 height) : m_format(format), m_width(width), m_height(height) {}
    OxaFrameFormat GetFormat() override { return m_format; }
    OxaFrameType GetType() override { return OxaFrameType::InterlacedTopFieldFirst; }
    oxa_int32 GetWidth() override { return m_width; }
    oxa_int32 GetHeight() override { return m_height; }
    OxaImage* GetPlane(const OxaPlaneId& id) override { return m_planes[static_cast<oxa_uint32>(id)].Get(); }
    // Zero, although two planes get attached. The snapshot later reports 2, so it does not take
    // its count from here.
    oxa_uint32 GetPlanesCount() override { return 0; }
    OxaPlanesSet GetPlanesSet() override { return m_set; }
    OxaResult AttachPlane(const OxaPlaneId& id, OxaImage* image) override {
        // The smart pointer takes a reference of its own, which is why SetUp can release its
        // images right after attaching them.
        m_planes[static_cast<oxa_uint32>(id)] = image;
        m_set = m_set | OxaPlaneBit(id);
        return OxaResult::Ok;
    }

private:
    OxaInterfacePtr<OxaImage> m_planes[OxaMaxPlanes];
    OxaPlanesSet m_set = OxaPlanesSet::None;
    OxaFrameFormat m_format;
    oxa_int32 m_width, m_height;
};

class OxaFrameStorageTest : public testing::Test {
protected:
    void SetUp() override {
        m_y = CountingImage::Create(&m_logY, OxaChannelOrder::R, 64, 32);
        m_uv = CountingImage::Create(&m_logUV, OxaChannelOrder::RG, 32, 16);
        auto source = std::make_unique<TestFrame>(OxaFrameFormat::NV12, 64, 32);
        source->AttachPlane(OxaPlaneId::PlaneY, m_y);
        source->AttachPlane(OxaPlaneId::PlaneUV, m_uv);
        m_y->Release();
        m_uv->Release();
        ASSERT_EQ(OxaFrameStorage::Create(source.get(), &m_storage), OxaResult::Ok);
        // The snapshot keeps the planes alive after its source is gone.
        source.reset();
        // Only the logs start again from zero, so the tests see just their own acquires and
        // releases. The reference counts are kept in the images and stay at 1.
        m_logY = RefLog{};
        m_logUV = RefLog{};
    }

    // The logs stand before m_storage and so are destroyed after it. The planes write to them when
    // the snapshot releases them.
    RefLog m_logY, m_logUV;
    CountingImage* m_y = nullptr;
    CountingImage* m_uv = nullptr;
    OxaInterfacePtr<OxaFrameStorage> m_storage;
};

TEST_F(OxaFrameStorageTest, SnapshotOfAnNV12Frame) {
    EXPECT_EQ(m_storage->GetFormat(), OxaFrameFormat::NV12);
    EXPECT_EQ(m_storage->GetType(), OxaFrameType::InterlacedTopFieldFirst);
    EXPECT_EQ(m_storage->GetWidth(), 64);
    EXPECT_EQ(m_storage->GetHeight(), 32);
    // 6 is 2 + 4, one bit for Y and one for UV, which agrees with the plane count of 2.
    EXPECT_EQ(static_cast<oxa_uint32>(m_storage->GetPlanesSet()), 6u);
    EXPECT_EQ(m_storage->GetPlanesCount(), 2u);
    EXPECT_EQ(m_storage->GetPlane(OxaPlaneId::PlaneY), m_y);
    EXPECT_EQ(m_storage->GetPlane(OxaPlaneId::PlaneUV), m_uv);
    EXPECT_EQ(m_storage->GetPlane(OxaPlaneId::PlaneBGRA), nullptr);
    // An id that the snapshot has no plane for gives null, just like the BGRA plane, which is
    // absent.
    EXPECT_EQ(m_storage->GetPlane(OxaPlaneId{6}), nullptr);
    // The snapshot is the only holder left, and the lookups above added nothing. Releasing it
    // therefore destroys both planes.
    EXPECT_EQ(m_y->GetRefCount(), 1u);
    EXPECT_EQ(m_uv->GetRefCount(), 1u);
    m_storage.Release();
    EXPECT_EQ(m_logY.destroyed, 1);
    EXPECT_EQ(m_logUV.destroyed, 1);
}

// AttachPlane can only replace a plane that the snapshot already has. BGRA and id 6 are refused,
// and null cannot be used to remove Y. A refused image is not acquired.
TEST_F(OxaFrameStorageTest, AttachPlane) {
    RefLog logNew;
    CountingImage* other = CountingImage::Create(&logNew, OxaChannelOrder::R, 64, 32);
    EXPECT_EQ(m_storage->AttachPlane(OxaPlaneId::PlaneBGRA, other), OxaResult::InvalidArgument);
    EXPECT_EQ(m_storage->AttachPlane(OxaPlaneId{6}, other), OxaResult::InvalidArgument);
    EXPECT_EQ(m_storage->AttachPlane(OxaPlaneId::PlaneY, nullptr), OxaResult::InvalidArgument);
    EXPECT_EQ(logNew.acquires, 0);

    // The snapshot is the only holder of Y: attaching it again changes nothing.
    EXPECT_EQ(m_storage->AttachPlane(OxaPlaneId::PlaneY, m_y), OxaResult::Ok);
    EXPECT_EQ(m_logY.destroyed, 0);
    EXPECT_EQ(m_y->GetRefCount(), 1u);
    EXPECT_EQ(m_storage->GetPlane(OxaPlaneId::PlaneY), m_y);

    // Replacing Y gives up its last reference and destroys it. m_y must not be used after this
    // line, but its log can still be read.
    EXPECT_EQ(m_storage->AttachPlane(OxaPlaneId::PlaneY, other), OxaResult::Ok);
    EXPECT_EQ(logNew.acquires, 1);
    EXPECT_EQ(m_logY.releases, 1);
    EXPECT_EQ(m_logY.destroyed, 1);
    EXPECT_EQ(m_storage->GetPlane(OxaPlaneId::PlaneY), other);
    EXPECT_EQ(m_storage->GetPlanesCount(), 2u);
    other->Release();
    m_storage.Release();
    EXPECT_EQ(logNew.destroyed, 1);
}

// Set takes a reference to the new image and releases the one it replaces. Setting the same image
// again leaves its acquires at 1, and null empties a level.
TEST(OxaPyramidStorage, LevelsHoldOneReferenceEach) {
    testing_support::TraceCapture traces;
    Images items(3);
    OxaInterfacePtr<OxaPyramidStorage> pyramid;
    ASSERT_EQ(OxaPyramidStorage::Create(2, &pyramid), OxaResult::Ok);
    EXPECT_EQ(pyramid->GetLevelsCount(), 2u);
    EXPECT_EQ(pyramid->Get(0), nullptr);
    EXPECT_EQ(pyramid->Set(0, items[0]), OxaResult::Ok);
    EXPECT_EQ(pyramid->Set(0, items[0]), OxaResult::Ok);
    EXPECT_EQ(items.Log(0).acquires, 1);
    EXPECT_EQ(pyramid->Set(0, items[1]), OxaResult::Ok);
    EXPECT_EQ(items.Log(0).releases, 1);
    EXPECT_EQ(pyramid->Set(1, items[2]), OxaResult::Ok);
    // A level past the end fails without a trace, unlike a call on a cleared pyramid. The check
    // for empty records below depends on that.
    EXPECT_EQ(pyramid->Set(2, items[0]), OxaResult::Fail);
    EXPECT_EQ(pyramid->Get(2), nullptr);
    EXPECT_EQ(pyramid->Get(0), items[1]);
    EXPECT_EQ(pyramid->Set(1, nullptr), OxaResult::Ok);
    EXPECT_EQ(items.Log(2).releases, 1);
    EXPECT_EQ(pyramid->Get(1), nullptr);
    EXPECT_TRUE(traces.Records().empty());

    // Unlike clearing the ring, this also gives up the levels themselves: the count drops to 0 and
    // Set fails afterwards even for level 0.
    pyramid->Clear();
    EXPECT_EQ(items.Log(1).releases, 1);
    EXPECT_EQ(pyramid->GetLevelsCount(), 0u);
    EXPECT_EQ(pyramid->Get(0), nullptr);
    EXPECT_EQ(pyramid->Set(0, items[0]), OxaResult::Fail);
    EXPECT_EQ(traces.Records().size(), 2u);
    testing_support::ExpectOnlyFailedCondition(
        traces, L"impl/components/VideoProcessor/features/oxacommon/oxapyramidstorage", L"m_ppMemArr != NULL");
    pyramid.Release();
    // Creating an image does not count as an acquire, and the test's own references are still held
    // here. Equal numbers thus mean that the pyramid gave back just what it took, including
    // nothing for the refused Set calls.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(items.Log(i).acquires, items.Log(i).releases) << i;
}

TEST(OxaPyramidStorage, DestroyReleasesLevels) {
    Images items(2);
    OxaInterfacePtr<OxaPyramidStorage> pyramid;
    ASSERT_EQ(OxaPyramidStorage::Create(3, &pyramid), OxaResult::Ok);
    pyramid->Set(0, items[0]);
    // Level 1 stays empty, so the destructor has to get past a null level to reach the last image.
    pyramid->Set(2, items[1]);
    pyramid.Release();
    EXPECT_EQ(items.Log(0).releases, 1);
    EXPECT_EQ(items.Log(1).releases, 1);
}

}  // namespace
