// Reading and writing y4m streams.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <tuple>
#include <vector>

#include "frame_reading.h"
#include "frame_turns.h"
#include "support/scratch_folder.h"
#include "tool_error.h"
#include "y4m_reader.h"
#include "y4m_writer.h"

using namespace pixmill_run;

namespace {

// Checks y4m parsing, writing and reading against bytes and frames that the tests can compute for
// themselves. Pattern makes a frame from a seed, Nv12Buffers lends the memory that a reader fills,
// and Source offers the same bytes either through one reader of a stream or through two readers of
// a file. ReadAll runs whichever path the source calls for and returns the frames in one form, so
// the two paths can be compared with each other and held to the same error messages. Buffers and
// sources must outlive the reading that uses them.
struct HeaderCase {
    const char* line;
    int width, height;
    std::int64_t num, den;
    Y4mInterlace interlace;
};

class Y4mHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(Y4mHeader, Parses) {
    const HeaderCase& c = GetParam();
    const Y4mFormat f = ParseY4mHeader(c.line);
    EXPECT_EQ(f.width, c.width);
    EXPECT_EQ(f.height, c.height);
    EXPECT_EQ(f.rateNum, c.num);
    EXPECT_EQ(f.rateDen, c.den);
    EXPECT_EQ(f.interlace, c.interlace);
}

// Fields may come in any order, as in the third case, and interlacing that is absent or given as
// I? counts as progressive.
INSTANTIATE_TEST_SUITE_P(
    Good, Y4mHeader,
    testing::Values(HeaderCase{"YUV4MPEG2 W640 H360 F25:1", 640, 360, 25, 1, Y4mInterlace::Progressive},
                    HeaderCase{"YUV4MPEG2 W1920 H1080 F30000:1001 It A1:1 C420jpeg XYSCSS=420JPEG", 1920, 1080,
                               30000, 1001, Y4mInterlace::TopFirst},
                    HeaderCase{"YUV4MPEG2 C420mpeg2 Ib F24:1 H4 W2", 2, 4, 24, 1, Y4mInterlace::BottomFirst},
                    HeaderCase{"YUV4MPEG2 W3 H5 F50:1 Ip C420paldv", 3, 5, 50, 1, Y4mInterlace::Progressive},
                    HeaderCase{"YUV4MPEG2 W16 H16 F60:1 I? C420", 16, 16, 60, 1, Y4mInterlace::Progressive}));

TEST(Y4mHeaderErrors, EachBrokenHeaderNamesItsFault) {
    // Each message is searched for inside the error text, so some cases give only a part of it. A
    // quoted field is cut after 40 characters, here Z and 39 of the 100 z, and control bytes
    // appear as \x01, \x1b and \x7f. Four rows are enough for an interlaced picture, as the third
    // good header shows; 2 and 3 are refused.
    const std::pair<std::string, std::string> cases[] = {
        {"", "no YUV4MPEG2 header"},
        {"YUV4MPEG W640 H360 F25:1", "no YUV4MPEG2 header"},
        {"YUV4MPEG2 H360 F25:1", "no width or height"},
        {"YUV4MPEG2 W640 F25:1", "no width or height"},
        {"YUV4MPEG2 W640 H360", "no frame rate"},
        {"YUV4MPEG2 W0 H360 F25:1", "invalid width '0'"},
        {"YUV4MPEG2 W-4 H360 F25:1", "invalid width '-4'"},
        {"YUV4MPEG2 W640 H99999 F25:1", "a 640x99999 picture is not supported (width and height 2 to 16384)"},
        {"YUV4MPEG2 W640 H36x F25:1", "invalid height '36x'"},
        {"YUV4MPEG2 W640 H360 F25", "invalid frame rate '25'"},
        {"YUV4MPEG2 W640 H360 F25:0", "invalid frame rate '25:0'"},
        {"YUV4MPEG2 W640 H360 F:1", "invalid frame rate ':1'"},
        {"YUV4MPEG2 W640 H360 F25:1 C444", "'C444' is not supported"},
        {"YUV4MPEG2 W640 H360 F25:1 C420p10", "'C420p10' is not supported"},
        {"YUV4MPEG2 W640 H360 F25:1 Cmono", "'Cmono' is not supported"},
        {"YUV4MPEG2 W640 H360 F25:1 Im", "'Im' is not supported"},
        {"YUV4MPEG2 W640 H360 F25:1 Z7", "unknown field 'Z7'"},
        {"YUV4MPEG2 W640 H360 F25:1 Z\x01\x1b[31m\x7f", "unknown field 'Z\\x01\\x1b[31m\\x7f'"},
        {"YUV4MPEG2 W640 H360 F25:1 Z" + std::string(100, 'z'), "unknown field 'Z" + std::string(39, 'z') + "...'"},
        {"YUV4MPEG2 W1 H360 F25:1", "a 1x360 picture is not supported (width and height 2 to 16384)"},
        {"YUV4MPEG2 W640 H1 F25:1", "a 640x1 picture is not supported"},
        {"YUV4MPEG2 W640 H3 F25:1 It", "an interlaced picture of 3 rows is too short to split into fields"},
        {"YUV4MPEG2 W640 H2 F25:1 Ib", "an interlaced picture of 2 rows is too short"},
        {"YUV4MPEG2 W640 H360 F25:1 A1", "invalid pixel aspect '1'"},
        {"YUV4MPEG2 W640 H360 F25:1 A0:1", "invalid pixel aspect '0:1'"},
        {"YUV4MPEG2 W640 H360 F25:1 XCOLORRANGE=MAYBE", "'XCOLORRANGE=MAYBE' is not supported"},
    };
    for (const auto& [line, message] : cases) {
        try {
            ParseY4mHeader(line);
            ADD_FAILURE() << line;
        } catch (const ToolError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << line << ": " << e.what();
        }
    }
}

TEST(Y4mHeaderMetadata, ChromaSitingPixelAspectAndColourRangeComeBack) {
    // Fields come back in a fixed order whatever the input order: aspect, chroma, then colour
    // range. An input marked It is written as Ip, XYSCSS and an aspect of 0:0 are dropped, and a
    // missing chroma field becomes C420jpeg while a bare C420 stays.
    const std::pair<const char*, const char*> cases[] = {
        {"YUV4MPEG2 W64 H36 F25:1", "YUV4MPEG2 W64 H36 F25:1 Ip C420jpeg\n"},
        {"YUV4MPEG2 W64 H36 F25:1 It C420mpeg2 A10:11 XCOLORRANGE=FULL",
         "YUV4MPEG2 W64 H36 F25:1 Ip A10:11 C420mpeg2 XCOLORRANGE=FULL\n"},
        {"YUV4MPEG2 W64 H36 F25:1 XYSCSS=420PALDV C420paldv A0:0 XCOLORRANGE=LIMITED",
         "YUV4MPEG2 W64 H36 F25:1 Ip C420paldv XCOLORRANGE=LIMITED\n"},
        {"YUV4MPEG2 W64 H36 F25:1 C420 A1:1", "YUV4MPEG2 W64 H36 F25:1 Ip A1:1 C420\n"},
    };
    for (const auto& [line, header] : cases) EXPECT_EQ(FormatY4mHeader(ParseY4mHeader(line)), header) << line;
}

Yuv420Frame Pattern(const Y4mFormat& f, int seed) {
    Yuv420Frame frame(f);
    // Bytes wrap past 255. U and V step differently, so exchanged planes show: seed 2 gives U 6,
    // 7, 8 and V 14, 16, 18.
    for (std::size_t i = 0; i < frame.y.size(); ++i) frame.y[i] = static_cast<std::uint8_t>(seed + i);
    for (std::size_t i = 0; i < frame.u.size(); ++i) {
        frame.u[i] = static_cast<std::uint8_t>(seed * 3 + i);
        frame.v[i] = static_cast<std::uint8_t>(seed * 7 + 2 * i);
    }
    return frame;
}

// NV12 planes as a surface of that size has them (chroma of an odd last
// column or row dropped), with padded rows.
struct Nv12Buffers {
    // For 5x3 with padding 3, luma takes (5 + 3) * 3 = 24 bytes and chroma (4 + 3) * 1 = 7. The
    // vectors start zeroed, padding included.
    Nv12Buffers(int width, int height, int padding)
        : yBytes(static_cast<std::size_t>(width + padding) * height),
          uvBytes(static_cast<std::size_t>(width / 2 * 2 + padding) * (height / 2)),
          y{yBytes.data(), width, height, width + padding},
          uv{uvBytes.data(), width / 2 * 2, height / 2, width / 2 * 2 + padding} {}
    // Declared before y and uv, which take pointers into them while being initialised. A copy of
    // the struct would still point into the original, so lent buffers are held by pointer.
    std::vector<std::uint8_t> yBytes, uvBytes;
    PlaneBytes y, uv;
};

// A file of the given bytes, removed with it.
class TempFile {
public:
    // The process id keeps names apart between test processes running at once, and the counter
    // within one.
    explicit TempFile(const std::string& bytes)
        : m_path(std::filesystem::temp_directory_path() /
                 ("pixmill-y4m-" + std::to_string(getpid()) + "-" + std::to_string(s_count++) + ".y4m")) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before a reader opens it.
        std::ofstream(m_path, std::ios::binary) << bytes;
    }
    ~TempFile() { std::filesystem::remove(m_path); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    std::string Path() const { return m_path.string(); }

private:
    static inline int s_count = 0;
    std::filesystem::path m_path;
};

// The stream's bytes read as the tool reads them: through one reader of a
// stream, or through readers of a regular file taking turns.
struct Source {
    // Both the text and the file are made in either case; inTurns decides only which of them gets
    // readers. A reader parses the header when it is built, so a broken header throws here and not
    // in ReadAll.
    Source(const std::string& bytes, bool inTurns) : text(bytes), file(bytes) {
        if (!inTurns) {
            readers.push_back(std::make_unique<Y4mReader>(text));
            return;
        }
        for (int i = 0; i < 2; ++i) {
            files.push_back(std::make_unique<std::ifstream>(file.Path(), std::ios::binary));
            readers.push_back(std::make_unique<Y4mReader>(*files.back()));
        }
    }
    std::vector<Y4mReader*> Readers() const {
        std::vector<Y4mReader*> all;
        for (const auto& r : readers) all.push_back(r.get());
        return all;
    }

