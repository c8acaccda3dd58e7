// Every feature switch alone and all of them at once, over the picture sizes
// that reach the edge paths: under 16 pixels (frame-rate conversion has no
// vector field), odd widths and heights (no chroma for the last column or
// row), words, 8 x 8 blocks and work-groups cut by the edge; progressive and
// interlaced (a 3:2 pull-down of film, which locks from 17 x 11 on). Each job
// completes and writes the frames that its rate implies.
#include <algorithm>
#include <future>
#include <thread>

#include "end_to_end_fixture.h"
#include "frame_accounting.h"

namespace end_to_end {
namespace {

constexpr int kProgressiveFrames = 6, kInterlacedFrames = 14;

struct Size {
    int width, height;
};

// Film frame index: a bright bar moving 3 pixels a frame over a ramp that
// brightens by one a frame; chroma alike. Planar rows of width (and of the
// chroma's (width + 1) / 2).
std::string FilmPlanes(Size s, int index) {
    const int left = 4 + 3 * (index % 6);
    const auto value = [&](int x, int y, int bar, int ground) {
        return static_cast<char>(x >= left && x < left + 8 && y >= 2 ? bar : ground + y + index);
    };
    std::string planes;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) planes.push_back(value(x, y, 220, 16));
    const int cw = (s.width + 1) / 2, ch = (s.height + 1) / 2;
    for (int bar : {60, 80})
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) planes.push_back(value(2 * x, 2 * y, bar, 100));
    return planes;
}

// Rows of parity from a, the others from b, in each of the three planes.
std::string Woven(Size s, const std::string& a, const std::string& b) {
    std::string out = b;
    const int cw = (s.width + 1) / 2, ch = (s.height + 1) / 2;
    const std::size_t luma = static_cast<std::size_t>(s.width) * s.height;
    for (int y = 0; y < s.height; y += 2) out.replace(y * s.width, s.width, a, y * s.width, s.width);
    for (std::size_t plane = 0; plane < 2; ++plane)
        for (int y = 0; y < ch; y += 2) {
            const std::size_t at = luma + plane * cw * ch + static_cast<std::size_t>(y) * cw;
            out.replace(at, cw, a, at, cw);
        }
    return out;
}

// 25 fps progressive film frames, or the 3:2 pull-down of film at 29.97 fps,
// top field first: film frames give 2 and 3 fields in turn.
std::string Clip(Size s, bool interlaced) {
    std::string clip = "YUV4MPEG2 W" + std::to_string(s.width) + " H" + std::to_string(s.height) +
                       (interlaced ? " F30000:1001 It" : " F25:1 Ip") + " C420jpeg\n";
    if (!interlaced) {
        for (int i = 0; i < kProgressiveFrames; ++i) clip += "FRAME\n" + FilmPlanes(s, i);
        return clip;
    }
    std::vector<int> filmOf;
    for (int k = 0; static_cast<int>(filmOf.size()) < 2 * kInterlacedFrames; ++k)
        for (int r = 0; r < (k % 2 ? 3 : 2); ++r) filmOf.push_back(k);
    for (int f = 0; f < kInterlacedFrames; ++f)
        clip += "FRAME\n" + Woven(s, FilmPlanes(s, filmOf[2 * f]), FilmPlanes(s, filmOf[2 * f + 1]));
    return clip;
}

struct Job {
    std::string name;
    std::vector<std::string> sets;
};

bool Bgra(const Job& job) { return std::count(job.sets.begin(), job.sets.end(), "OutputFormat=BGRA") > 0; }

// The value a job sets for name, else fallback.
std::string Setting(const Job& job, const std::string& name, const std::string& fallback) {
    for (const std::string& s : job.sets)
        if (s.compare(0, name.size() + 1, name + "=") == 0) return s.substr(name.size() + 1);
    return fallback;
}

