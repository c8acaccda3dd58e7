// pixmill-run as a command-line tool: signals and closed pipes, progress on a
// terminal, names typed in any case, output names, messages that name their
// cause, and the stream metadata that the output header keeps.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "end_to_end_fixture.h"
#include "support/program_cache_entries.h"
#include "support/scoped_env.h"

extern char** environ;

namespace {

using namespace end_to_end;
using Clock = std::chrono::steady_clock;

// pixmill-run started with every signal at its default action, standard input
// from stdinFd, standard output to stdoutFd and standard error to errPath.
class Spawned {
public:
    Spawned(const std::vector<std::string>& args, int stdinFd, int stdoutFd, const fs::path& errPath) {
        std::vector<char*> argv{const_cast<char*>(PIXMILL_RUN_PATH)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, stdinFd, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&files, stdoutFd, STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        EXPECT_EQ(posix_spawn(&m_pid, PIXMILL_RUN_PATH, &files, &attributes, argv.data(), environ), 0);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&files);
    }
    // A run that a failed check left behind is ended.
    ~Spawned() {
        if (m_pid <= 0) return;
        Signal(SIGKILL);
        Wait();
    }
    void Signal(int signal) const { kill(m_pid, signal); }
    pid_t Pid() const { return m_pid; }
    // True once the run has ended, false when it is still running after limit.
    bool EndsWithin(std::chrono::seconds limit) {
        for (const auto end = Clock::now() + limit; Clock::now() < end;) {
            if (waitpid(m_pid, &m_status, WNOHANG) == m_pid) {
                m_pid = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    int Wait() {
        if (m_pid > 0) waitpid(m_pid, &m_status, 0);
        m_pid = -1;
        return m_status;
    }

private:
    pid_t m_pid = -1;
    int m_status = 0;
};

struct Pipe {
    Pipe() { EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0); }  // the tool holds only the end it is given
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    void CloseRead() {
        if (fds[0] >= 0) close(fds[0]);
        fds[0] = -1;
    }
    void CloseWrite() {
        if (fds[1] >= 0) close(fds[1]);
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
};

// The temporary output's bytes so far, once there are some; -1 when none come within 60 s.
long WaitForPartialBytes(const fs::path& dir) {
    for (const auto end = Clock::now() + std::chrono::seconds(60); Clock::now() < end;) {
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().find(".partial-") != std::string::npos && entry.file_size() > 0)
                return static_cast<long>(entry.file_size());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// The reader of the input pipe waits for more frames while the signal comes,
// long after OpenCL has started (and its compiler has caught signals of its own).
TEST_F(EndToEnd, AnInterruptedRunLeavesNoFileAndEndsByItsSignal) {
    const rlimit noCore{0, 0};  // SIGQUIT's default action dumps core
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &noCore), 0);
    const std::string clip = Clip(4);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1}) {
        SCOPED_TRACE(strsignal(signal));
        Pipe input;
        const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        Spawned tool({"-", (dir / "out.y4m").string()}, input.fds[0], devNull, dir / "stderr");
        close(devNull);
        input.CloseRead();
        ASSERT_EQ(write(input.fds[1], clip.data(), clip.size()), static_cast<ssize_t>(clip.size()));
        ASSERT_GT(WaitForPartialBytes(dir), 0);
        tool.Signal(signal);
        // A run that let the signal pass would wait for more input for ever.
        if (!tool.EndsWithin(std::chrono::seconds(20))) input.CloseWrite();
        const int status = tool.Wait();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_EQ(OtherEntries({"stderr"}), std::vector<std::string>{});
    }
}

// The program-build workers' name as the kernel keeps it (cut to 15 bytes).
constexpr const char* kWorkerName = "qorhost-program";

// The stat line of a process, "" once it has gone: any process may end
// between the listing of /proc and the read, which then fails.
std::string ProcStat(const fs::path& process) {
    std::ifstream in(process / "stat");
    std::string line;
    std::getline(in, line);
    return in ? line : std::string();
}

// The processes whose parent is pid and whose name begins with prefix.
std::vector<pid_t> ChildrenNamed(pid_t pid, const std::string& prefix) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ProcStat(entry.path());
        const std::size_t open = stat.find(" ("), close = stat.rfind(") ");
        if (open == std::string::npos || close == std::string::npos) continue;
        char state = 0;
        pid_t parent = 0;
        if (std::sscanf(stat.c_str() + close + 2, "%c %d", &state, &parent) != 2 || parent != pid) continue;
        if (stat.compare(open + 2, prefix.size(), prefix) == 0) found.push_back(std::atoi(stat.c_str()));
    }
    return found;
}