    // Members are destroyed in reverse order, so the readers go before the streams they read from,
    // and the file streams before the file is removed.
    std::stringstream text;
    TempFile file;
    std::vector<std::unique_ptr<std::ifstream>> files;
    std::vector<std::unique_ptr<Y4mReader>> readers;
};

// A frame's luma and chroma planes as their bytes.
using FrameBytes = std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>>;

// Every frame of the source as the tool takes them: from a reading thread,
// or driven in turns by readers of a file; a reading error is rethrown after
// the frames before it.
std::vector<FrameBytes> ReadAll(const Source& source, int width, int height, int padding) {
    std::vector<std::unique_ptr<Nv12Buffers>> buffers;  // outlives the reading threads
    // Each call makes a new buffer, and the slot's index finds it again. The buffers sit behind
    // pointers because the vector moves its elements when it grows, while a reader may still be
    // filling one.
    const auto lend = [&] {
        buffers.push_back(std::make_unique<Nv12Buffers>(width, height, padding));
        return InputSlot{buffers.size() - 1, buffers.back()->y, buffers.back()->uv};
    };
    std::vector<FrameBytes> frames;
    const auto keep = [&](const InputSlot& slot) {
        // Copies whole buffers, padding included, so a write past a row's end by only one of the
        // paths makes the results differ.
        frames.emplace_back(buffers[slot.index]->yBytes, buffers[slot.index]->uvBytes);
    };
    const std::vector<Y4mReader*> readers = source.Readers();
    if (readers.size() > 1) {
        DriveInTurns(readers, lend, keep);
        return frames;
    }
    FrameReading reading(*readers.front());
    // Up to four empty buffers wait for the reading thread; each frame taken is replaced by a new
    // one, and the loop ends when Take reports the end of the stream.
    for (int i = 0; i < 4; ++i) reading.Give(lend());
    for (InputSlot slot; reading.Take(&slot);) {
        keep(slot);
        reading.Give(lend());
    }
    return frames;
}

Y4mFormat Size(int width, int height) {
    Y4mFormat format;
    format.width = width;
    format.height = height;
    format.rateNum = 30000;
    format.rateDen = 1001;
    return format;
}

TEST(Y4mStream, PlanarFramesGoThroughNV12PlanesAndBack) {
    // Even and odd sizes, with and without padded rows. At 5x3 each chroma plane of the stream has
    // 3x2 samples, but the NV12 plane holds only 2x1 pairs, so the chroma loops below run over the
    // plane's size and index the expected frame by cw.
    for (const auto& [w, h, padding] : {std::tuple{6, 4, 0}, {6, 4, 10}, {5, 3, 3}, {7, 5, 0}, {70, 6, 5}, {99, 5, 0}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(padding));
        const Y4mFormat format = Size(w, h);
        std::stringstream stream;
        {
            Y4mWriter writer(stream, format);
            for (int i = 0; i < 3; ++i) writer.Write(Pattern(format, i));
        }
        const std::string header =
            "YUV4MPEG2 W" + std::to_string(w) + " H" + std::to_string(h) + " F30000:1001 Ip C420jpeg\n";
        EXPECT_EQ(stream.str().substr(0, header.size()), header);
        Y4mReader reader(stream);
        EXPECT_EQ(reader.Format().width, w);
        EXPECT_EQ(reader.Format().rateDen, 1001);
        Nv12Buffers planes(w, h, padding);
        std::stringstream back;
        Y4mWriter writer(back, format);
        const int cw = format.ChromaWidth();
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(reader.ReadNV12(planes.y, planes.uv));
            const Yuv420Frame expected = Pattern(format, i);
            for (int y = 0; y < h; ++y)
                ASSERT_EQ(std::vector<std::uint8_t>(planes.y.Row(y), planes.y.Row(y) + w),
                          std::vector<std::uint8_t>(expected.y.begin() + y * w, expected.y.begin() + (y + 1) * w));
            for (int y = 0; y < planes.uv.rows; ++y)
                for (int x = 0; x < planes.uv.rowBytes / 2; ++x) {
                    ASSERT_EQ(planes.uv.Row(y)[2 * x], expected.u[y * cw + x]) << x << "," << y;
                    ASSERT_EQ(planes.uv.Row(y)[2 * x + 1], expected.v[y * cw + x]) << x << "," << y;
                }
            writer.WriteNV12(planes.y, planes.uv);
        }
        EXPECT_FALSE(reader.ReadNV12(planes.y, planes.uv));
        // An odd size's last chroma column and row repeat the ones before them.
        std::stringstream want;
        {
            Y4mWriter wantWriter(want, format);
            for (int i = 0; i < 3; ++i) {
                Yuv420Frame frame = Pattern(format, i);
                for (int y = 0; y < format.ChromaHeight(); ++y)
                    for (int x = 0; x < cw; ++x) {
                        // Clamps to the last column and row that NV12 keeps. At 5x3, x = 2 and y =
                        // 1 read index min(1, 0) * 3 + min(2, 1) = 1. The samples read are never
                        // changed, since their own index clamps to itself, so the frame can be
                        // altered in place.
                        const int from = std::min(y, h / 2 - 1) * cw + std::min(x, w / 2 - 1);
                        frame.u[y * cw + x] = frame.u[from];
                        frame.v[y * cw + x] = frame.v[from];
                    }
                wantWriter.Write(frame);
            }
        }
        EXPECT_EQ(back.str(), want.str());
    }
}

