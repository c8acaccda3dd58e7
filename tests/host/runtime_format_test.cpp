// qor_string_format: the host's meaning of %s and %c, numbers, long output, bad formats.
#include <gtest/gtest.h>

#include "qor/runtime.h"

using namespace qor;

namespace {

// Formats through qor_string_format, checks that it succeeded and returns the text, which lets the
// tests state each case as one expression. The conversion table, the long outputs and the
// star-width cases go through it. Formats that must fail call the function directly, because they
// also check that the output string is left alone.
template <class... A>
std::wstring Fmt(const wchar_t* format, A... args) {
    // If the call succeeded without storing anything, this text would show up in the comparison.
    std::wstring out = L"unset";
    EXPECT_EQ(qor_string_format(out, format, args...), QOR_OK) << format;
    return out;
}

// %s and %c take wide arguments, while %hs, %S, %hc and %C take narrow ones, with narrow strings
// decoded as UTF-8. Short sizes truncate: 70000 as %hd is 70000 - 65536 = 4464, and 257 as %hhu is
// 1.
TEST(Format, ConversionsOfTheHost) {
    const struct {
        std::wstring actual;
        const wchar_t* expected;
    } cases[] = {
        {Fmt(L"%s", L"wide"), L"wide"},
        {Fmt(L"%ls|%ws", L"l", L"w"), L"l|w"},
        {Fmt(L"%hs", "narrow"), L"narrow"},
        {Fmt(L"%S", "upper"), L"upper"},
        {Fmt(L"%hs", "caf\xc3\xa9 \xe2\x82\xac"), L"caf\u00e9 \u20ac"},
        {Fmt(L"%s", L"\u00e9\U0001F600"), L"\u00e9\U0001F600"},
        {Fmt(L"[%5s][%-5s][%.2s]", L"ab", L"ab", L"abcdef"), L"[   ab][ab   ][ab]"},
        {Fmt(L"%s|%hs", static_cast<const wchar_t*>(nullptr), static_cast<const char*>(nullptr)), L"(null)|(null)"},
        {Fmt(L"%c%hc%C%lc", L'\u00e9', 'a', 'b', L'z'), L"\u00e9abz"},
        {Fmt(L"%d %i %d", -12, 7, 2147483647), L"-12 7 2147483647"},
        {Fmt(L"%u", 4000000000u), L"4000000000"},
        {Fmt(L"%llu %lld", 18446744073709551615ull, -9223372036854775807ll - 1),
         L"18446744073709551615 -9223372036854775808"},
        {Fmt(L"%I64d %I64u %I32d", -5ll, 6ull, 7), L"-5 6 7"},
        {Fmt(L"%zu %ld", static_cast<std::size_t>(9), -3l), L"9 -3"},
        {Fmt(L"%hd %hhu", 70000, 257), L"4464 1"},
        {Fmt(L"%x %X %#x %o", 255u, 255u, 255u, 8u), L"ff FF 0xff 10"},
        {Fmt(L"%05d|%-4d|%+d", 42, 7, 3), L"00042|7   |+3"},
        {Fmt(L"%*d|%-*d|%.*f", 4, 7, 3, 8, 2, 3.14159), L"   7|8  |3.14"},
        {Fmt(L"%08.3f %g %e", 3.14159, 0.5, 1250.0), L"0003.142 0.5 1.250000e+03"},
        {Fmt(L"100%% %d%%", 5), L"100% 5%"},
        {Fmt(L"no conversions"), L"no conversions"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(Format, LongOutputs) {
    const std::wstring longText(5000, L'w');
    const std::string longNarrow(70000, 'n');
    EXPECT_EQ(Fmt(L"<%s>", longText.c_str()), L"<" + longText + L">");
    EXPECT_EQ(Fmt(L"%hs", longNarrow.c_str()), std::wstring(longNarrow.begin(), longNarrow.end()));
    // The width counts the digit, so 2999 spaces precede it.
    EXPECT_EQ(Fmt(L"%3000d", 1), std::wstring(2999, L' ') + L"1");
}

TEST(Format, BadFormatsFailAndLeaveTheOutputAlone) {
    // Cut off after the percent sign, unknown, refused, and twice ended before the conversion
    // letter.
    const wchar_t* bad[] = {L"abc%", L"%y", L"%n", L"%5", L"%ll"};
    for (const wchar_t* format : bad) {
        std::wstring out = L"kept";
        // Gives %n a real target, so that a store through it would be seen.
        int written = 0;
        EXPECT_EQ(qor_string_format(out, format, &written), QOR_INVALID_ARGUMENT) << format;
        EXPECT_EQ(out, L"kept");
        EXPECT_EQ(written, 0);
    }
    std::wstring out = L"kept";
    EXPECT_EQ(qor_string_format(out, nullptr), QOR_INVALID_POINTER);
    EXPECT_EQ(out, L"kept");
}

// A negative star width is the minus flag plus the width, so -4 pads on the right to four
// characters. A negative precision counts as none given.
TEST(Format, NegativeStarWidthMeansLeftAligned) {
    EXPECT_EQ(Fmt(L"[%*d]", -4, 7), L"[7   ]");
    EXPECT_EQ(Fmt(L"[%.*s]", -1, L"abc"), L"[abc]");
}

}  // namespace
