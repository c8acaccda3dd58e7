// SubmitInput: admission, fields of interlaced input and the
// frame-rate-conversion patterns with their times and frame contexts.
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "component_fixture.h"
#include "features/shared/frc_frame_pattern_info.h"
#include "oxa/host_buffer.h"

namespace {

// When above 0, counts down the nothrow array allocations of one
// pattern record's size; the one that reaches 0 fails.
int g_failRecordAllocation = 0;

}  // namespace

// This replaces the global nothrow array new for the whole test program, so each request of
// exactly the record's size counts, whoever makes it. With the counter at 2 the first such request
// succeeds and leaves 1, and the second reaches 0 and gets null; later ones succeed again.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    // The size is tested first, so other allocations leave the counter alone, and the test for
    // above 0 keeps an unarmed counter from going negative.
    if (size == sizeof(oxa::frcFramePatternInfo) && g_failRecordAllocation > 0 && --g_failRecordAllocation == 0)
        return nullptr;
    // Forwarding to the plain array new keeps the memory fit for the ordinary delete[]. Its
    // exception must be caught here, as one leaving a noexcept function would end the program.
    try {
        return ::operator new[](size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

using namespace qor;

// Plain copies of a queue entry's values, still readable after the entry has left the queue.
struct Entry {
    bool newInput;
    qor_int64 pts;
    qor_int64 duration;
};

// Tests submit an input, call Take to record and drain what it queued, then read properties
// through Pattern and Int, which look at the entries of the latest Take only.
class SubmitInput : public testing_support::ComponentTest {
protected:
    // A 64x32 NV12 input with that timing.
    QORPtr<QORSurface> Input(qor_int64 pts, qor_int64 duration, QOR_FRAME_TYPE type = QOR_FRAME_PROGRESSIVE) {
        QORPtr<QORSurface> s;
        EXPECT_EQ(context->AllocSurface(QOR_MEMORY_SYSTEM, QOR_SURFACE_NV12, 64, 32, &s), QOR_OK);
        s->SetPts(pts);
        s->SetDuration(duration);
        s->SetFrameType(type);
        return s;
    }
    // The surface's temporary pointer lasts until SubmitInput returns. A test that submits one
    // surface twice keeps its own pointer from Input instead.
    QOR_RESULT Submit(qor_int64 pts, qor_int64 duration, QOR_FRAME_TYPE type = QOR_FRAME_PROGRESSIVE) {
        return component->SubmitInput(Input(pts, duration, type).Get());
    }
    // The queued entries, then taken from the queue by QueryOutput.
    std::vector<Entry> Take() {
        // Entries and contexts are copied before the first QueryOutput, because draining empties
        // the queue they are read from.
        std::vector<Entry> entries;
        for (const FrameToProcess& e : component->GetFrameQueue()) entries.push_back({e.newInput, e.pts, e.duration});
        frameContexts.clear();
        for (const FrameToProcess& e : component->GetFrameQueue()) frameContexts.push_back(e.pFrameContext);
        // The bound is the number copied, not the live queue size, which shrinks during the loop.
        // One QueryOutput per entry must leave the queue empty, as checked below.
        for (size_t i = 0; i < entries.size(); ++i) {
            // Starting from null matters: the result of QueryOutput is not looked at, and only a
            // pointer that was set is released.
            QORData* out = nullptr;
            component->QueryOutput(&out);
            if (out) out->Release();
        }
        EXPECT_TRUE(component->GetFrameQueue().empty());
        return entries;
    }
    // Entry 255 of the pattern record of the entry taken at index.
    oxa::frcFramePatternInfo Pattern(size_t index) {
        // The whole record is copied, so callers can read the counts at its start as well as entry
        // 255. Without a buffer it stays all zero, and the test fails without reading through
        // null.
        oxa::frcFramePatternInfo info{};
        oxa::OxaHostBuffer* b = oxa::GetHostBufferProperty(frameContexts.at(index).get(), oxa::kFrcFramePatternInfoKey);
        EXPECT_NE(b, nullptr);
        if (b) std::memcpy(&info, b->GetData(), sizeof(info));
        return info;
    }
    qor_int32 Int(size_t index, const wchar_t* key) {
        // Starts at -1, a value no caller expects, so a failed read cannot pass for a phase of 0.
        qor_int32 v = -1;
        EXPECT_EQ(frameContexts.at(index)->GetProperty(key, &v), oxa::OxaResult::Ok) << key;
        return v;
    }
    // Shared ownership keeps the contexts alive after their entries are gone. Take refills the
    // list, so an index counts within one input's outputs.
    std::vector<std::shared_ptr<oxa::OxaPropertyStorageImpl>> frameContexts;
};

// Half of 333 is cut to 166, so the second field starts at 1000 + 166 = 1166 and the odd tick is
// dropped. Only the first field counts as new input.
TEST_F(SubmitInput, InterlacedInputGivesTwoFieldsOfHalfDuration) {
    ASSERT_EQ(Submit(1000, 333, QOR_FRAME_INTERLEAVED_ODD_FIRST), QOR_OK);
    // While entries are queued a further input is refused, and the queue still holds just the
    // first input's two.
    EXPECT_EQ(Submit(2000, 333), QOR_INPUT_FULL);
    ASSERT_EQ(component->GetFrameQueue().size(), 2u);
    // The two fields are two entries over one surface, told apart by DeintFramePhase.
    EXPECT_EQ(component->GetFrameQueue()[0].pSurfaceIn.Get(), component->GetFrameQueue()[1].pSurfaceIn.Get());
    const std::vector<Entry> e = Take();
    EXPECT_TRUE(e[0].newInput);
    EXPECT_FALSE(e[1].newInput);
    EXPECT_EQ(e[0].pts, 1000);
    EXPECT_EQ(e[0].duration, 166);
    EXPECT_EQ(e[1].pts, 1166);
    EXPECT_EQ(e[1].duration, 166);
    EXPECT_EQ(Int(0, L"DeintFramePhase"), 0);
    EXPECT_EQ(Int(1, L"DeintFramePhase"), 1);
    EXPECT_FALSE(frameContexts[0]->HasProperty(oxa::kFrcFramePatternInfoKey));
}

// Times past either end of the 64-bit range stay at that end.
TEST_F(SubmitInput, TimesAtTheEndsOfTheRangeStayThere) {
    constexpr qor_int64 kMax = std::numeric_limits<qor_int64>::max(), kMin = std::numeric_limits<qor_int64>::min();
    // Half the duration is 5000000000000000, far more than the 100 ticks left below kMax, so the
    // second field's time would overflow and is held at kMax instead.
    ASSERT_EQ(Submit(kMax - 100, 10000000000000000, QOR_FRAME_INTERLEAVED_EVEN_FIRST), QOR_OK);
    std::vector<Entry> e = Take();
    EXPECT_EQ(e[0].pts, kMax - 100);
    EXPECT_EQ(e[1].pts, kMax);
    EXPECT_EQ(e[1].duration, 5000000000000000);
    // A negative duration moves time backwards: kMin + 100 - 500 would pass the lower end.
    ASSERT_EQ(Submit(kMin + 100, -1000, QOR_FRAME_INTERLEAVED_EVEN_FIRST), QOR_OK);
    e = Take();
    EXPECT_EQ(e[1].pts, kMin);
    // The conversion path computes its own output times, so its limit is checked separately. An
    // input of 333333 gives two outputs, the second past kMax.
    ASSERT_EQ(SetBool(L"FrameRateConversion", true), QOR_OK);
    ASSERT_EQ(Submit(kMax - 100, 333333), QOR_OK);
    e = Take();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].pts, kMax - 100);
    EXPECT_EQ(e[1].pts, kMax);
}

