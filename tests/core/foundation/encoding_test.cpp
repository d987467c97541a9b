/*
 * Checks the text decoding helpers. DetectBom names a byte-order mark and its length. ReadTextFile
 * decodes a file by a given kind, or detects the kind when asked with -1, and writes the kind
 * back. SanitizeUtf8 replaces each broken UTF-8 piece with U+FFFD. CharsetToUtf8 and LocaleToUtf8
 * convert code-page bytes. Bad bytes are replaced rather than refused; only a missing file, a
 * folder or a kind out of range gives no text.
 */
#include "core/foundation/encoding.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

using namespace foundation;
using foundation_test::TempDir;
using foundation_test::writeBytes;

namespace {

// The UTF-8 bytes of U+FFFD, the replacement character.
const std::string kFFFD = "\xEF\xBF\xBD";

struct BomCase {
    std::string bytes;
    int kind;
    int length;
};

// The table gives the kinds: 1 for EF BB BF, 2 for FF FE, 3 for FE FF, 4 for FF FE 00 00 and 5 for
// 00 00 FE FF. FF FE 00 00 is tested before FF FE, so it wins. "FF FE a 00" stays kind 2 because
// its third byte is not zero. A partial UTF-8 mark gives 0.
TEST(DetectBom, MarksInOrder) {
    const BomCase cases[] = {
        {std::string("\xFF\xFE\0\0", 4), 4, 4},
        {std::string("\0\0\xFE\xFF", 4), 5, 4},
        {"\xFF\xFE" "a", 2, 2},
        {std::string("\xFF\xFE" "a\0", 4), 2, 2},
        {"\xFE\xFF", 3, 2},
        {"\xEF\xBB\xBF" "x", 1, 3},
        {"\xEF\xBB", 0, 0},
        {"abcd", 0, 0},
        {"", 0, 0},
        // Missing bytes count as 0, so a file of just FF FE reads as the UTF-32 mark.
        {"\xFF\xFE", 4, 4},
    };
    for (const auto& c : cases) {
        const BomInfo b = DetectBom(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(b.kind, c.kind) << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(b.length, c.length) << ::testing::PrintToString(c.bytes);
    }
}

struct ReadCase {
    const char* name;
    std::string bytes;
    int requested;
    std::optional<std::string> text;
    int kindAfter;
};

class ReadTextFileTest : public ::testing::TestWithParam<ReadCase> {};

// kind is both input and output. -1 asks for detection and receives the found kind. A given kind
// is kept even when the file carries another mark.
TEST_P(ReadTextFileTest, DecodesAndSkipsOnlyItsOwnMark) {
    const ReadCase& c = GetParam();
    TempDir dir;
    writeBytes(dir / "f.csv", c.bytes);
    int kind = c.requested;
    EXPECT_EQ(ReadTextFile(dir / "f.csv", kind), c.text);
    EXPECT_EQ(kind, c.kindAfter);
}

// Empty text with detection gives kind 0, while a requested 1 stays 1. A UTF-16 file read as kind
// 1 turns its mark into two replacement characters. A lone surrogate, a trailing odd byte and a
// UTF-32 value above U+10FFFF each become one replacement character. Kinds 6 and -2 give no text
// and stay unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTextFileTest,
    ::testing::Values(
        ReadCase{"Utf8MarkSkipped", "\xEF\xBB\xBFtrp_a|\xE5\xA3\xAB\xE5\x85\xB5\r\n", 1,
                 "trp_a|\xE5\xA3\xAB\xE5\x85\xB5\r\n", 1},
        ReadCase{"Utf8WithoutMarkWhole", "trp_a|x", 1, "trp_a|x", 1},
        ReadCase{"DetectUtf8", "\xEF\xBB\xBFok", -1, "ok", 1},
        ReadCase{"EmptyFile", "", 1, "", 1},
        ReadCase{"EmptyFileDetected", "", -1, "", 0},
        ReadCase{"MarkOnly", "\xEF\xBB\xBF", 1, "", 1},
        ReadCase{"InvalidUtf8Replaced", "a\xFF" "b\xE4\xB8", 1, "a" + kFFFD + "b" + kFFFD, 1},
        // A UTF-16 file read as UTF-8 is decoded from its first byte, mark included.
        ReadCase{"Utf16ReadAsUtf8", std::string("\xFF\xFE" "a\0", 4), 1,
                 kFFFD + kFFFD + std::string("a\0", 2), 1},
        ReadCase{"DetectUtf16Le", std::string("\xFF\xFE" "a\0-N", 6), -1, "a\xE4\xB8\xAD", 2},
        ReadCase{"Utf16BeWithSurrogatePair", std::string("\xFE\xFF\xD8\x3D\xDE\x00\x00z", 8), 3,
                 "\xF0\x9F\x98\x80z", 3},
        ReadCase{"Utf16LoneSurrogateAndOddByte", std::string("\xFF\xFE\x00\xD8" "a\0" "b", 7), 2,
                 kFFFD + "a" + kFFFD, 2},
        ReadCase{"DetectUtf32Le", std::string("\xFF\xFE\0\0" "-N\0\0", 8), -1, "\xE4\xB8\xAD", 4},
        ReadCase{"Utf32BeOutOfRange", std::string("\0\0\xFE\xFF\0\x11\0\0\0\0\0A", 12), 5, kFFFD + "A", 5},
        ReadCase{"KindOutOfRange", "abc", 6, std::nullopt, 6},
        ReadCase{"KindBelowDetect", "abc", -2, std::nullopt, -2}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(ReadTextFile, MissingFileGivesNoText) {
    TempDir dir;
    int kind = -1;
    EXPECT_EQ(ReadTextFile(dir / "missing.csv", kind), std::nullopt);
    EXPECT_EQ(ReadTextFile(dir.path(), kind), std::nullopt);  // a folder is no file
}

// rfind at position 0 checks the text starts with the name, proving the mark was removed.
TEST(ReadTextFile, FixtureWithChineseNames) {
    int kind = 1;
    auto text = ReadTextFile(foundation_test::fixture("names_utf8_bom.csv"), kind);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->rfind("trp_player|", 0), 0u);
    EXPECT_NE(text->find("\xE7\x8E\xA9\xE5\xAE\xB6"), std::string::npos);  // 玩家
}

struct Utf8Case {
    std::string in;
    std::string out;
};

// A byte that can never begin a valid sequence is replaced alone, and so is each continuation byte
// after it: C0 AF gives two, ED A0 80 gives three. A valid start cut short, such as E4 B8, gives
// one. NUL bytes pass through.
TEST(SanitizeUtf8, ReplacesEachBrokenPiece) {
    const Utf8Case cases[] = {
        {"plain ascii", "plain ascii"},
        {"\xE4\xB8\xAD\xF0\x9F\x98\x80", "\xE4\xB8\xAD\xF0\x9F\x98\x80"},  // valid 3 and 4 bytes
        {"\xC0\xAF", kFFFD + kFFFD},                                       // overlong
        {"\xE0\x80\x80", kFFFD + kFFFD + kFFFD},                           // overlong
        {"\xED\xA0\x80", kFFFD + kFFFD + kFFFD},                           // surrogate
        {"\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},               // above U+10FFFF
        {"\xE4\xB8", kFFFD},                                               // cut off at the end
        {"\xE4\xB8x", kFFFD + "x"},                                        // cut off mid-text
        {"\x80\xBF", kFFFD + kFFFD},                                       // stray continuations
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(SanitizeUtf8(c.in), c.out) << ::testing::PrintToString(c.in);
}

// Windows names the double-byte code page CP936 and other systems GBK. The cut-off case runs only
// off Windows. Naming UTF-8 as the charset still replaces the invalid FF.
TEST(CharsetToUtf8, LegacyCodePages) {
#ifdef _WIN32
    const std::string gbk = "CP936", latin = "CP1252";
#else
    const std::string gbk = "GBK", latin = "CP1252";
#endif
    EXPECT_EQ(CharsetToUtf8("a\xD6\xD0\xCE\xC4", gbk), "a\xE4\xB8\xAD\xE6\x96\x87");  // a中文
    EXPECT_EQ(CharsetToUtf8("\x80 5", latin), "\xE2\x82\xAC 5");                      // € 5
    EXPECT_EQ(CharsetToUtf8("", gbk), "");
#ifndef _WIN32
    // A cut-off double-byte character becomes one replacement character.
    EXPECT_EQ(CharsetToUtf8("a\xD6", gbk), "a" + kFFFD);
#endif
    EXPECT_EQ(CharsetToUtf8("ok\xFF", "UTF-8"), "ok" + kFFFD);
}

// LocaleToUtf8 must equal CharsetToUtf8 with SystemCharset. Kind 0 in ReadTextFile decodes through
// that same locale conversion.
TEST(LocaleToUtf8, FollowsTheSystemCharset) {
    const std::string bytes = "x\xE4\xB8\xAD\xFF";
    EXPECT_EQ(LocaleToUtf8(bytes), CharsetToUtf8(bytes, SystemCharset()));
    TempDir dir;
    writeBytes(dir / "f.txt", bytes);
    int kind = 0;
    EXPECT_EQ(ReadTextFile(dir / "f.txt", kind), LocaleToUtf8(bytes));
}

}  // namespace