TEST(Y4mStream, ReadersOfAFileTakingTurnsGiveTheStreamsFramesInOrder) {
    for (const auto& [w, h, padding, frameHeader, count] :
         {std::tuple{6, 4, 0, "FRAME", 4}, {5, 3, 3, "FRAME Ixyz", 5}, {99, 5, 0, "FRAME", 1},
          {70, 6, 5, "FRAME XA=1 XB=2", 9}, {8, 2, 1, "FRAME", 0}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(padding) + " " + frameHeader);
        const Y4mFormat format = Size(w, h);
        std::stringstream written;
        // Building the writer already puts out the header, which is all that the case of no frames
        // holds. The frames are appended by hand because Write takes no text for the frame header.
        Y4mWriter writer(written, format);
        std::string bytes = written.str();
        for (int i = 0; i < count; ++i) {
            const Yuv420Frame frame = Pattern(format, i);
            bytes += std::string(frameHeader) + "\n";
            for (const auto* plane : {&frame.y, &frame.u, &frame.v}) bytes.append(plane->begin(), plane->end());
        }
        Source stream(bytes, false), file(bytes, true);
        // ReadAll picks the path by the number of readers, so with one the test would compare a
        // path with itself.
        ASSERT_EQ(file.Readers().size(), 2u);
        const auto want = ReadAll(stream, w, h, padding);
        // Without the count, two results that both lack a frame would pass as equal.
        EXPECT_EQ(want.size(), static_cast<std::size_t>(count));
        EXPECT_EQ(ReadAll(file, w, h, padding), want);
    }
}

