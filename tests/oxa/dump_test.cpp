// Kernel-argument dumps and their JSON writer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "oxa/dump/json_writer.h"
#include "oxa/kernel_registry.h"
#include "support/fake_device_fixture.h"
#include "support/trace_capture.h"

using namespace oxa;
using testing_support::FakeDeviceTest;
using testing_support::MemoryOf;

namespace fs = std::filesystem;

namespace {

// Checks the text files that record a kernel's arguments, and the JSON writer behind them. The
// fixture gives the device a dump folder, then builds the kernel, sets its arguments and runs it;
// inputs are captured before the run and outputs after it, and DumpText reads the result back. The
// writer tests drive JsonWriter directly on a temporary file. The expected text below is compared
// byte for byte, so indentation, commas and key order all count.
const char kExample[] =
    "{\n"
    "    \"Inputs\":[\n"
    "        {\n"
    "            \"Type\":\"Buffer\",\n"
    "            \"Width\":4,\n"
    "            \"Height\":2,\n"
    "            \"Pixel size\":1,\n"
    "            \"Pitch\":8,\n"
    "            \"Data\":[\n"
    "                \"EBESEyAhIiMA\"\n"
    "            ]\n"
    "        },\n"
    "        {\n"
    "            \"Type\":\"Buffer\",\n"
    "            \"Size\":3,\n"
    "            \"Data\":[\n"
    "                \"0A0B0C\"\n"
    "            ]\n"
    "        },\n"
    "        {\n"
    "            \"Type\":\"INT32\",\n"
    "            \"Value\":5\n"
    "        },\n"
    "        {\n"
    "            \"Type\":\"FLOAT\",\n"
    "            \"Value\":0.5\n"
    "        }\n"
    "    ],\n"
    "    \"Outputs\":[\n"
    "        {\n"
    "            \"Type\":\"Buffer\",\n"
    "            \"Size\":3,\n"
    "            \"Data\":[\n"
    "                \"010203\"\n"
    "            ]\n"
    "        }\n"
    "    ]\n"
    "}";

// Binary mode keeps the line ends as written. A missing file gives an empty string rather than an
// error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Takes a plain function pointer, so just lambdas without captures fit.
std::string WriteWith(void (*write)(JsonWriter&)) {
    // The process id keeps test processes that run at the same time from sharing a file.
    const fs::path path = fs::temp_directory_path() / ("json_writer_" + std::to_string(::getpid()) + ".txt");
    {
        // The inner scope destroys the writer, and so finishes the file, before it is read.
        JsonWriter writer(path.string().c_str());
        write(writer);
    }
    std::string text = ReadFile(path);
    fs::remove(path);
    return text;
}

const char kSource[] = "__kernel void k() {}";
// The kernel body is empty; what a run does to memory is set through onExecute on the fake kernel.
OxaKernelDesc dumpKernel{L"DumpKernel", "k", kSource, sizeof(kSource) - 1, ""};

class DumpTest : public FakeDeviceTest {
protected:
    // Leftovers of an earlier process with the same id are removed first. The base SetUp must come
    // before the last two lines, which use the context and compute device that it prepares.
    void SetUp() override {
        folder = fs::temp_directory_path() / ("oxa_dumps_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        id = OxaKernelIdOf(dumpKernel);
        FakeDeviceTest::SetUp();
        // With rows aligned to 8 bytes, an image 4 pixels wide has 4 bytes of padding per row, so
        // a dump that failed to skip padding would show.
        context->pitchAlignment = 8;
        Compute().idNames[GetQORKernelId(id)] = L"DumpKernel";
    }
    // The device goes down first, while the folder still exists, and the files are removed after
    // that.
    void TearDown() override {
        FakeDeviceTest::TearDown();
        fs::remove_all(folder);
    }
    // Builds the kernel with dumps written to the folder.
    OxaKernel* DumpedKernel() {
        // The folder is set before the kernel is requested, because a kernel requested without one
        // writes no dump.
        device->SetDumpFolder(folder.wstring().c_str());
        return device->GetKernel(id);
    }
    OxaInterfacePtr<OxaBuffer> Buffer(qor::qor_size size) {
        OxaInterfacePtr<OxaBuffer> b;
        EXPECT_EQ(device->AllocBuffer(OxaMemoryFlags::ReadWrite, size, &b), OxaResult::Ok);
        return b;
    }
    static std::vector<std::uint8_t>& Bytes(OxaBuffer* b) {
        return MemoryOf(static_cast<OxaBufferImpl*>(b)->GetNative()->pData->GetNative()).bytes;
    }
    OxaResult Run(OxaKernel* kernel) {
        const qor::qor_size global[1] = {1};
        return kernel->Execute(1, nullptr, global, nullptr);
    }
    // The file name is the id name registered in SetUp plus a fixed ending.
    std::string DumpText() { return ReadFile(folder / "DumpKernel.json.txt"); }

    fs::path folder;
    oxa_uint64 id = 0;
};

TEST_F(DumpTest, FirstExecutionIsWrittenAsInTheExample) {
    OxaKernel* kernel = DumpedKernel();
    ASSERT_NE(kernel, nullptr);
    OxaInterfacePtr<OxaImage> image;
    ASSERT_EQ(device->AllocImage(OxaChannelOrder::R, OxaChannelType::UnsignedInt8, OxaTilingMode::Linear,
                                 OxaMemoryFlags::ReadWrite, 4, 2, &image),
              OxaResult::Ok);
    ASSERT_EQ(image->GetPitch(), 8);
    // Four pixels and four padding bytes for each of the two rows; the dump holds just the pixels,
    // though it reports the pitch of 8.
    const std::uint8_t pixels[16] = {0x10, 0x11, 0x12, 0x13, 0, 0, 0, 0, 0x20, 0x21, 0x22, 0x23, 0, 0, 0, 0};
    ASSERT_EQ(image->CopyFromHost(OxaSync::Blocking, pixels, sizeof(pixels), 8), OxaResult::Ok);
    OxaInterfacePtr<OxaBuffer> buffer = Buffer(3);
    Bytes(buffer) = {0x0A, 0x0B, 0x0C};
    // The run overwrites the buffer, so the dump can show both states: 0A0B0C under Inputs and
    // 010203 under Outputs.
    Compute().Kernel(GetQORKernelId(id))->onExecute = [&] { Bytes(buffer) = {1, 2, 3}; };
    // From the second run on, the buffer starts as 1, 2, 3. A second dump would therefore change
    // the Inputs part, and the equal text proves that the first one is kept and is complete before
    // Terminate.
    for (int run = 0; run < 3; ++run) {
        kernel->SetArgImage(0, image, OxaInOut::In);
        // An InOut argument is listed in both parts, while the In image and the scalars appear
        // under Inputs alone.
        kernel->SetArgBuffer(1, buffer, OxaInOut::InOut);
        kernel->SetArgInt(2, 5);
        kernel->SetArgFloat(3, 0.5f);
        ASSERT_EQ(Run(kernel), OxaResult::Ok);
        EXPECT_EQ(DumpText(), kExample) << "after run " << run;
    }
    device->Terminate();
    EXPECT_EQ(DumpText(), kExample);
}

TEST_F(DumpTest, ExecutionWithoutOutputsAndLongBuffers) {
    OxaKernel* kernel = DumpedKernel();
    OxaInterfacePtr<OxaBuffer> buffer = Buffer(600);
    kernel->SetArgBuffer(0, buffer, OxaInOut::In);
    Run(kernel);
    const std::string text = DumpText();
    EXPECT_NE(text.find("\"Outputs\":[\n    ]\n}"), std::string::npos) << text;
    // Buffer data is split into strings of 1024 hex digits, 512 bytes each. The 600 bytes give
    // 1200 digits, so 176 remain for the second string, which has no comma after it.
    const std::string first = "\"" + std::string(1024, '0') + "\",\n";
    const std::string second = "\"" + std::string(176, '0') + "\"\n";
    EXPECT_NE(text.find("                " + first + "                " + second), std::string::npos) << text;
}

// The dumper has to lock a buffer to read it, and a second lock is refused. It must then skip the
// argument and must not unlock what the caller holds.
TEST_F(DumpTest, ArgumentLockedElsewhereIsLeftOutAndStaysLocked) {
    OxaKernel* kernel = DumpedKernel();
    OxaInterfacePtr<OxaBuffer> buffer = Buffer(2);
    void* mine = nullptr;
    ASSERT_EQ(buffer->Lock(OxaLock::ReadWrite, &mine), OxaResult::Ok);
    static_cast<std::uint8_t*>(mine)[0] = 0x7F;
    kernel->SetArgBuffer(0, buffer, OxaInOut::InOut);
    kernel->SetArgInt(1, -3);
    Run(kernel);
    // Ok here shows that the caller's lock outlived the run, and the 0x7F below shows that its
    // write back still took place.
    EXPECT_EQ(buffer->Unlock(), OxaResult::Ok);
    EXPECT_EQ(Bytes(buffer)[0], 0x7F);
    const std::string text = DumpText();
    EXPECT_EQ(text.find("\"Buffer\""), std::string::npos) << text;
    // The argument after the skipped one is still written.
    EXPECT_NE(text.find("\"Value\":-3"), std::string::npos) << text;
}

TEST_F(DumpTest, NoFolderNoDumperAndNamesMustStayInTheFolder) {
    OxaKernel* kernel = device->GetKernel(id);
    kernel->SetArgInt(0, 1);
    Run(kernel);
    device->Terminate();
    EXPECT_TRUE(fs::is_empty(folder));

    ASSERT_EQ(device->Init(qor::QOR_MEMORY_OPENCL, nullptr, nullptr), OxaResult::Ok);
    // The name is changed before the kernel is built, since it becomes the file name, and this one
    // would lead out of the folder.
    Compute().idNames[GetQORKernelId(id)] = L"../escaped";
    testing_support::TraceCapture traces;
    kernel = DumpedKernel();
    // A refused name costs the dump, not the kernel, which is still built and can run.
    ASSERT_NE(kernel, nullptr);
    EXPECT_TRUE(traces.Has(L"\"(IsPlainFileName(idName)) failed\\n\""));
    Run(kernel);
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_FALSE(fs::exists(folder.parent_path() / "escaped.json.txt"));
}

// Quotes, slashes, backslashes and line breaks get a backslash, while the bytes 0xE9 and 0x01
// vanish from the output.
TEST(JsonWriter, StringsAreEscapedAndHighBytesDropped) {
    const std::string text = WriteWith([](JsonWriter& w) {
        w.BeginObject();
        w.Key("a\tb");
        w.String("x\xE9y\"/\\\n\x01");
        w.EndObject();
        w.Int(3);  // the root value is closed: ignored
    });
    EXPECT_EQ(text, "{\n    \"a\\tb\":\"xy\\\"\\/\\\\\\n\"\n}");
}

TEST(JsonWriter, NestedArraysIndentByLevel) {
    const std::string text = WriteWith([](JsonWriter& w) {
        w.BeginArray();
        w.Int(1);
        w.BeginArray();
        w.Double(0.25);
        w.EndArray();
        w.EndArray();
    });
    EXPECT_EQ(text, "[\n    1,\n    [\n        0.25\n    ]\n]");
}

// Two bytes still give four characters: the missing third byte counts as zero and no equals sign
// is added. The second call takes the first byte of each of three rows that lie two bytes apart,
// so the 0xFF filler is left out.
TEST(JsonWriter, Base64HasNoPaddingAndTakesRowPrefixes) {
    const std::uint8_t two[2] = {0x01, 0x02};
    EXPECT_EQ(JsonWriter::Base64(two, 2, 2, 1), "AQIA");
    const std::uint8_t rows[6] = {'M', 0xFF, 'a', 0xFF, 'n', 0xFF};
    EXPECT_EQ(JsonWriter::Base64(rows, 2, 1, 3), "TWFu");
}

}  // namespace
