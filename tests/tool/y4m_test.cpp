// Reading and writing y4m streams.
#include <gtest/gtest.h>

#include <sstream>

#include "tool_error.h"
#include "y4m_reader.h"
#include "y4m_writer.h"

using namespace pixmill_run;

namespace {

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

INSTANTIATE_TEST_SUITE_P(
    Good, Y4mHeader,
    testing::Values(HeaderCase{"YUV4MPEG2 W640 H360 F25:1", 640, 360, 25, 1, Y4mInterlace::Progressive},
                    HeaderCase{"YUV4MPEG2 W1920 H1080 F30000:1001 It A1:1 C420jpeg XYSCSS=420JPEG", 1920, 1080,
                               30000, 1001, Y4mInterlace::TopFirst},
                    HeaderCase{"YUV4MPEG2 C420mpeg2 Ib F24:1 H2 W2", 2, 2, 24, 1, Y4mInterlace::BottomFirst},
                    HeaderCase{"YUV4MPEG2 W3 H5 F50:1 Ip C420paldv", 3, 5, 50, 1, Y4mInterlace::Progressive},
                    HeaderCase{"YUV4MPEG2 W16 H16 F60:1 I? C420", 16, 16, 60, 1, Y4mInterlace::Progressive}));

TEST(Y4mHeaderErrors, EachBrokenHeaderNamesItsFault) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "no YUV4MPEG2 header"},
        {"YUV4MPEG W640 H360 F25:1", "no YUV4MPEG2 header"},
        {"YUV4MPEG2 H360 F25:1", "no width or height"},
        {"YUV4MPEG2 W640 F25:1", "no width or height"},
        {"YUV4MPEG2 W640 H360", "no frame rate"},
        {"YUV4MPEG2 W0 H360 F25:1", "invalid width '0'"},
        {"YUV4MPEG2 W-4 H360 F25:1", "invalid width '-4'"},
        {"YUV4MPEG2 W640 H99999 F25:1", "invalid height '99999'"},
        {"YUV4MPEG2 W640 H36x F25:1", "invalid height '36x'"},
        {"YUV4MPEG2 W640 H360 F25", "invalid frame rate '25'"},
        {"YUV4MPEG2 W640 H360 F25:0", "invalid frame rate '25:0'"},
        {"YUV4MPEG2 W640 H360 F:1", "invalid frame rate ':1'"},
        {"YUV4MPEG2 W640 H360 F25:1 C444", "'C444' is not supported"},
        {"YUV4MPEG2 W640 H360 F25:1 C420p10", "'C420p10' is not supported"},
        {"YUV4MPEG2 W640 H360 F25:1 Cmono", "'Cmono' is not supported"},
        {"YUV4MPEG2 W640 H360 F25:1 Im", "'Im' is not supported"},
        {"YUV4MPEG2 W640 H360 F25:1 Z7", "unknown field 'Z7'"},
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

Yuv420Frame Pattern(const Y4mFormat& f, int seed) {
    Yuv420Frame frame(f);
    for (std::size_t i = 0; i < frame.y.size(); ++i) frame.y[i] = static_cast<std::uint8_t>(seed + i);
    for (std::size_t i = 0; i < frame.u.size(); ++i) {
        frame.u[i] = static_cast<std::uint8_t>(seed * 3 + i);
        frame.v[i] = static_cast<std::uint8_t>(seed * 7 + 2 * i);
    }
    return frame;
}

TEST(Y4mStream, WrittenFramesReadBackWithOddSizesAndFrameParameters) {
    Y4mFormat format;
    format.width = 5;
    format.height = 3;
    format.rateNum = 30000;
    format.rateDen = 1001;
    EXPECT_EQ(format.FrameBytes(), 15u + 2 * 3 * 2);
    std::stringstream stream;
    {
        Y4mWriter writer(stream, format);
        for (int i = 0; i < 3; ++i) writer.Write(Pattern(format, i));
    }
    EXPECT_EQ(stream.str().substr(0, 40), "YUV4MPEG2 W5 H3 F30000:1001 Ip C420jpeg\n");
    Y4mReader reader(stream);
    EXPECT_EQ(reader.Format().width, 5);
    EXPECT_EQ(reader.Format().rateDen, 1001);
    Yuv420Frame frame(reader.Format());
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(reader.Read(frame));
        const Yuv420Frame expected = Pattern(format, i);
        EXPECT_EQ(frame.y, expected.y);
        EXPECT_EQ(frame.u, expected.u);
        EXPECT_EQ(frame.v, expected.v);
    }
    EXPECT_FALSE(reader.Read(frame));
    EXPECT_EQ(reader.FramesRead(), 3);

    std::stringstream withParameters("YUV4MPEG2 W2 H2 F25:1\nFRAME Ixyz\nabcdef");
    Y4mReader second(withParameters);
    Yuv420Frame small(second.Format());
    ASSERT_TRUE(second.Read(small));
    EXPECT_EQ(small.v[0], 'f');
}

TEST(Y4mStream, BrokenFramesAreErrorsNamingTheFrame) {
    const std::pair<std::string, const char*> cases[] = {
        {"YUV4MPEG2 W2 H2 F25:1\nFRAME\nabcdefFRAME\nabc", "frame 1 is truncated"},
        {"YUV4MPEG2 W2 H2 F25:1\nFRAME\nabcde", "frame 0 is truncated"},
        {"YUV4MPEG2 W2 H2 F25:1\nFRAME", "frame 0 has a broken frame header"},
        {"YUV4MPEG2 W2 H2 F25:1\nFRAMES\nabcdef", "frame 0 has a broken frame header"},
        {"YUV4MPEG2 W2 H2 F25:1\nFRAME\nabcdefgFRAME\nabcdef", "frame 1 has a broken frame header"},
    };
    for (const auto& [text, message] : cases) {
        std::stringstream in(text);
        Y4mReader reader(in);
        Yuv420Frame frame(reader.Format());
        try {
            while (reader.Read(frame)) {
            }
            ADD_FAILURE() << text;
        } catch (const ToolError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    std::stringstream noLineBreak("YUV4MPEG2 W2 H2 F25:1");
    EXPECT_THROW(Y4mReader{noLineBreak}, ToolError);
    std::stringstream endless("YUV4MPEG2 W2 H2 F25:1 " + std::string(10000, 'X'));
    EXPECT_THROW(Y4mReader{endless}, ToolError);
}

}  // namespace
