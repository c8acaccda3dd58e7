// Folder creation, allocation and UTF-8 conversion.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "qor/runtime.h"

using namespace qor;

namespace {

// The folder tests run inside a temporary directory made for each test, and this helper asks the
// operating system, not the library, whether a folder exists. A path that cannot be examined
// counts as no folder. The conversion tests compare exact byte and character sequences in both
// directions, including malformed input. The last test covers allocation at its edges: zero bytes,
// the last byte of a block, and freeing null.
bool IsDir(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class MakeDir : public ::testing::Test {
protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/qor_make_dir_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
    }
    // Removes the nested folders along with the root.
    void TearDown() override { std::system(("rm -rf '" + m_root + "'").c_str()); }
    // Pass rel with its leading slash; an empty string gives the root itself.
    std::wstring Wide(const std::string& rel) const { return qor_from_utf8_to_unicode((m_root + rel).c_str()); }

    std::string m_root;
};

TEST_F(MakeDir, CreatesNestedFoldersAndAcceptsExistingOnes) {
    EXPECT_EQ(qor_make_dir(Wide("/a/b/c").c_str()), QOR_OK);
    EXPECT_TRUE(IsDir(m_root + "/a/b/c"));
    EXPECT_EQ(qor_make_dir(Wide("/a/b/c").c_str()), QOR_OK);
    EXPECT_EQ(qor_make_dir(Wide("/a").c_str()), QOR_OK);
    EXPECT_EQ(qor_make_dir(Wide("/trailing/").c_str()), QOR_OK);
    EXPECT_TRUE(IsDir(m_root + "/trailing"));
}

TEST_F(MakeDir, AcceptsBackslashesAndNonAsciiNames) {
    // Both backslashes act as separators, and the accented name must arrive on disk as UTF-8.
    EXPECT_EQ(qor_make_dir((Wide("") + L"\\d\u00e9j\u00e0\\vu").c_str()), QOR_OK);
    EXPECT_TRUE(IsDir(m_root + "/d\xc3\xa9j\xc3\xa0/vu"));
}

TEST_F(MakeDir, FailsThroughAFileAndOnNoPath) {
    std::FILE* f = std::fopen((m_root + "/file").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // An existing path is accepted only if it is a folder.
    EXPECT_EQ(qor_make_dir(Wide("/file").c_str()), QOR_FAIL);
    EXPECT_EQ(qor_make_dir(Wide("/file/sub").c_str()), QOR_FAIL);
    EXPECT_EQ(qor_make_dir(L""), QOR_INVALID_ARGUMENT);
    EXPECT_EQ(qor_make_dir(nullptr), QOR_INVALID_ARGUMENT);
}

TEST(Utf8, RoundTripsNonAscii) {
    // One character for each UTF-8 length: 1 + 2 + 3 + 4 + 1 = 11 bytes.
    const wchar_t* wide = L"a\u00f1\u20ac\U0001F600z";
    const std::string utf8 = "a\xc3\xb1\xe2\x82\xac\xf0\x9f\x98\x80z";
    EXPECT_EQ(qor_from_unicode_to_utf8(wide), utf8);
    EXPECT_EQ(qor_from_utf8_to_unicode(utf8.c_str()), wide);
    EXPECT_EQ(qor_from_unicode_to_utf8(nullptr), "");
    EXPECT_EQ(qor_from_utf8_to_unicode(nullptr), L"");
}

// A malformed sequence gives one U+FFFD as a whole, so the three bytes of the overlong form yield
// a single character. A valid byte that interrupts a sequence, such as "(", is kept.
TEST(Utf8, InvalidSequencesBecomeReplacementCharacters) {
    const struct {
        const char* utf8;
        const wchar_t* wide;
    } cases[] = {
        {"a\xff" "b", L"a\uFFFDb"},             // not a lead byte
        {"\xe2\x82", L"\uFFFD"},                // cut short at the end
        {"\xe2(b", L"\uFFFD(b"},               // continuation missing
        {"\xc0\xaf", L"\uFFFD"},                // overlong two-byte form of "/"
        {"\xe0\x80\xaf", L"\uFFFD"},            // overlong three-byte form
        {"\xed\xa0\x80", L"\uFFFD"},            // a surrogate
        {"\xf4\x90\x80\x80", L"\uFFFD"},        // past U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(qor_from_utf8_to_unicode(c.utf8), c.wide) << c.utf8;
    // Built as an array because a lone surrogate cannot be written as a universal character name.
    // It becomes EF BF BD, the UTF-8 form of U+FFFD.
    const wchar_t surrogate[] = {L'x', static_cast<wchar_t>(0xD800), 0};
    EXPECT_EQ(qor_from_unicode_to_utf8(surrogate), "x\xef\xbf\xbd");
}

TEST(Memory, AllocatesEvenZeroBytes) {
    void* p = qor_alloc(0);
    EXPECT_NE(p, nullptr);
    qor_free(p);
    auto* q = static_cast<unsigned char*>(qor_alloc(64));
    ASSERT_NE(q, nullptr);
    q[63] = 1;
    qor_free(q);
    qor_free(nullptr);
}

}  // namespace
