// What pixmill-run leaves when the component's debugging switches are on:
// the profile and the kernel dumps, each with a line saying where it went.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "end_to_end_fixture.h"

namespace {

using namespace end_to_end;

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// The calls and the total of the report's row for name; zeros when there is none.
std::pair<long, double> Row(const std::string& report, const std::string& name) {
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream cells(line);
        std::string first;
        long calls = 0;
        double total = 0;
        if (cells >> first && first == name && cells >> calls >> total) return {calls, total};
    }
    return {0, 0.0};
}

TEST_F(EndToEnd, ProfilingWritesReadableReportsAndSaysWhere) {
    const fs::path input = Write("in.y4m", Clip(3));
    const fs::path reports = dir / "reports";
    const std::string logTo = "QOR_PERF_LOG_DIR='" + reports.string() + "' ";
    const std::string output = (dir / "out.y4m").string();

    const ToolRun off = Tool({input.string(), output}, {}, logTo);
    ASSERT_EQ(off.exitCode, 0) << off.err;
    EXPECT_EQ(off.err, "");
    EXPECT_FALSE(fs::exists(reports));

    const ToolRun on =
        Tool({"--set", "ProfileDevice=true", "--set", "ProfileProcessor=true", input.string(), output}, {}, logTo);
    ASSERT_EQ(on.exitCode, 0) << on.err;
    EXPECT_EQ(std::count(on.err.begin(), on.err.end(), '\n'), 1) << on.err;
    EXPECT_NE(on.err.find("profile in " + reports.string()), std::string::npos) << on.err;
    struct Expected {
        const char* file;
        const char* row;
        long calls;  // at least
    };
    // The plain copy's two planes are the device's plane copies.
    for (const Expected& e : {Expected{"pixmill-run.OxaDevice.txt", "CopyImage", 6},
                              Expected{"pixmill-run.QORVideoProcessorComponent.txt", "0QueryOutput", 3},
                              Expected{"pixmill-run.QORVideoProcessorComponent.txt", "FrameProc", 3},
                              Expected{"timing.txt", "Init", 1}, Expected{"timing.txt", "QueryOutput", 3}}) {
        SCOPED_TRACE(std::string(e.file) + " " + e.row);
        const std::string text = ReadFile(reports / e.file);
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c == '\n' || (c >= ' ' && c < 127); }));
        const auto [calls, total] = Row(text, e.row);
        EXPECT_GE(calls, e.calls) << text;
        EXPECT_GT(total, 0.0) << text;
    }
}

// A job writes a dump per kernel it runs: the progressive denoised job runs
// fewer kernels than the interlaced one, and leaves only its own dumps.
TEST_F(EndToEnd, KernelDumpsSayWhereAndHoldOnlyTheLastJob) {
    const fs::path progressive = Write("in.y4m", Clip(1));
    const fs::path interlaced = Write("in-it.y4m", Clip(2, "It"));
    const std::vector<std::string> dumps{"--set", "DumpKernels=true"};
    const auto job = [&](const fs::path& reports, std::vector<std::string> args) {
        args.insert(args.begin(), dumps.begin(), dumps.end());
        args.push_back((dir / "out.y4m").string());
        const ToolRun run = Tool(args, {}, "QOR_PERF_LOG_DIR='" + reports.string() + "' ");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "pixmill-run: kernel dumps in " + (reports / "pixmill-run").string() + "\n");
        return Names(reports / "pixmill-run");
    };
    const std::vector<std::string> denoised{"--set", "TemporalDenoiseEnable=true", progressive.string()};
    const std::set<std::string> alone = job(dir / "alone", denoised);
    ASSERT_FALSE(alone.empty());
    const std::set<std::string> earlier =
        job(dir / "reports", {"--set", "TemporalDenoiseEnable=true", interlaced.string()});
    ASSERT_GT(earlier.size(), alone.size());
    EXPECT_EQ(job(dir / "reports", denoised), alone);
}

}  // namespace
