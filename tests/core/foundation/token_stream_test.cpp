/*
 * Exercises TokenStream, which holds a whole file or byte string in memory and reads it from a
 * 1-based position gFilePos, along with the converters that interpret number tokens. GetWord
 * splits only on space, CR and LF and reports reaching the end through the Reporter the stream was
 * built with, while GetLine and GetRealLine return lines and never report. The Put writers write
 * at gFilePos, overwriting or extending the bytes, and report instead of writing when the position
 * is outside the buffer. IntegerToken, NumberTextToken and MinusIT turn token text into rounded
 * integers, shortest decimal text and a reduced 32-bit value.
 */
#include "core/foundation/token_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/foundation/u64.h"
#include "temp_dir.h"

using namespace foundation;
using foundation_test::fixture;

namespace {

struct WordCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> tokens;
};

class GetWordTest : public ::testing::TestWithParam<WordCase> {};

// Reads exactly the expected tokens: no end-of-file report may come before the last one is
// complete, and a further call reports again and gives an empty token.
TEST_P(GetWordTest, SplitsOnSpaceCrLfOnly) {
    const WordCase& c = GetParam();
    CollectingReporter rep;
    // The second argument is the text placed after Error= in each end-of-data report.
    TokenStream ts(rep, "EOF!");
    ts.openBytes(c.bytes);
    std::vector<std::string> got;
    for (std::size_t i = 0; i < c.tokens.size(); ++i) got.push_back(ts.GetWord());
    EXPECT_EQ(got, c.tokens);
    const std::size_t reportsBefore = rep.reports.size();
    EXPECT_LE(reportsBefore, 1u);  // only when the last token ends at the last byte
    EXPECT_EQ(ts.GetWord(), "");
    ASSERT_EQ(rep.reports.size(), reportsBefore + 1);
    EXPECT_EQ(rep.reports.back().text(), "GetWord:, Err.Number=0 : Error=EOF!");
    // Past the end the position rests one beyond the last byte, the first position no read can
    // use.
    EXPECT_EQ(ts.gFilePos, ts.gFileLen + 1);
}

// Tabs, NUL and other control bytes stay inside tokens. In the control-byte case the explicit
// length 7 keeps the NUL in the string, and the literal is split after \x0B so that c is not taken
// into the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetWordTest,
    ::testing::Values(
        WordCase{"HeaderAndCount", "troopsfile version 1\r\n 5\r\n", {"troopsfile", "version", "1", "5"}},
        WordCase{"BlanksAndMixedLineEnds", "  troopsfile   version\n\n\r\n1\r\r\n\n 5  ",
                 {"troopsfile", "version", "1", "5"}},
        WordCase{"TabBelongsToToken", "a\tb c", {"a\tb", "c"}},
        WordCase{"HighBytesPassThrough", "\xE5\x8D\x97\xFF \x80", {"\xE5\x8D\x97\xFF", "\x80"}},
        WordCase{"OtherControlBytesBelongToToken", std::string("a\0b\x0B" "c d", 7),
                 {std::string("a\0b\x0B" "c", 5), "d"}},
        WordCase{"EmptyFile", "", {}},
        WordCase{"OnlySeparators", " \r\n \n", {}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(TokenStream, TokenAtLastByteIsWholeAndReportsEndOnce) {
    CollectingReporter rep;
    TokenStream ts(rep);
    ts.openBytes("ab cde");
    EXPECT_EQ(ts.GetWord(), "ab");
    EXPECT_EQ(ts.gFilePos, 4);  // the separator is consumed
    EXPECT_TRUE(rep.reports.empty());
    EXPECT_EQ(ts.GetWord(), "cde");
    // The token ended at the last byte, so reaching the end is reported with this read rather than
    // the next; the position becomes 7, one past the 6 bytes.
    EXPECT_EQ(rep.reports.size(), 1u);
    EXPECT_EQ(ts.gFilePos, 7);
    EXPECT_EQ(ts.GetWord(), "");
    EXPECT_EQ(rep.reports.size(), 2u);
}

TEST(TokenStream, EofMessageFollowsTheLanguage) {
    CollectingReporter rep;
    TokenStream ts(rep);
    ts.openBytes("");
    // The message can be changed after opening and applies to later reports.
    ts.setEofMessage("已到文件尾");
    ts.GetWord();
    ASSERT_EQ(rep.reports.size(), 1u);
    EXPECT_EQ(rep.reports[0].text(), "GetWord:, Err.Number=0 : Error=已到文件尾");
}

struct LineCase {
    const char* name;
    std::string bytes;
    bool real;  // GetRealLine instead of GetLine
    std::vector<std::string> lines;
    std::vector<int> posAfter;  // gFilePos after each line
};

class LineReaderTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineReaderTest, LinesAndPositions) {
    const LineCase& c = GetParam();
    CollectingReporter rep;
    TokenStream ts(rep);
    ts.openBytes(c.bytes);
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        const std::string line = c.real ? ts.GetRealLine() : ts.GetLine();
        EXPECT_EQ(line, c.lines[i]) << "line " << i;
        EXPECT_EQ(ts.gFilePos, c.posAfter[i]) << "line " << i;
    }
    EXPECT_EQ(c.real ? ts.GetRealLine() : ts.GetLine(), "");
    EXPECT_TRUE(ts.atEnd());
    EXPECT_TRUE(rep.reports.empty());  // line readers never report the end
}