// With conversion off, time and duration pass through unchanged and the frame context carries no
// properties at all.
TEST_F(SubmitInput, ProgressiveWithoutConversionIsOneEntry) {
    ASSERT_EQ(Submit(500, 416667), QOR_OK);
    const std::vector<Entry> e = Take();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_TRUE(e[0].newInput);
    EXPECT_EQ(e[0].pts, 500);
    EXPECT_EQ(e[0].duration, 416667);
    EXPECT_EQ(frameContexts[0]->GetItemsCount(), 0u);
}

// Two inputs of 416667 become five outputs of 166666, three from the first and two from the
// second. Entries 0 and 1 of the record hold those counts, a zero follows them, and entry 255 is
// the output's position in the cycle, counted from 1.
TEST_F(SubmitInput, FilmRateExpandsThreeThenTwo) {
    ASSERT_EQ(SetBool(L"FrameRateConversion", true), QOR_OK);
    const qor_int64 T = 10000000;
    ASSERT_EQ(Submit(T, 416667), QOR_OK);
    std::vector<Entry> first = Take();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(Int(0, L"Pattern"), 1);
    EXPECT_EQ(Int(2, L"Phase"), 2);
    const oxa::frcFramePatternInfo info = Pattern(0);
    EXPECT_EQ(info.entries[0], 3u);
    EXPECT_EQ(info.entries[1], 2u);
    EXPECT_EQ(info.entries[2], 0u);
    EXPECT_EQ(info.entries[255], 1u);
    EXPECT_EQ(Pattern(2).entries[255], 3u);
    ASSERT_EQ(Submit(T + 416667, 416667), QOR_OK);
    std::vector<Entry> second = Take();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(Pattern(1).entries[255], 5u);
    ASSERT_EQ(Submit(T + 833334, 416667), QOR_OK);
    std::vector<Entry> third = Take();

    // Times within a cycle count from its first input, not from each input's own time. The second
    // input, at T + 416667, therefore starts at T + 3 * 166666 = T + 499998.
    const std::vector<qor_int64> pts = {first[0].pts, first[1].pts, first[2].pts, second[0].pts, second[1].pts};
    EXPECT_EQ(pts, (std::vector<qor_int64>{T, T + 166666, T + 333332, T + 499998, T + 666664}));
    EXPECT_TRUE(first[0].newInput);
    EXPECT_FALSE(first[1].newInput);
    EXPECT_TRUE(second[0].newInput);
    EXPECT_EQ(first[0].duration, 166666);
    ASSERT_EQ(third.size(), 3u);
    // Carrying on from the old base would give T + 5 * 166666 = T + 833330. Taking the input's own
    // time drops those 4 ticks, so the rounding does not add up over cycles.
    EXPECT_EQ(third[0].pts, T + 833334);  // a new cycle with its own base
}

