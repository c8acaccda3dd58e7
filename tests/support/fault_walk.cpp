/*
 * Finds the device calls of a frame by counting up: for each kind it arms a fault on call 1, then
 * 2 and so on, each time with a new run, until a frame ends without reaching the armed call.
 * Faults and call counts belong to the shared context's compute device, so the factory must build
 * its runs on that device. Each fault is disarmed before the same run is tried again.
 */
#include "support/fault_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "qor/standin.h"
#include "support/device_fixture.h"
#include "support/trace_capture.h"

namespace testing_support {

namespace {

const char* KindName(qor::QORStandinCall kind) {
    switch (kind) {
        case qor::QORStandinCall::ArgumentSet:
            return "argument set";
        case qor::QORStandinCall::Launch:
            return "launch";
        case qor::QORStandinCall::Upload:
            return "upload";
        case qor::QORStandinCall::Download:
            return "download";
        case qor::QORStandinCall::Fill:
            return "fill";
        case qor::QORStandinCall::Copy:
            return "copy";
        case qor::QORStandinCall::SideWork:
            return "side work";
    }
    return "?";
}

}  // namespace

FaultWalkPicture VariedPicture(int width, int height, unsigned seed) {
    // A given seed repeats the same picture, since the generator's sequence is fixed by the
    // standard.
    std::mt19937 random(seed);
    FaultWalkPicture p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height),
                       std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height / 2)};
    // At 64x32 the last pixel is 226 + 19 plus noise of 0 to 5, so 245 to 250.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.y[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(
                std::min(255, (x * 230) / width + (y * 20) / height + static_cast<int>(random() % 6)));
    // k / 2 numbers the chroma pairs, and seven bands repeat along them. Band 0 gives about (38,
    // 203), band 3 near grey and band 6 about (218, 53), each plus noise up to 4.
    for (std::size_t k = 0; k + 1 < p.uv.size(); k += 2) {
        const int band = static_cast<int>((k / 2) % 7);
        p.uv[k] = static_cast<std::uint8_t>(128 + (band - 3) * 30 + static_cast<int>(random() % 5));
        p.uv[k + 1] = static_cast<std::uint8_t>(128 - (band - 3) * 25 + static_cast<int>(random() % 5));
    }
    return p;
}

int WalkFaults(const FaultWalkFactory& make) {
    qor::QORInterface* compute = SharedContext()->GetDeviceCompute(qor::QOR_MEMORY_OPENCL);
    std::vector<std::uint8_t> expected;
    {
        std::unique_ptr<FaultWalkRun> clean = make();
        clean->Prepare();
        EXPECT_EQ(clean->Frame(), oxa::OxaResult::Ok) << "a run without faults";
        expected = clean->Output();
    }
    int failed = 0;
    for (qor::qor_uint32 k = 0; k < qor::QOR_STANDIN_CALL_KINDS; ++k) {
        const auto kind = static_cast<qor::QORStandinCall>(k);
        for (qor::qor_uint64 n = 1;; ++n) {
            std::unique_ptr<FaultWalkRun> run = make();
            run->Prepare();
            // Read after Prepare, so that its own uploads do not count as calls of the frame.
            const qor::qor_uint64 before = qor::QORStandinCallCount(compute, kind);
            EXPECT_EQ(qor::QORStandinFailCall(compute, kind, n, qor::QOR_FAIL), qor::QOR_OK);
            oxa::OxaResult result;
            bool traced;
            {
                // The capture covers Frame alone, so traces from setup or recovery cannot pass as
                // the report.
                TraceCapture traces;
                result = run->Frame();
                traced = !traces.Records().empty();
            }
            qor::QORStandinFailCall(compute, kind, 0, qor::QOR_OK);
            // With three uploads in a frame, n = 1 to 3 each fail one; at n = 4 the count rises by
            // only 3, which ends this kind.
            if (qor::QORStandinCallCount(compute, kind) - before < n) {
                EXPECT_EQ(result, oxa::OxaResult::Ok) << KindName(kind) << " " << n << ": no call failed";
                break;
            }
            ++failed;
            const bool reported = result != oxa::OxaResult::Ok && traced;
            EXPECT_NE(result, oxa::OxaResult::Ok) << KindName(kind) << " call " << n << " failed, reported Ok";
            EXPECT_TRUE(traced) << KindName(kind) << " call " << n << " failed without a trace";
            // Uses the failed run again, not a new one, so state left behind by the failure would
            // show.
            run->Prepare();
            const oxa::OxaResult next = run->Frame();
            const bool recovered = next == oxa::OxaResult::Ok && run->Output() == expected;
            EXPECT_EQ(next, oxa::OxaResult::Ok) << "the frame after " << KindName(kind) << " call " << n;
            EXPECT_TRUE(recovered) << "the frame after " << KindName(kind) << " call " << n
                                   << " differs from a run that never failed";
            if (!reported || !recovered) return failed;  // one fault at a time
        }
    }
    return failed;
}

}  // namespace testing_support