// GetLine also ends a line at a lone LF and moves past it, so after " a b " the position is 7,
// while after CR LF it stops on the LF (3 for "x"). GetRealLine moves past the LF of CR LF (4 for
// "x"), returns empty lines as "", and does not end a line at a lone LF, so "a\nb\n" is one line
// with its LFs.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineReaderTest,
    ::testing::Values(
        // Leaves gFilePos just after the CR of the line (on its LF).
        LineCase{"GetLineSkipsEmptyLines", "\r\n\r\nabc\r\n", false, {"abc"}, {9}},
        LineCase{"GetLineKeepsBlanks", " a b \nc", false, {" a b ", "c"}, {7, 8}},
        LineCase{"GetLineLastLineUnterminated", "x\r\nlast", false, {"x", "last"}, {3, 8}},
        LineCase{"GetRealLineKeepsEmptyLines", "x\r\n\r\ny\r\n", true, {"x", "", "y"}, {4, 6, 9}},
        LineCase{"GetRealLineLastLineUnterminated", "x\r\nlast", true, {"x", "last"}, {4, 8}},
        LineCase{"GetRealLineLfOnlyIsOneLine", "a\nb\n", true, {"a\nb\n"}, {5}},
        // A lone CR ends the line without swallowing the next line's first byte.
        LineCase{"GetRealLineLoneCrKeepsNextByte", "a\rbc\r\n", true, {"a", "bc"}, {3, 7}},
        LineCase{"GetRealLineCrAtEnd", "a\r", true, {"a"}, {3}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(TokenStream, OpenReadsFileWholeAndCloseResets) {
    CollectingReporter rep;
    TokenStream ts(rep);
    ASSERT_TRUE(ts.open(fixture("tokens_mixed.txt")));
    // open reads the whole file at once and starts at position 1, the first byte.
    EXPECT_EQ(ts.gFilePos, 1);
    EXPECT_EQ(ts.gFileLen, static_cast<std::int32_t>(std::filesystem::file_size(fixture("tokens_mixed.txt"))));
    std::vector<std::string> tokens;
    while (!ts.atEnd()) {
        std::string w = ts.GetWord();
        if (!w.empty()) tokens.push_back(w);
    }
    // A tab does not separate tokens, so the eighth expected token keeps its inner tab.
    const std::vector<std::string> expected = {
        "troopsfile", "version", "1", "2", "trp_player", "Player", "Players", "\xE5\xA5\xB3\t\xE5\xA3\xAB",
        "136", "0", "0.500000", "-1", "144115188075855872"};
    EXPECT_EQ(tokens, expected);
    // close ends the reading and also puts the position back to 1.
    ts.close();
    EXPECT_FALSE(ts.isOpen());
    EXPECT_EQ(ts.gFilePos, 1);
}

TEST(TokenStream, OpenMissingFileReportsAndLeavesNoReading) {
    CollectingReporter rep;
    TokenStream ts(rep);
    EXPECT_FALSE(ts.open(fixture("no_such_file.txt"), "Functions", "LoadTroopFile"));
    EXPECT_FALSE(ts.isOpen());
    ASSERT_EQ(rep.reports.size(), 1u);
    // The last two arguments of open name the procedure in the report, and a missing file gives
    // number 53.
    EXPECT_EQ(rep.reports[0].text(), "Functions:LoadTroopFile, Err.Number=53 : Error=File not found");
}

TEST(TokenStream, PositionedWriters) {
    CollectingReporter rep;
    TokenStream ts(rep);
    ts.openBytes("");
    ts.PutWord(" 15");  // one leading blank is dropped
    ts.PutSpc();
    ts.PutWord("a b");  // inner blanks are kept
    ts.PutReturn();
    ts.PutWord("  x");  // only one blank is dropped
    ts.PutWord(" ");
    EXPECT_EQ(ts.bytes(), "15 a b\r\n x");
    // The position ends one past the 10 bytes written, so the next Put would extend the data.
    EXPECT_EQ(ts.gFilePos, 11);
    EXPECT_EQ(ts.gFileLen, 10);
    // Writing inside existing bytes overwrites them in place.
    ts.gFilePos = 1;
    // At position 1 the bytes "15" are replaced by "99" and the length stays 10.
    ts.PutWord("99");
    EXPECT_EQ(ts.bytes(), "99 a b\r\n x");
    EXPECT_TRUE(rep.reports.empty());
}

TEST(TokenStream, BadPositionIsReportedNotWritten) {
    CollectingReporter rep;
    TokenStream ts(rep);
    ts.openBytes("abc");
    // Position 0 lies before the first byte; each of the three writers makes one report and
    // changes nothing.
    ts.gFilePos = 0;
    ts.PutWord("z");
    ts.PutSpc();
    ts.PutReturn();
    EXPECT_EQ(ts.bytes(), "abc");
    EXPECT_EQ(rep.reports.size(), 3u);
    // A read from such a position reads as the end rather than outside the buffer.
    EXPECT_EQ(ts.GetWord(), "");
    EXPECT_EQ(ts.GetLine(), "");
    EXPECT_EQ(ts.GetRealLine(), "");
}

// ---------------------------------------------------------------------------------------

struct IntCase {
    const char* token;
    std::optional<std::int32_t> value;
};

class IntegerTokenTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntegerTokenTest, LeadingNumberRoundedHalfToEven) {
    EXPECT_EQ(IntegerToken(GetParam().token), GetParam().value) << "token '" << GetParam().token << "'";
}

// Halves go to the even neighbour (2.5 to 2, 3.5 to 4, -2.5 to -2) and anything above a half
// rounds up (2.5000001 to 3). Text after the leading number is ignored and text without digits
// gives 0. D works as an exponent letter like E, a bare e is ignored (1e gives 1), and tabs
// anywhere are skipped, so the tab-split -3.5 reads as -4. Results outside int32 give nullopt:
// 2147483647.5 rounds to the even 2147483648.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerTokenTest,
    ::testing::Values(IntCase{"2.5", 2}, IntCase{"1.5", 2}, IntCase{"-2.5", -2}, IntCase{"3.5", 4},
                      IntCase{"0.5", 0}, IntCase{"2.5000001", 3}, IntCase{"12abc", 12}, IntCase{"", 0},
                      IntCase{"abc", 0}, IntCase{"-", 0}, IntCase{".", 0}, IntCase{"+7", 7},
                      IntCase{"00012", 12}, IntCase{"-0", 0}, IntCase{".5", 0}, IntCase{"5.", 5},
                      IntCase{"12.34.5", 12}, IntCase{"1e3", 1000}, IntCase{"1E+3", 1000},
                      IntCase{"1D2", 100}, IntCase{"1.5e1", 15}, IntCase{"5e-1", 0}, IntCase{"1e", 1},
                      IntCase{"1e-400", 0}, IntCase{"1\t2", 12}, IntCase{"\t-\t3\t.\t5", -4},
                      IntCase{"1000000000000000000000e-12", 1000000000},
                      IntCase{"2147483647", 2147483647}, IntCase{"-2147483648", INT32_MIN},
                      IntCase{"2147483648", std::nullopt}, IntCase{"-2147483649", std::nullopt},
                      IntCase{"2147483647.5", std::nullopt}, IntCase{"2147483647.4", 2147483647},
                      IntCase{"1e400", std::nullopt}, IntCase{"1e99999999999999999999", std::nullopt},
                      IntCase{"144115188075855872", std::nullopt}));