// A zombie has ended: only its parent's wait is missing. A process of another
// name has taken the ended worker's pid (pids wrap quickly under a parallel run).
bool WorkerRunning(pid_t pid) {
    const std::string stat = ProcStat("/proc/" + std::to_string(pid));
    const std::size_t open = stat.find(" ("), close = stat.rfind(") ");
    if (open == std::string::npos || close == std::string::npos) return false;
    return stat.compare(open + 2, std::strlen(kWorkerName), kWorkerName) == 0 && stat[close + 2] != 'Z';
}

TEST_F(EndToEnd, KillingTheToolDuringAFirstBuildLeavesNoWorker) {
    // Empty caches, PoCL's too, so that the workers build from source for seconds.
    const testing_support::ScopedEnv programs("QOR_PROGRAM_CACHE_DIR", (dir / "programs").string());
    const testing_support::ScopedEnv pocl("POCL_CACHE_DIR", (dir / "pocl").string());
    const fs::path input = Write("in.y4m", Clip(1));
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    Spawned tool({input.string(), (dir / "out.y4m").string()}, STDIN_FILENO, devNull, dir / "stderr");
    close(devNull);
    std::vector<pid_t> workers;
    for (const auto end = Clock::now() + std::chrono::seconds(60); workers.empty() && Clock::now() < end;)
        workers = ChildrenNamed(tool.Pid(), kWorkerName);
    ASSERT_FALSE(workers.empty());
    tool.Signal(SIGKILL);
    tool.Wait();
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    const auto anyRunning = [&workers] { return std::any_of(workers.begin(), workers.end(), WorkerRunning); };
    while (anyRunning() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(anyRunning());
}

TEST_F(EndToEnd, AClosedOutputPipeEndsTheRunQuietly) {
    const fs::path input = Write("in.y4m", Clip(20));
    Pipe output;
    Spawned tool({input.string(), "-"}, STDIN_FILENO, output.fds[1], dir / "stderr");
    output.CloseWrite();
    char bytes[1000];
    std::size_t got = 0;
    for (ssize_t n = 1; got < sizeof(bytes) && n > 0; got += static_cast<std::size_t>(n))
        n = read(output.fds[0], bytes + got, sizeof(bytes) - got);
    EXPECT_EQ(got, sizeof(bytes));
    output.CloseRead();
    const int status = tool.Wait();
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(dir / "stderr"), "");
    EXPECT_EQ(OtherEntries({"in.y4m", "stderr"}), std::vector<std::string>{});
}

// What pixmill-run writes on standard error when that is a terminal.
std::string OnATerminal(const std::vector<std::string>& args, const std::string& env) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    std::string command = env + " '" PIXMILL_RUN_PATH "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += std::string(" 2> '") + ptsname(master) + "' > /dev/null";
    // Held open here too, so that reads never see the terminal hung up.
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    std::string err;
    std::atomic<bool> finished{false};
    std::thread reader([&] {
        char buffer[4096];
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                const ssize_t n = read(master, buffer, sizeof(buffer));
                if (n <= 0) break;
                err.append(buffer, static_cast<std::size_t>(n));
            } else if (finished) {
                break;
            }
        }
    });
    EXPECT_EQ(std::system(command.c_str()), 0);
    finished = true;
    reader.join();
    close(terminal);
    close(master);
    return err;
}