// Five inputs of 400000 span 2000000 ticks and become twelve outputs of 166666. The counts 3, 2,
// 3, 2, 2 add up to 12, so the sixth input opens a new cycle with 3 outputs and position 1.
TEST_F(SubmitInput, PalRateRunsThroughTwelvePositions) {
    ASSERT_EQ(SetBool(L"FrameRateConversion", true), QOR_OK);
    std::vector<size_t> counts;
    std::vector<oxa::oxa_uint32> positions;
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(Submit(i * 400000, 400000), QOR_OK);
        const std::vector<Entry> e = Take();
        counts.push_back(e.size());
        for (size_t k = 0; k < e.size(); ++k) {
            EXPECT_EQ(e[k].duration, 166666);
            positions.push_back(Pattern(k).entries[255]);
        }
    }
    EXPECT_EQ(counts, (std::vector<size_t>{3, 2, 3, 2, 2, 3}));
    for (oxa::oxa_uint32 k = 0; k < 12; ++k) EXPECT_EQ(positions[k], k + 1);
    EXPECT_EQ(positions[12], 1u);
}

// Durations near the film and video rates still select a pattern: 333667 gives two outputs of
// 166833 and 417084 gives three. A duration of 200000, zero or a negative one passes through as a
// single entry.
TEST_F(SubmitInput, RatesThatSelectAPatternAndRatesThatDoNot) {
    ASSERT_EQ(SetBool(L"FrameRateConversion", true), QOR_OK);
    const struct {
        qor_int64 duration;
        size_t entries;
        qor_int64 outputDuration;
    } cases[] = {{333667, 2, 166833}, {417084, 3, 166833}, {200000, 1, 200000}, {0, 1, 0}, {-400000, 1, -400000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        // A fresh component for each case keeps a cycle begun by one duration from shaping the
        // next result. The property has to be set again on it.
        MakeComponent(QORContextConfig{});
        ASSERT_EQ(SetBool(L"FrameRateConversion", true), QOR_OK);
        ASSERT_EQ(Submit(0, c.duration), QOR_OK);
        const std::vector<Entry> e = Take();
        ASSERT_EQ(e.size(), c.entries);
        EXPECT_EQ(e[0].duration, c.outputDuration);
    }
}

// The first input uses three of the cycle's five places. Had the cycle survived the switch, the
// last input would give two outputs from position 4; it gives three from position 1, at its own
// time.
TEST_F(SubmitInput, TurningConversionOffAndOnRestartsTheCycle) {
    ASSERT_EQ(SetBool(L"FrameRateConversion", true), QOR_OK);
    ASSERT_EQ(Submit(0, 416667), QOR_OK);
    Take();
    ASSERT_EQ(SetBool(L"FrameRateConversion", false), QOR_OK);
    ASSERT_EQ(Submit(416667, 416667), QOR_OK);
    EXPECT_EQ(Take().size(), 1u);
    ASSERT_EQ(SetBool(L"FrameRateConversion", true), QOR_OK);
    ASSERT_EQ(Submit(833334, 416667), QOR_OK);
    const std::vector<Entry> e = Take();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].pts, 833334);
    EXPECT_EQ(Pattern(0).entries[255], 1u);
}

