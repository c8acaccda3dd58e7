// ./run.sh ARGS: whatever the rebuild and the kernel build print goes to
// standard error, so that standard output carries the tool's stream alone.
// Run on a copy of the script beside a stand-in build that prints on
// standard output, as a real rebuild does.
#include <gtest/gtest.h>

#include <cstdlib>

#include "end_to_end_fixture.h"

namespace {

using namespace end_to_end;

void WriteScript(const fs::path& path, const std::string& body) {
    std::ofstream(path) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all);
}

// Whether the kernel build succeeds or fails (a cache folder that cannot be
// written), the job runs and its stream is all that standard output holds.
TEST_F(EndToEnd, RunScriptKeepsTheBuildOffStandardOutput) {
    fs::create_directories(dir / "stubs");
    fs::create_directories(dir / "build/bin");
    fs::create_directories(dir / "build/lib");
    fs::copy_file(fs::path(PIXMILL_SOURCE_DIR) / "run.sh", dir / "run.sh");
    Write("build/CMakeCache.txt", "");
    WriteScript(dir / "stubs/cmake",
                "echo '[ 50%] Building CXX object component/CMakeFiles/pixmill.dir/x.cpp.o'\n"
                "echo '[100%] Linking CXX shared library ../lib/libpixmill.so'\n");
    for (const char* optimized : {"0", "1"}) {
        SCOPED_TRACE(std::string("--optimize exits with ") + optimized);
        // Libraries newer than the stamp of an earlier kernel build: run.sh builds the kernels.
        fs::remove(dir / "build/.kernels-optimized");
        Write("build/lib/libpixmill.so", "");
        Write("build/lib/libqorhost.so", "");
        WriteScript(dir / "build/bin/pixmill-run",
                    std::string("if [ \"$1\" = --optimize ]; then echo 'kernels built'; exit ") + optimized +
                        "; fi\nprintf 'YUV4MPEG2 W2 H2 F25:1 Ip C420jpeg\\nFRAME\\n123456'\n");
        const std::string command = "cd '" + dir.string() + "' && PATH='" + (dir / "stubs").string() +
                                    "':\"$PATH\" ./run.sh in.y4m - > out 2> err";
        ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(dir / "err");
        EXPECT_EQ(ReadFile(dir / "out"), "YUV4MPEG2 W2 H2 F25:1 Ip C420jpeg\nFRAME\n123456");
        const std::string err = ReadFile(dir / "err");
        EXPECT_NE(err.find("Building CXX object"), std::string::npos) << err;
        EXPECT_NE(err.find("kernels built"), std::string::npos) << err;
    }
}

}  // namespace