// A first job that builds its kernels shows that it does; --optimize shows a bar.
TEST_F(EndToEnd, ProgressShowsOnATerminal) {
    const fs::path input = Write("in.y4m", Clip(1));
    const std::string coldCaches =
        "POCL_CACHE_DIR='" + (dir / "pocl").string() + "' QOR_PROGRAM_CACHE_DIR='" + (dir / "cold").string() + "'";
    const std::string start = OnATerminal({input.string(), "-"}, coldCaches);
    EXPECT_NE(start.find("pixmill-run: starting, building kernels (first run only)"), std::string::npos) << start;
    const std::string optimize =
        OnATerminal({"--optimize"}, "QOR_PROGRAM_CACHE_DIR='" + (dir / "programs").string() + "'");
    EXPECT_NE(optimize.find("pixmill-run: building kernels [" + std::string(40, '#') + "] 100%"), std::string::npos)
        << optimize;
    EXPECT_NE(optimize.find("pixmill-run: kernels built in"), std::string::npos) << optimize;
}

TEST_F(EndToEnd, VerboseShowsTracesButNotTheStagesNotBuiltYet) {
    const fs::path input = Write("in.y4m", Clip(1, "It"));
    const ToolRun job = Tool({"--verbose", input.string(), (dir / "out.y4m").string()});
    ASSERT_EQ(job.exitCode, 0) << job.err;
    EXPECT_EQ(job.err, "");
    // The cadence detector's warm-up is no failure.
    const ToolRun pullDown = Tool({"--verbose", "--set", "PulldownDetectionEnable=true",
                                   Write("three.y4m", Clip(3, "It")).string(), (dir / "out.y4m").string()});
    ASSERT_EQ(pullDown.exitCode, 0) << pullDown.err;
    EXPECT_EQ(pullDown.err, "");
    const ToolRun noDevice =
        Tool({"--verbose", input.string(), (dir / "out.y4m").string()}, {}, "OCL_ICD_VENDORS='" + dir.string() + "' ");
    EXPECT_NE(noDevice.exitCode, 0);
    EXPECT_NE(noDevice.err.find("[0] QORDeviceCompute: No OpenCL device\n"), std::string::npos) << noDevice.err;
    EXPECT_EQ(noDevice.err.find("CreateFeature"), std::string::npos) << noDevice.err;
}

TEST_F(EndToEnd, ScaleTypeNamesInAnyCaseAndItsLabelChooseTheSameFilter) {
    const fs::path input = Write("in.y4m", DistinctClip(2));
    const auto scaled = [&](const std::string& scaleType) {
        const ToolRun run = Tool({"--set", scaleType, "--set", "outputwidth=1000", input.string(), "-"});
        EXPECT_EQ(run.exitCode, 0) << scaleType << ": " << run.err;
        return run.out;
    };
    const std::string bicubic = scaled("ScaleType=1");
    EXPECT_FALSE(bicubic.empty());
    EXPECT_TRUE(scaled("scaletype=BICUBIC") == bicubic);
    EXPECT_TRUE(scaled("ScaleType=bicubic Spline") == bicubic);
    EXPECT_FALSE(scaled("ScaleType=bilinear") == bicubic);
}

struct NameCase {
    const char* name;
    std::vector<std::string> args;  // before INPUT OUTPUT
    const char* output;             // a name in the test's folder, or a path
    const char* kind;               // "y4m", "bgra" or "" for a device
};

class OutputName : public EndToEnd, public testing::WithParamInterface<NameCase> {};

TEST_P(OutputName, IsWrittenAsItsNameOrFormatSays) {
    const NameCase& c = GetParam();
    const fs::path input = Write("in.y4m", Clip(2));
    const fs::path output = c.output[0] == '/' ? fs::path(c.output) : dir / c.output;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {input.string(), output.string()});
    const ToolRun run = Tool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string kind = c.kind;
    if (kind.empty()) {
        EXPECT_EQ(OtherEntries({"in.y4m"}), std::vector<std::string>{});
        return;
    }
    EXPECT_EQ(OtherEntries({"in.y4m", c.output}), std::vector<std::string>{});
    const std::string bytes = ReadFile(output);
    if (kind == "bgra")
        EXPECT_EQ(bytes.size(), 2u * kWidth * kHeight * 4);
    else
        EXPECT_EQ(ParseY4m(bytes).frames.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Names, OutputName,
                         testing::Values(NameCase{"UpperCaseY4m", {}, "OUT.Y4M", "y4m"},
                                         NameCase{"UpperCaseBgra", {}, "Out.BGRA", "bgra"},
                                         NameCase{"FormatBgra", {"--format", "bgra"}, "frames.raw", "bgra"},
                                         NameCase{"FormatY4m", {"--format=Y4M"}, "clip", "y4m"},
                                         NameCase{"DevNull", {}, "/dev/null", ""},
                                         NameCase{"DevNullAsBgra", {"--set", "OutputFormat=BGRA"}, "/dev/null", ""}),
                         [](const testing::TestParamInfo<NameCase>& i) { return std::string(i.param.name); });