TEST(Y4mStream, OnlyARegularFileIsReadInTurns) {
    EXPECT_FALSE(ReadableInTurns("/dev/null"));
    EXPECT_FALSE(ReadableInTurns(std::filesystem::temp_directory_path().string()));
    EXPECT_FALSE(ReadableInTurns("/nonexistent/pixmill.y4m"));
    const TempFile file("YUV4MPEG2 W2 H2 F25:1\n");
    EXPECT_TRUE(ReadableInTurns(file.Path()));
}

// Turns driven in order, by a reader or, while it sleeps with its frame
// read, by the turn before; a failed turn stops them and is rethrown.
TEST(Y4mStream, TurnsDriveEveryFrameInOrderAndAFailedTurnStopsThem) {
    const Y4mFormat format = Size(4, 2);
    std::stringstream written;
    Y4mWriter writer(written, format);
    for (int i = 0; i < 6; ++i) writer.Write(Pattern(format, i));
    // A slow turn lets the next reader finish its frame and sleep.
    for (const auto& [failing, slow] :
         {std::pair{-1, false}, {-1, true}, {0, false}, {1, true}, {4, false}, {4, true}}) {
        // failing is the index of the turn that throws, -1 for none. Each case needs a new source,
        // since reading uses up the streams.
        SCOPED_TRACE(std::to_string(failing) + (slow ? " slow" : ""));
        const Source file(written.str(), true);
        std::vector<std::unique_ptr<Nv12Buffers>> buffers;
        const auto lend = [&] {
            buffers.push_back(std::make_unique<Nv12Buffers>(4, 2, 0));
            return InputSlot{buffers.size() - 1, buffers.back()->y, buffers.back()->uv};
        };
        std::vector<std::uint8_t> firstLumaBytes;
        // Runs on whichever thread drives the turn. firstLumaBytes has no lock, so it relies on
        // one turn ending before the next starts. The byte is recorded before the throw, so a
        // failed turn counts among the recorded ones.
        const auto drive = [&](const InputSlot& slot) {
            if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            firstLumaBytes.push_back(slot.y.bytes[0]);
            if (static_cast<int>(firstLumaBytes.size()) == failing + 1) throw ToolError("refused");
        };
        if (failing < 0)
            DriveInTurns(file.Readers(), lend, drive);
        else
            EXPECT_THROW(DriveInTurns(file.Readers(), lend, drive), ToolError);
        std::vector<std::uint8_t> want;
        // Frame i starts with luma i. With failing = 4 the list is 0 to 4: the failed turn itself
        // is in it, and nothing after it.
        for (int i = 0; i < (failing < 0 ? 6 : failing + 1); ++i) want.push_back(Pattern(format, i).y[0]);
        EXPECT_EQ(firstLumaBytes, want);
    }
}

