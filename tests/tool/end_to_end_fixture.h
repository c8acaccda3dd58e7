// The fixture of the end-to-end tests: small clips written to a folder of
// the test's own, and pixmill-run run over them through the shell.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/scratch_folder.h"
#include "y4m_format.h"

namespace end_to_end {

namespace fs = std::filesystem;

constexpr int kWidth = 640, kHeight = 360, kFrames = 3;
constexpr int kLuma = 100;  // a flat grey clip: every scaler keeps it flat

inline std::string ClipHeader(const std::string& fields = "C420jpeg", const std::string& interlacing = "Ip") {
    return "YUV4MPEG2 W" + std::to_string(kWidth) + " H" + std::to_string(kHeight) + " F25:1 " + interlacing + " " +
           fields + "\n";
}

inline std::string Frame() {
    const std::size_t luma = static_cast<std::size_t>(kWidth) * kHeight;
    return "FRAME\n" + std::string(luma, static_cast<char>(kLuma)) + std::string(luma / 2, static_cast<char>(128));
}

inline std::string Clip(int frames = kFrames, const std::string& interlacing = "Ip") {
    std::string clip = ClipHeader("C420jpeg", interlacing);
    for (int i = 0; i < frames; ++i) clip += Frame();
    return clip;
}

struct ToolRun {
    int exitCode;
    std::string out;  // standard output
    std::string err;  // standard error
};

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class EndToEnd : public testing::Test {
protected:
    fs::path Write(const std::string& name, const std::string& bytes) const {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Runs pixmill-run with args (paths inside dir carry no quotes) after the
    // shell commands in shell, standard input from stdinFile when given.
    ToolRun Tool(const std::vector<std::string>& args, const fs::path& stdinFile = {},
                 const std::string& shell = {}) const {
        std::string command = shell + "'" PIXMILL_RUN_PATH "'";
        for (const std::string& a : args) command += " '" + a + "'";
        if (!stdinFile.empty()) command += " < '" + stdinFile.string() + "'";
        command += " > '" + (dir / "stdout").string() + "' 2> '" + (dir / "stderr").string() + "'";
        const int status = std::system(command.c_str());
        ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir / "stdout"), ReadFile(dir / "stderr")};
        fs::remove(dir / "stdout");
        fs::remove(dir / "stderr");
        return run;
    }
    // Names in dir other than these.
    std::vector<std::string> OtherEntries(const std::vector<std::string>& known) const {
        std::vector<std::string> others;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
        }
        return others;
    }

    testing_support::ScratchFolder scratch{"pixmill-e2e"};
    fs::path dir = scratch.Path();
};

// A y4m stream of planar 4:2:0 frames: its header's size and its frames' bytes.
struct Y4mStream {
    int width = 0, height = 0;
    std::vector<std::string> frames;
};

// The bytes of a y4m frame's planes (its FRAME line aside): chroma planes of
// every second sample, the last one included.
inline std::size_t Y4mFrameBytes(int width, int height) {
    pixmill_run::Y4mFormat format;
    format.width = width;
    format.height = height;
    return static_cast<std::size_t>(width) * height +
           2 * static_cast<std::size_t>(format.ChromaWidth()) * format.ChromaHeight();
}

inline Y4mStream ParseY4m(const std::string& bytes) {
    Y4mStream s;
    const std::size_t headerEnd = bytes.find('\n');
    EXPECT_NE(headerEnd, std::string::npos);
    if (headerEnd == std::string::npos) return s;
    const pixmill_run::Y4mFormat format = pixmill_run::ParseY4mHeader(bytes.substr(0, headerEnd));
    EXPECT_EQ(format.interlace, pixmill_run::Y4mInterlace::Progressive);
    s.width = format.width;
    s.height = format.height;
    const std::size_t frameBytes = Y4mFrameBytes(format.width, format.height);
    std::size_t at = headerEnd + 1;
    while (at < bytes.size()) {
        const std::size_t lineEnd = bytes.find('\n', at);
        if (lineEnd == std::string::npos || bytes.compare(at, 5, "FRAME") != 0) {
            ADD_FAILURE() << "no FRAME line at byte " << at;
            break;
        }
        if (bytes.size() - (lineEnd + 1) < frameBytes) {
            ADD_FAILURE() << "frame " << s.frames.size() << " is short";
            break;
        }
        s.frames.push_back(bytes.substr(lineEnd + 1, frameBytes));
        at = lineEnd + 1 + frameBytes;
    }
    return s;
}

// Frames that differ from each other and from row to row and column to column.
inline std::string DistinctClip(int frames) {
    std::string clip = ClipHeader();
    for (int i = 0; i < frames; ++i) {
        clip += "FRAME\n";
        for (int y = 0; y < kHeight * 3 / 2; ++y)
            for (int x = 0; x < kWidth; ++x) clip.push_back(static_cast<char>(i * 37 + x * 3 + y * 7));
    }
    return clip;
}

}  // namespace end_to_end