// Discarding drops the cycle along with the entries. On the old base the next input would be
// stamped 499998 instead of 50000000.
TEST_F(SubmitInput, DiscardQueuedStartsANewCycleAtTheNextInput) {
    ASSERT_EQ(SetBool(L"FrameRateConversion", true), QOR_OK);
    ASSERT_EQ(Submit(0, 416667), QOR_OK);
    EXPECT_EQ(component->DiscardQueued(), QOR_OK);
    EXPECT_TRUE(component->GetFrameQueue().empty());
    // A seek: the next input is far ahead and must not be stamped on the old base.
    ASSERT_EQ(Submit(50000000, 416667), QOR_OK);
    const std::vector<Entry> e = Take();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].pts, 50000000);
    EXPECT_EQ(Pattern(0).entries[255], 1u);
}

// The failure comes halfway through an input, after its first output already has a record. Neither
// that output nor the advance of the cycle may remain.
TEST_F(SubmitInput, ARecordThatCannotBeAllocatedRollsTheCycleBack) {
    ASSERT_EQ(SetBool(L"FrameRateConversion", true), QOR_OK);
    ASSERT_EQ(Submit(0, 416667), QOR_OK);
    ASSERT_EQ(Take().size(), 3u);
    const QORPtr<QORSurface> second = Input(416667, 416667);
    g_failRecordAllocation = 2;  // the record of its second output
    EXPECT_EQ(component->SubmitInput(second.Get()), QOR_OUT_OF_MEMORY);
    g_failRecordAllocation = 0;
    EXPECT_TRUE(component->GetFrameQueue().empty());
    EXPECT_TRUE(traces.Contains(
        L"OxaHostBuffer::Create( sizeof(frcFramePatternInfo), &pFrcFramePatternInfoBuffer ) == OxaResult::Ok"));
    // The same input again takes the place it would have had.
    ASSERT_EQ(component->SubmitInput(second.Get()), QOR_OK);
    // The first input took positions 1 to 3, so the retry gets 4 and 5, at 3 * 166666 = 499998 and
    // 4 * 166666 = 666664.
    const std::vector<Entry> e = Take();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].pts, 499998);
    EXPECT_EQ(e[1].pts, 666664);
    EXPECT_EQ(Pattern(0).entries[255], 4u);
    EXPECT_EQ(Pattern(1).entries[255], 5u);
}

// The interlaced input leaves two entries queued, which would make the next Submit return
// QOR_INPUT_FULL. Its success, and a single entry afterwards, show that both were dropped and that
// input is still accepted after the signal.
TEST_F(SubmitInput, EndOfInputDiscardsWhatIsQueued) {
    ASSERT_EQ(Submit(0, 400000, QOR_FRAME_INTERLEAVED_EVEN_FIRST), QOR_OK);
    component->SignalEndOfInput();
    ASSERT_EQ(Submit(400000, 400000), QOR_OK);
    const std::vector<Entry> e = Take();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].pts, 400000);
    QORData* out = nullptr;
    EXPECT_EQ(component->QueryOutput(&out), QOR_NEED_MORE_INPUT);
}

// A refused frame type leaves a trace and no queue entry. A buffer that is not a surface gets the
// same result as a null pointer.
TEST_F(SubmitInput, RefusesUnknownFrameTypesAndNonSurfaces) {
    EXPECT_EQ(Submit(0, 400000, 0x0D000000), QOR_FAIL);
    EXPECT_TRUE(traces.Has(L"QOR_ERROR 1 : " + std::wstring(QORGetResultText(1)) + L": QOR_FAIL"));
    EXPECT_TRUE(component->GetFrameQueue().empty());
    EXPECT_EQ(component->SubmitInput(nullptr), QOR_INVALID_POINTER);
    QORPtr<QORBuffer> buffer;
    ASSERT_EQ(context->AllocBuffer(QOR_MEMORY_SYSTEM, 64, &buffer), QOR_OK);
    EXPECT_EQ(component->SubmitInput(buffer.Get()), QOR_INVALID_POINTER);
}

}  // namespace