// A named pipe that the tool's stream holds open, its writer gone.
class DrainedPipe {
public:
    DrainedPipe() : m_path(m_folder.Path() / "drained.fifo") {
        if (mkfifo(m_path.c_str(), 0600) != 0) return;
        // The reading end comes first: a non-blocking open for writing fails while nobody reads,
        // and a non-blocking open for reading does not wait for a writer.
        m_reader = open(m_path.c_str(), O_RDONLY | O_NONBLOCK);
        const int writer = open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) close(writer);
    }
    ~DrainedPipe() {
        if (m_reader >= 0) close(m_reader);
    }
    DrainedPipe(const DrainedPipe&) = delete;
    DrainedPipe& operator=(const DrainedPipe&) = delete;
    bool Open() const { return m_reader >= 0; }
    std::string Path() const { return m_path.string(); }

private:
    // Declared before m_path, which is built from it, and destroyed after the destructor body has
    // closed the pipe.
    testing_support::ScratchFolder m_folder{"pixmill-y4m"};
    std::filesystem::path m_path;
    int m_reader = -1;
};

TEST(Y4mStream, ANamedPipeWithoutAWriterIsNotWaitedFor) {
    const DrainedPipe pipe;
    ASSERT_TRUE(pipe.Open());
    // An ordinary open of this pipe for reading would wait for a writer, and the test would hang
    // instead of failing.
    EXPECT_FALSE(ReadableInTurns(pipe.Path()));
}