// A missing folder is found before Init: no kernel is built into the empty cache.
TEST_F(EndToEnd, TheOutputIsCheckedBeforeTheComponentStarts) {
    const fs::path input = Write("in.y4m", Clip(1));
    const fs::path cache = dir / "programs";
    const ToolRun run = Tool({input.string(), (dir / "missing" / "out.y4m").string()}, {},
                             "QOR_PROGRAM_CACHE_DIR='" + cache.string() + "' ");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_EQ(run.err, "pixmill-run: could not create the output " + (dir / "missing" / "out.y4m").string() +
                           ": No such file or directory\n");
    EXPECT_EQ(testing_support::ProgramCacheEntries(cache).size(), 0u);
}

struct CauseCase {
    const char* name;
    std::string input;               // written to in.y4m
    std::vector<std::string> args;   // "{in}" is in.y4m, "{out}" out.y4m in the test's folder
    std::string shell;               // before the command; "{dir}" is the test's folder
    const char* message;             // a part of the one line
};

class Message : public EndToEnd, public testing::WithParamInterface<CauseCase> {};

TEST_P(Message, NamesTheCauseOnOneLine) {
    const CauseCase& c = GetParam();
    Write("in.y4m", c.input);
    Write("file", "");
    std::vector<std::string> args;
    const auto inDir = [this](std::string text) {
        for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir.string());
        return text;
    };
    for (const std::string& a : c.args)
        args.push_back(a == "{in}" ? (dir / "in.y4m").string() : a == "{out}" ? (dir / "out.y4m").string() : inDir(a));
    const std::string shell = inDir(c.shell);
    const ToolRun run = Tool(args, {}, shell);
    EXPECT_NE(run.exitCode, 0);
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    for (char ch : run.err.substr(0, run.err.size() - 1))
        EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << "a raw byte " << static_cast<int>(static_cast<unsigned char>(ch));
    EXPECT_EQ(OtherEntries({"in.y4m", "file"}), std::vector<std::string>{});
}

std::string Oversized() {
    std::string clip = Clip(3);
    clip.insert(ClipHeader().size() + Frame().size() + 100, 17, 'x');
    return clip;
}

std::string SmallClip(int width, int height, const std::string& interlacing) {
    std::string clip = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F25:1 " +
                       interlacing + "\n";
    const std::size_t chroma = static_cast<std::size_t>((width + 1) / 2) * ((height + 1) / 2) * 2;
    return clip + "FRAME\n" + std::string(static_cast<std::size_t>(width) * height + chroma, 'a');
}

// An interlaced clip at the slowest rate a header carries: frame 922's time
// is past the 64-bit 100-ns range.
std::string SlowestClip() {
    std::string clip = "YUV4MPEG2 W8 H4 F1:1000000000 It\n";
    for (int i = 0; i < 923; ++i) clip += "FRAME\n" + std::string(48, 'a');
    return clip;
}