TEST(IntegerToken16, Range) {
    EXPECT_EQ(IntegerToken16("32767"), std::optional<std::int16_t>(32767));
    EXPECT_EQ(IntegerToken16("-32768"), std::optional<std::int16_t>(-32768));
    EXPECT_EQ(IntegerToken16("32767.5"), std::nullopt);
    EXPECT_EQ(IntegerToken16("-32769"), std::nullopt);
    EXPECT_EQ(IntegerToken16("-1"), std::optional<std::int16_t>(-1));
}

TEST(IntegerToken, VeryLongDigitRunStaysLinearAndOverflows) {
    // After a leading "0." the same run of nines lies just under one and rounds up to 1.
    std::string huge(200000, '9');
    EXPECT_EQ(IntegerToken(huge), std::nullopt);
    EXPECT_EQ(IntegerToken("0." + huge), 1);
}

struct TextCase {
    const char* token;
    const char* text;
};

class NumberTextTokenTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(NumberTextTokenTest, ShortestForm) {
    EXPECT_EQ(NumberTextToken(GetParam().token), GetParam().text) << "token '" << GetParam().token << "'";
}

// Trailing zeros and a trailing point go, -0 becomes 0, a token without a number gives 0 and at
// most 15 significant digits remain; 1e400, beyond double range, comes back as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTextTokenTest,
    ::testing::Values(TextCase{"1.000000", "1"}, TextCase{"0.500000", "0.5"}, TextCase{"-0.250000", "-0.25"},
                      TextCase{"100", "100"}, TextCase{"12.5abc", "12.5"}, TextCase{"abc", "0"},
                      TextCase{"-0.0", "0"}, TextCase{"0.1", "0.1"}, TextCase{".75", "0.75"},
                      TextCase{"1234567890.12345", "1234567890.12345"},
                      TextCase{"0.333333333333333333", "0.333333333333333"},
                      TextCase{"2.0000000000000001", "2"}, TextCase{"1\t.5", "1.5"},
                      TextCase{"1e400", "1e400"}));