TEST(Y4mStream, FrameParametersAreSkipped) {
    std::stringstream in("YUV4MPEG2 W2 H2 F25:1\nFRAME Ixyz\nabcdef");
    Y4mReader reader(in);
    Nv12Buffers planes(2, 2, 0);
    ASSERT_TRUE(reader.ReadNV12(planes.y, planes.uv));
    // Four luma bytes abcd come first, then one U and one V, which end up side by side.
    EXPECT_EQ(std::string(planes.uvBytes.begin(), planes.uvBytes.end()), "ef");
}

TEST(Y4mStream, PlanesThatDoNotFitTheStreamAreRefused) {
    std::stringstream in("YUV4MPEG2 W4 H2 F25:1\nFRAME\nabcdefghijkl");
    Y4mReader reader(in);
    Nv12Buffers small(2, 2, 0);
    EXPECT_THROW(reader.ReadNV12(small.y, small.uv), ToolError);
}

TEST(Y4mStream, BrokenFramesAreErrorsNamingTheFrame) {
    // A 2x2 frame is 4 + 1 + 1 = 6 bytes. Surplus bytes are blamed on the frame before them, not
    // on the header of the next: the g after abcdef belongs to frame 0, and the 5000 of the last
    // case, with no line break, to frame 1.
    const std::pair<std::string, const char*> cases[] = {
        {"YUV4MPEG2 W2 H2 F25:1\nFRAME\nabcdefFRAME\nabc", "frame 1 is truncated"},
        {"YUV4MPEG2 W2 H2 F25:1\nFRAME\nabcde", "frame 0 is truncated"},
        {"YUV4MPEG2 W2 H2 F25:1\nFRAME", "frame 0 has a broken frame header"},
        {"YUV4MPEG2 W2 H2 F25:1\nFRAMES\nabcdef", "frame 0 has a broken frame header"},
        {"YUV4MPEG2 W2 H2 F25:1\nFRAME\nabcdefgFRAME\nabcdef", "frame 0: more bytes than 2 x 2 x 1.5"},
        {"YUV4MPEG2 W2 H2 F25:1\nFRAME\nabcdefFRAME\nabcdef" + std::string(5000, 'g'),
         "frame 1: more bytes than 2 x 2 x 1.5"},
    };
    for (const bool inTurns : {false, true})
        for (const auto& [text, message] : cases) {
            SCOPED_TRACE(inTurns ? "readers in turns" : "stream");
            const Source source(text, inTurns);
            try {
                ReadAll(source, 2, 2, 0);
                ADD_FAILURE() << text;
            } catch (const ToolError& e) {
                EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
            }
        }
    std::stringstream noLineBreak("YUV4MPEG2 W2 H2 F25:1");
    // Braces, because Y4mReader(noLineBreak); as a statement would declare a variable of that
    // name.
    EXPECT_THROW(Y4mReader{noLineBreak}, ToolError);
    // The error must name the length and not an unknown field, so the limit has to apply before
    // the line is parsed.
    std::stringstream endless("YUV4MPEG2 W2 H2 F25:1 " + std::string(10000, 'X'));
    try {
        Y4mReader{endless};
        ADD_FAILURE();
    } catch (const ToolError& e) {
        EXPECT_STREQ(e.what(), "y4m header line is too long");
    }
}

}  // namespace