// The frames a job over the clip writes: its inputs at the output rate, and
// the outputs by which the component lags.
long ExpectedFrames(const Job& job, Size s, bool interlaced) {
    pixmill_run::Y4mFormat format;
    format.width = s.width;
    format.height = s.height;
    format.rateNum = interlaced ? 30000 : 25;
    format.rateDen = interlaced ? 1001 : 1;
    format.interlace = interlaced ? pixmill_run::Y4mInterlace::TopFirst : pixmill_run::Y4mInterlace::Progressive;
    const pixmill_run::JobSettings settings{Setting(job, "FrameRateConversion", "0") == "1",
                                            std::stoi(Setting(job, "DeinterlacingMode", "2")),
                                            Setting(job, "PulldownDetectionEnable", "0") == "1"};
    return pixmill_run::FrameAccounting(format, settings)
        .JobOutputs(interlaced ? kInterlacedFrames : kProgressiveFrames);
}

// Each scale type to an odd size, Lanczos beyond 16 times the width and height
// (the sizes the tool takes allowing).
std::vector<Job> ScaleJobs(Size s) {
    const std::string bigger = "OutputWidth=" + std::to_string(std::min(17 * s.width, 4096)),
                      taller = "OutputHeight=" + std::to_string(std::min(17 * s.height, 3112));
    return {{"Bilinear", {"ScaleType=Bilinear", "OutputWidth=7", "OutputHeight=5"}},
            {"BicubicToBgra", {"ScaleType=Bicubic", "OutputWidth=9", "OutputHeight=3", "OutputFormat=BGRA"}},
            {"LanczosBeyond16x", {"ScaleType=Lanczos", bigger, taller}}};
}

const std::vector<std::string> kEveryEnhancement = {
    "VelmoVideoEnable=1",         "TemporalDenoiseEnable=1", "DeblockingEnable=1",    "MosquitoNoiseReductionEnable=1",
    "FalseContoursRemovalEnable=1", "ColorVibranceEnable=1", "SkinToneCorrectionEnable=1", "BrighterWhitesEnable=1",
    "EdgeEnhancementEnable=1",    "DynamicContrastEnable=1", "DemoModeEnable=1"};

// Each switch alone: on progressive input the enhancements, the conversion and
// the scale types (one to BGRA), on interlaced input each deinterlacer and
// pull-down detection.
std::vector<Job> Alone(Size s, bool interlaced) {
    std::vector<Job> jobs;
    if (interlaced) {
        for (const char* mode : {"1", "3", "4", "5"})
            jobs.push_back({std::string("DeinterlacingMode=") + mode, {std::string("DeinterlacingMode=") + mode}});
        jobs.push_back({"PulldownDetection", {"PulldownDetectionEnable=1"}});
        return jobs;
    }
    for (const std::string& e : kEveryEnhancement) jobs.push_back({e, {e}});
    jobs.push_back({"FalseContoursAtFullStrength", {"FalseContoursRemovalEnable=1", "FalseContoursRemovalStrength=100"}});
    jobs.push_back({"FrameRateConversion", {"FrameRateConversion=1"}});
    for (const Job& scale : ScaleJobs(s)) jobs.push_back(scale);
    return jobs;
}

// Everything at once, with each scale type (interlaced: Lanczos).
std::vector<Job> Everything(Size s, bool interlaced) {
    std::vector<Job> jobs;
    for (const Job& scale : ScaleJobs(s)) {
        if (interlaced && scale.name != "LanczosBeyond16x") continue;
        Job all{"Everything" + scale.name, kEveryEnhancement};
        all.sets.insert(all.sets.end(), {"FrameRateConversion=1", "PulldownDetectionEnable=1", "DeinterlacingMode=5"});
        all.sets.insert(all.sets.end(), scale.sets.begin(), scale.sets.end());
        jobs.push_back(all);
    }
    return jobs;
}

struct Outcome {
    std::string what;  // size, scan and job
    int exitCode;
    std::string err;
    long frames;
    long expected;
};