TEST(NumberText, FifteenSignificantDigitsAtMost) {
    // In double, 0.1 + 0.2 is 0.30000000000000004; cut to 15 significant digits it prints as 0.3.
    EXPECT_EQ(NumberText(0.1 + 0.2), "0.3");
    EXPECT_EQ(NumberText(1.0 / 3.0), "0.333333333333333");
    EXPECT_EQ(NumberText(-123456.5), "-123456.5");
    EXPECT_EQ(NumberText(-0.0), "0");
}

struct MinusCase {
    const char* text;
    std::int32_t value;
};

class MinusITTest : public ::testing::TestWithParam<MinusCase> {};

TEST_P(MinusITTest, LastNineDigitsMinusOffset) {
    EXPECT_EQ(MinusIT(GetParam().text), GetParam().value);
}

// The expected values take the last nine digits and subtract 147483648: 2147483649 leaves
// 147483649, giving 1; 1224979098644774912 leaves 644774912, giving 497291264; an empty text
// counts as 0.
INSTANTIATE_TEST_SUITE_P(Cases, MinusITTest,
                         ::testing::Values(MinusCase{"2147483649", 1}, MinusCase{"2000000000", -147483648},
                                           MinusCase{"2999999999", 852516351},
                                           MinusCase{"1224979098644774912", 497291264},
                                           MinusCase{"123", 123 - 147483648}, MinusCase{"", -147483648}));

TEST(MinusIT, AgreesWithTheValueModulo512) {
    for (const char* t : {"1224979098644774912", "144115188075855872", "9223372036854775807",
                          "2147483650", "4294967295", "18446744073709551615"}) {
        const long long n = MinusIT(t);
        const auto full = static_cast<long long>(U64FromDecimal(t) % 512u);
        // 10^9 and 147483648 are both multiples of 512, so dropping the higher digits and
        // subtracting keeps the value modulo 512 and with it the low byte.
        EXPECT_EQ(((n - full) % 512 + 512) % 512, 0) << t;
        EXPECT_EQ(((n % 256) + 256) % 256, full % 256) << t;  // the low byte: the item type
    }
}

TEST(MinusIT, OverflowGivesZeroAndReports) {
    CollectingReporter rep;
    // The text is parsed as a number: -2.1e9 fits int32 but subtracting 147483648 would not, so
    // the result is 0 with an Overflow report, number 6.
    EXPECT_EQ(MinusIT("-2.1e9", rep), 0);   // n fits, n - 147483648 does not
    EXPECT_EQ(MinusIT("xx9.9e99999", rep), 0);  // n itself overflows
    ASSERT_EQ(rep.reports.size(), 2u);
    EXPECT_EQ(rep.reports[0].text(), "Functions:MinusIT, Err.Number=6 : Error=Overflow");
}

}  // namespace