INSTANTIATE_TEST_SUITE_P(
    Causes, Message,
    testing::Values(
        CauseCase{"FrameLargerThanTheHeaderSays", Oversized(), {"{in}", "{out}"}, "", "y4m frame 1: more bytes than 640 x 360 x 1.5"},
        CauseCase{"DirectoryAsInput", Clip(1), {"{dir}", "{out}"}, "", " is a directory"},
        CauseCase{"MissingInput", Clip(1), {"{dir}/none.y4m", "{out}"}, "", "No such file or directory"},
        CauseCase{"PoclCacheInAFile", Clip(1), {"{in}", "{out}"}, "POCL_CACHE_DIR={dir}/file/pocl ",
                  "PoCL's cache folder "},
        CauseCase{"NoOpenCLDevice", Clip(1), {"{in}", "{out}"}, "OCL_ICD_VENDORS={dir}/none ", "No OpenCL device"},
        CauseCase{"DiskFull", Clip(2), {"{in}", "/dev/full"}, "", "could not write the output /dev/full: No space left on device"},
        CauseCase{"InterlacedTooShort", SmallClip(64, 2, "It"), {"{in}", "{out}"}, "",
                  "an interlaced picture of 2 rows is too short to split into fields (at least 4)"},
        CauseCase{"TimesPastTheRange", SlowestClip(), {"{in}", "{out}"}, "",
                  "the frame rate 1:1000000000 takes frame 922 past the last presentation time"},
        CauseCase{"OnePixelWide", SmallClip(1, 64, "Ip"), {"{in}", "{out}"}, "",
                  "a 1x64 picture is not supported (width and height 2 to 16384)"},
        CauseCase{"ControlBytesInTheHeader", "YUV4MPEG2 W64 H64 F25:1 Z\x1b[2J\x07\n", {"{in}", "{out}"}, "",
                  "unknown field 'Z\\x1b[2J\\x07'"},
        CauseCase{"AmbiguousEnumerationName", Clip(1), {"--set", "DynamicRange=bt709", "{in}", "{out}"}, "",
                  "DynamicRange=bt709: ambiguous, one of 0 Auto Full range(0 - 255),"},
        CauseCase{"NoKindForTheOutputName", Clip(1), {"{in}", "{dir}/out.mp4"}, "", "--format y4m|bgra"}),
    [](const testing::TestParamInfo<CauseCase>& i) { return std::string(i.param.name); });

// pixmill-testclip takes the sizes that pixmill-run takes.
TEST_F(EndToEnd, TheTestClipWriterRefusesWhatTheToolRefuses) {
    const std::string testclip = PIXMILL_TESTCLIP_PATH;
    ASSERT_TRUE(fs::exists(testclip));
    for (const auto& [width, height] : {std::pair{1, 64}, {64, 1}, {16385, 2}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(size);
        const std::string message = "a " + size + " picture is not supported (width and height 2 to 16384)\n";
        const std::string clip = (dir / "clip.y4m").string();
        const std::string command = "'" + testclip + "' " + std::to_string(width) + " " + std::to_string(height) +
                                    " 1 '" + clip + "' 2> '" + (dir / "stderr").string() + "'";
        EXPECT_NE(std::system(command.c_str()), 0);
        EXPECT_EQ(ReadFile(dir / "stderr"), "pixmill-testclip: " + message);
        EXPECT_FALSE(fs::exists(clip));
        const ToolRun run = Tool({"-", "-"}, Write("in.y4m", "YUV4MPEG2 W" + std::to_string(width) + " H" +
                                                               std::to_string(height) + " F25:1\n"));
        EXPECT_EQ(run.err, "pixmill-run: " + message);
    }
    const ToolRun smallest = Tool({"-", "-"}, Write("in.y4m", "YUV4MPEG2 W2 H2 F25:1\nFRAME\nabcdef"));
    EXPECT_EQ(smallest.exitCode, 0) << smallest.err;
}

// The input's chroma siting, pixel aspect and colour range come back; the
// aspect follows a scaled picture.
TEST_F(EndToEnd, TheOutputHeaderKeepsTheStreamMetadata) {
    const fs::path input = Write("in.y4m", ClipHeader("C420mpeg2 A10:11 XCOLORRANGE=FULL") + Frame());
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "YUV4MPEG2 W640 H360 F25:1 Ip A10:11 C420mpeg2 XCOLORRANGE=FULL\n"},
        {{"--set", "OutputWidth=1280"}, "YUV4MPEG2 W1280 H360 F25:1 Ip A5:11 C420mpeg2 XCOLORRANGE=FULL\n"},
    };
    for (const auto& [sets, header] : cases) {
        std::vector<std::string> args = sets;
        args.insert(args.end(), {input.string(), "-"});
        const ToolRun run = Tool(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), header);
    }
}

}  // namespace