class EverySize : public EndToEnd {
protected:
    // One job in its own files, so that jobs run side by side.
    Outcome Run(const fs::path& input, Size s, bool interlaced, const Job& job, int slot) const {
        const std::string what = std::to_string(s.width) + "x" + std::to_string(s.height) +
                                 (interlaced ? " interlaced " : " progressive ") + job.name;
        const fs::path out = dir / ("out" + std::to_string(slot) + (Bgra(job) ? ".bgra" : ".y4m"));
        const fs::path err = dir / ("err" + std::to_string(slot));
        std::string command = "'" PIXMILL_RUN_PATH "'";
        for (const std::string& set : job.sets) command += " --set '" + set + "'";
        command += " '" + input.string() + "' '" + out.string() + "' 2> '" + err.string() + "'";
        const int status = std::system(command.c_str());
        const std::string bytes = ReadFile(out);
        const int width = std::stoi(Setting(job, "OutputWidth", std::to_string(s.width)));
        const int height = std::stoi(Setting(job, "OutputHeight", std::to_string(s.height)));
        // BGRA frames, or y4m frames of planar 4:2:0 after the header line:
        // -1 when the bytes are not whole frames.
        const std::size_t header = Bgra(job) ? 0 : bytes.find('\n') + 1;
        const std::size_t frameBytes =
            Bgra(job) ? 4 * static_cast<std::size_t>(width) * height : 6 + Y4mFrameBytes(width, height);
        const long frames = bytes.empty() ? 0
                            : (bytes.size() - header) % frameBytes != 0
                                ? -1
                                : static_cast<long>((bytes.size() - header) / frameBytes);
        Outcome o{what, WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(err), frames,
                  ExpectedFrames(job, s, interlaced)};
        fs::remove(out);
        fs::remove(err);
        return o;
    }
};

TEST_F(EverySize, EveryFeatureCompletesWithTheFramesItsRateImplies) {
    struct Scan {
        Size size;
        bool interlaced;
        bool alone;  // each switch alone too; the larger sizes run everything at once only
    };
    const Scan scans[] = {{{2, 2}, false, true},    {{3, 3}, false, true},   {{15, 9}, false, false},
                          {{17, 11}, false, false}, {{65, 49}, false, true}, {{641, 361}, false, false},
                          {{2, 4}, true, true},     {{3, 5}, true, true},    {{17, 11}, true, false},
                          {{65, 49}, true, true},   {{641, 361}, true, false}};
    struct Work {
        fs::path input;
        Size size;
        bool interlaced;
        Job job;
    };
    std::vector<Work> work;
    for (const Scan& scan : scans) {
        const Size s = scan.size;
        const fs::path input = Write((scan.interlaced ? "i" : "p") + std::to_string(s.width) + "x" +
                                         std::to_string(s.height) + ".y4m",
                                     Clip(s, scan.interlaced));
        std::vector<Job> jobs = Everything(s, scan.interlaced);
        if (scan.alone)
            for (const Job& job : Alone(s, scan.interlaced)) jobs.push_back(job);
        for (const Job& job : jobs) work.push_back({input, s, scan.interlaced, job});
    }
    // The jobs are processes of their own; a few at a time.
    const std::size_t lanes = std::max(2u, std::thread::hardware_concurrency() / 3);
    std::vector<Outcome> outcomes(work.size());
    std::vector<std::thread> threads;
    for (std::size_t lane = 0; lane < lanes; ++lane)
        threads.emplace_back([&, lane] {
            for (std::size_t k = lane; k < work.size(); k += lanes)
                outcomes[k] = Run(work[k].input, work[k].size, work[k].interlaced, work[k].job, static_cast<int>(k));
        });
    for (std::thread& t : threads) t.join();
    for (const Outcome& o : outcomes) {
        SCOPED_TRACE(o.what);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        EXPECT_EQ(o.frames, o.expected);
    }
}

}  // namespace
}  // namespace end_to_end
