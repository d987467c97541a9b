// Operation-block conversion: names and modifiers, arguments, indentation, the unknown
// code, short and malformed input, and the window's sample block.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/compiled_code/catalogue.h"
#include "core/compiled_code/conversion.h"
#include "core/converter/sample.h"
#include "core/foundation/report.h"
#include "tests/core/converter/test_support.h"

namespace pyrnik {
namespace {

using testing::FixturePath;
using testing::ReadBytes;

class Conversion : public ::testing::Test {
protected:
    void catalogue(std::vector<std::pair<std::string, std::string>> entries) {
        st.catalogue.clear();
        for (auto& [py, code] : entries) st.catalogue.add(py, code);
    }
    ConversionResult convert(std::string_view block, int L = 4) { return ConvertBlock(st, block, L, rep); }

    ConverterState st;
    foundation::CollectingReporter rep;
};

TEST_F(Conversion, NamesArgumentsAndIndentation) {
    catalogue({{"try_for_range", "6"}, {"try_end", "3"}, {"op_a", "2133"}});
    const ConversionResult r = convert("3 6 3 1224979098644774912 0 10 2133 2 1224979098644774913 5 3 0");
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(r.converted, 3);
    EXPECT_EQ(r.output,
              "(try_for_range, tag_local_variable0, 0, 10),\r\n"
              "  (op_a, tag_local_variable1, 5),\r\n"
              "(try_end),\r\n");
    EXPECT_TRUE(rep.reports.empty());
}

TEST_F(Conversion, LineLayoutOfTheInputDoesNotMatter) {
    catalogue({{"op", "1"}});
    EXPECT_EQ(convert("\r\n 2\t1 1 5\n\n1\r0 ").output, "(op, 5),\r\n(op),\r\n");
}

TEST_F(Conversion, Modifiers) {
    catalogue({{"op_b", "30"}});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"30", "op_b"},
        {"2147483678", "neg|op_b"},                // 8000001E
        {"1073741854", "this_or_next|op_b"},       // 4000001E
        {"3221225502", "neg|this_or_next|op_b"},   // C000001E
        {"1152921504606847006", "op_b"},           // 100000000000001E: digit 9 is 0, looked up as written
    };
    for (const auto& [code, name] : cases) {
        const ConversionResult r = convert("1 " + code + " 0");
        if (code == "1152921504606847006") {
            EXPECT_TRUE(r.unknownCode);
            EXPECT_EQ(r.lookupCode, code);
            continue;
        }
        EXPECT_EQ(r.output, "(" + name + "),\r\n") << code;
    }
    // Other ninth digits carry no modifier; the code is looked up whole.
    EXPECT_EQ(convert("1 2415919134 0").status, "找不到[2415919134]对应的code！");  // 9000001E
    // Fewer than ten characters never carry one.
    EXPECT_EQ(convert("1 268435486 0").lookupCode, "268435486");  // 1000001E
}

TEST_F(Conversion, UnknownCodeStopsAndPointsAtIt) {
    catalogue({{"op_b", "31"}});
    ConversionResult r = convert("1 2147483678 2 1 2");
    EXPECT_TRUE(r.unknownCode);
    EXPECT_EQ(r.status, "找不到[30]对应的code！");

    catalogue({{"known", "1"}});
    const std::string input = "3 1 0\r\n1 1 5\r\n  99 0 1 0";
    r = convert(input);
    EXPECT_FALSE(r.completed);
    EXPECT_EQ(r.converted, 2);
    EXPECT_EQ(r.output, "(known),\r\n(known, 5),\r\n");
    EXPECT_EQ(r.status, "找不到[99]对应的code！");
    EXPECT_EQ(InputAfterUnknownCode(input, r), input + "\r\n\r\n99 0 1 0");
    EXPECT_TRUE(rep.reports.empty());

    // An unknown code is named even when the input ends right after it.
    EXPECT_EQ(convert("2 1 0 99").status, "找不到[99]对应的code！");

    r = convert("1 99 0");
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(InputAfterUnknownCode("1 99 0", r), "1 99 0\r\n\r\n99 0");
}

TEST_F(Conversion, Arguments) {
    struct Case {
        const char* word;
        int L;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"0", 4, "0"},
        {"55", 4, "55"},
        {"-1", 4, "-1"},
        {"12345", 4, "12345"},
        {"123456", 4, "123456=&H000000000001E240"},
        {"648518346341351458", 4, "tag_party34=&H0022"},
        {"144115188075856355", 4, "tag_variable483=&H01E3"},
        {"1585267068834414666", 4, "tag_quick_string74=&H004A"},
        {"72057594037927941", 4, "tag_register5"},
        {"1224979098644774912", 4, "tag_local_variable0"},
        {"288230376151712000", 8, "tag_item256=&H00000100"},
        {"288230376151711754", 2, "tag_item10=&H00A"},           // fewer than 3 digits: 3
        {"1657324662872342528", 4, "tag_track0"},  // 0x17, the last tag
        {"1729382256910270464", 4, "1729382256910270464=&H1800000000000000"},  // 0x18: no tag
        {"288230378299195392", 8, "tag_item2147483648=&H80000000"},  // top bit of 8 digits: positive
        {"123456", 5, "123456"},       // L = 5 keeps six characters
        {"-1000000", 4, "-1000000"},   // a minus sign marks a plain number
        {"12a456", 4, "120456=&H000000000001D688"},  // non-digits count as 0
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeArgument(c.word, c.L, rep), c.expected) << c.word;
    EXPECT_TRUE(rep.reports.empty());
}

TEST_F(Conversion, ParameterValueThatDoesNotFit32BitsLeavesTheTagAlone) {
    // With 16 digits the tag itself is read: too big, reported, the tag name stands alone.
    EXPECT_EQ(DecodeArgument("648518346341351458", 16, rep), "tag_party");
    ASSERT_EQ(rep.reports.size(), 1u);
    EXPECT_EQ(rep.reports[0].text(), "MainForm:getParameterValue, Err.Number=6 : Error=Overflow");
    EXPECT_EQ(getParameterValue("0900000000000022", 4, rep), "34=&H0022");
    EXPECT_EQ(getParameterValue("0900000000000005", 4, rep), "5");
}

TEST_F(Conversion, DigitLengthBox) {
    struct Case {
        const char* text;
        int L;
        bool replaced;
    };
    for (const Case& c : std::vector<Case>{{"4", 4, false},
                                           {"12", 12, false},
                                           {"0", 5, true},
                                           {"", 5, true},
                                           {"ab", 5, true},
                                           {"2.5", 2, false},
                                           {"-3", -3, false}}) {
        bool replaced = false;
        EXPECT_EQ(DigitLength(c.text, &replaced), c.L) << c.text;
        EXPECT_EQ(replaced, c.replaced) << c.text;
    }
    EXPECT_EQ(DigitLength("99999"), std::nullopt);
}

TEST_F(Conversion, IndentationRules) {
    catalogue({{"try_begin", "4"},        {"else_try", "5"},      {"try_end", "3"}, {"end_try", "3"},
               {"try_for_agents", "12"}, {"try_for_prop_instances", "16"},     {"op", "1"}});
    // end_try follows try_end with the same code, so code 3 reads as end_try.
    EXPECT_EQ(convert("9 4 0 1 0 12 0 1 0 5 0 1 0 3 0 3 0 1 0").output,
              "(try_begin),\r\n"
              "  (op),\r\n"
              "  (try_for_agents),\r\n"
              "    (op),\r\n"
              "  (else_try),\r\n"
              "    (op),\r\n"
              "  (end_try),\r\n"
              "(end_try),\r\n"
              "(op),\r\n");
    // Below zero gives no blanks, and the depth keeps counting.
    EXPECT_EQ(convert("5 3 0 1 0 4 0 1 0 4 0").output,
              "(end_try),\r\n(op),\r\n(try_begin),\r\n(op),\r\n(try_begin),\r\n");
    // A modified name is not a block word.
    EXPECT_EQ(convert("3 4 0 3221225475 0 1 0").output,
              "(try_begin),\r\n  (neg|this_or_next|end_try),\r\n  (op),\r\n");
    // Loops over scene prop instances (and players) open a level too.
    EXPECT_EQ(convert("3 16 0 1 0 3 0").output, "(try_for_prop_instances),\r\n  (op),\r\n(end_try),\r\n");
}

TEST_F(Conversion, ElseTryBeginIsAnElseTry) {
    // The module system's header declares else_try and then else_try_begin with code 5;
    // the next-entry rule names code 5 else_try_begin.
    catalogue({{"try_begin", "4"}, {"else_try", "5"}, {"else_try_begin", "5"}, {"try_end", "3"}, {"op", "1"}});
    EXPECT_EQ(convert("5 4 0 1 0 5 0 1 0 3 0").output,
              "(try_begin),\r\n  (op),\r\n(else_try_begin),\r\n  (op),\r\n(try_end),\r\n");
}

TEST_F(Conversion, NegativeArgumentCountCarriesTheLineOver) {
    catalogue({{"try_begin", "4"}, {"op", "1"}});
    ConversionResult r = convert("3 1 -1 4 0 1 2 7 8");
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(r.output, "(op(try_begin),\r\n  (op, 7, 8),\r\n");
    // Carried by the last operation: lost.
    r = convert("2 1 0 1 -2");
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(r.output, "(op),\r\n");
}

TEST_F(Conversion, ShortInputStopsWithAReport) {
    catalogue({{"op", "1"}});
    struct Case {
        const char* input;
        const char* output;
    };
    for (const Case& c : std::vector<Case>{
             {"2 1 1 5", "(op, 5),\r\n"},           // ends right after its last word
             {"2 1 1 5 ", "(op, 5),\r\n"},          // ends with a separator
             {"1 1 3 5 6", ""},                     // an argument missing
             {"1 1", ""},                           // the argument count missing
             {"2000000000 1 0", "(op),\r\n"},       // a huge count does not loop on
         }) {
        rep.reports.clear();
        const ConversionResult r = convert(c.input);
        EXPECT_FALSE(r.completed) << c.input;
        EXPECT_EQ(r.output, c.output) << c.input;
        ASSERT_EQ(rep.reports.size(), 1u) << c.input;
        EXPECT_EQ(rep.reports[0].text(), "MainForm:Command2_Click, Err.Number=62 : Error=Input past end of file");
    }
}

TEST_F(Conversion, EmptyOrCountlessInputConvertsNothing) {
    catalogue({{"op", "1"}});
    for (const char* input : {"", "   \r\n", "TXT\r\n", "0 1 0", "-3 1 0"}) {
        const ConversionResult r = convert(input);
        EXPECT_TRUE(r.completed) << input;
        EXPECT_EQ(r.output, "") << input;
    }
    EXPECT_TRUE(rep.reports.empty());
}

TEST_F(Conversion, CountsThatDoNotFit32BitsAreOverflows) {
    catalogue({{"op", "1"}});
    for (const char* input : {"3000000000 1 0", "1 1 3000000000 5"}) {
        rep.reports.clear();
        const ConversionResult r = convert(input);
        EXPECT_FALSE(r.completed);
        ASSERT_EQ(rep.reports.size(), 1u) << input;
        EXPECT_EQ(rep.reports[0].text(), "MainForm:Command2_Click, Err.Number=6 : Error=Overflow");
    }
}

// A block that breaks its own layout is named with the operation and the word: an argument
// that is no whole number of 64 bits stops the conversion (its line would show another
// number), a negative count is named and the conversion goes on as it always did.
TEST_F(Conversion, MalformedBlocksNameOperationAndWord) {
    catalogue({{"op_a", "2133"}, {"op", "1"}});
    struct Case {
        std::string input;
        std::string output;
        bool completed;
        std::string malformed;
    };
    const std::vector<Case> cases = {
        {"1 2133 2 14]0;A 5", "", false,
         "operation 1 of 1 (op_a), argument 1 of 2: \"14]0;A\" is not a whole number of 64 bits"},
        {"2 1 1 5 2133 2 7 1\x1b[2J", "(op, 5),\r\n", false,
         "operation 2 of 2 (op_a), argument 2 of 2: \"1\\x1b[2J\" is not a whole number of 64 bits"},
        {"1 1 1 2.5", "", false, "operation 1 of 1 (op), argument 1 of 1: \"2.5\" is not a whole number of 64 bits"},
        {"1 1 1 18446744073709551616", "", false,
         "operation 1 of 1 (op), argument 1 of 1: \"18446744073709551616\" is not a whole number of 64 bits"},
        {"1 1 1 -9223372036854775809", "", false,
         "operation 1 of 1 (op), argument 1 of 1: \"-9223372036854775809\" is not a whole number of 64 bits"},
        {"1 2147485781 1 -", "", false,
         "operation 1 of 1 (neg|op_a), argument 1 of 1: \"-\" is not a whole number of 64 bits"},
        {"-5 4 0", "", true, "the operation count \"-5\" is negative"},
        {"abc", "", true, "the operation count \"abc\" is not a whole number"},
        {"2x 1 0 1 0", "(op),\r\n(op),\r\n", true, "the operation count \"2x\" is not a whole number"},
        {"1 2133 -1 1 2", "", true, "operation 1 of 1 (op_a): the argument count \"-1\" is negative"},
        {"1 2133 x 5", "", false, "operation 1 of 1 (op_a): the argument count \"x\" is not a whole number"},
        {"2 1 1 5", "(op, 5),\r\n", false, "operation 2 of 2: the block ends before its operation code"},
        {"1 2133", "", false, "operation 1 of 1 (op_a): the block ends before its argument count"},
        {"1 2133 3 5 6", "", false, "operation 1 of 1 (op_a): the block ends before argument 3 of 3"},
        // Sound blocks: the widest words of 64 bits, leading zeros, and nothing at all.
        {"1 1 2 18446744073709551615 -9223372036854775808", "(op, 18446744073709551615=&HFFFFFFFFFFFFFFFF, "
                                                          "-9223372036854775808),\r\n", true, ""},
        {"1 1 1 007", "(op, 007),\r\n", true, ""},
        {"", "", true, ""},
    };
    for (const Case& c : cases) {
        const ConversionResult r = convert(c.input);
        EXPECT_EQ(r.output, c.output) << c.input;
        EXPECT_EQ(r.completed, c.completed) << c.input;
        EXPECT_EQ(r.malformed, c.malformed) << c.input;
    }
    // The offset points at the word.
    const ConversionResult r = convert("1 2133 2 14]0;A 5");
    EXPECT_EQ(r.malformedAt, 9u);
    // With names the same words are refused.
    const ModuleNames none;
    EXPECT_EQ(ConvertBlock(st, "1 2133 1 x", 4, &none, rep).malformed,
              "operation 1 of 1 (op_a), argument 1 of 1: \"x\" is not a whole number of 64 bits");
}

TEST_F(Conversion, SampleBlockConvertsAll36Operations) {
    const std::string_view sample = SampleBlock();
    EXPECT_EQ(sample.size(), 1188u);
    foundation::CollectingReporter loadRep;
    ASSERT_TRUE(loadOperationCodeFromBytes(st, ReadBytes(FixturePath("sample_operations.py")), loadRep).loaded);
    const ConversionResult r = convert(sample);
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(r.declared, 36);
    EXPECT_EQ(r.converted, 36);
    EXPECT_EQ(r.output, ReadBytes(FixturePath("sample_expected.txt")));
    EXPECT_TRUE(rep.reports.empty());
}

TEST_F(Conversion, SampleStopsWhereTheCatalogueLacksACode) {
    foundation::CollectingReporter loadRep;
    std::string cat = ReadBytes(FixturePath("sample_operations.py"));
    const std::string line = "is_currently_night = 2273\r\n";
    cat.erase(cat.find(line), line.size());
    loadOperationCodeFromBytes(st, cat, loadRep);
    const ConversionResult r = convert(SampleBlock());
    EXPECT_TRUE(r.unknownCode);
    EXPECT_EQ(r.converted, 5);
    EXPECT_EQ(r.status, "找不到[2273]对应的code！");
    const std::string expected = ReadBytes(FixturePath("sample_expected.txt"));
    std::size_t fiveLines = 0;
    for (int i = 0; i < 5; ++i) fiveLines = expected.find("\r\n", fiveLines) + 2;
    EXPECT_EQ(r.output, expected.substr(0, fiveLines));
    EXPECT_EQ(SampleBlock().substr(r.failedAt, 9), "2273 0 21");
}

}  // namespace
}  // namespace pyrnik

// A name from a module that holds a quote, a backslash or a control byte would end the quoted
// name early in the pseudo source, or reach a terminal raw: those bytes are escaped, every
// other byte (Chinese text included) is kept.
TEST(QuotedName, EscapesWhatWouldBreakTheQuotes) {
    const std::pair<std::string, std::string> cases[] = {
        {"trp_player", "\"trp_player\""},
        {"say\"hi\"", "\"say\\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"x\x1b]0;t\x07y", "\"x\\x1b]0;t\\x07y\""},
        {"\x7f", "\"\\x7f\""},
        {"\xe5\x85\xb5", "\"\xe5\x85\xb5\""},
        {"", "\"\""},
    };
    for (const auto& [name, expected] : cases) {
        std::string out = "(";
        pyrnik::AppendQuotedName(out, name);
        EXPECT_EQ(out, "(" + expected) << name;
    }
}

// Every control character from a module is escaped in a quoted name and quotes a word written
// outside quotes: C1 controls, bidirectional controls, and stray bytes 0x80 to 0x9F; other
// UTF-8 (continuation bytes of that range included) and other stray bytes are kept.
TEST(QuotedName, EscapesC1AndBidiControlsAndQuotesWordsThatHoldThem) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\xc2\x9b" "2J", "\"a\\xc2\\x9b2J\""},
        {"trp_\xe2\x80\xae" "evil", "\"trp_\\xe2\\x80\\xaeevil\""},
        {"\xe2\x81\xa6x\xe2\x81\xa9", "\"\\xe2\\x81\\xa6x\\xe2\\x81\\xa9\""},
        {"x\x9by", "\"x\\x9by\""},
        {"\xe4\xb8\x85\xff", "\"\xe4\xb8\x85\xff\""},
    };
    for (const auto& [name, expected] : cases) {
        std::string out;
        pyrnik::AppendQuotedName(out, name);
        EXPECT_EQ(out, expected) << expected;
        EXPECT_TRUE(pyrnik::HasControlBytes(name) || name == "\xe4\xb8\x85\xff") << expected;
    }
    std::string word;
    pyrnik::AppendWord(word, "1\x1b[2J");
    EXPECT_EQ(word, "\"1\\x1b[2J\"");
    word.clear();
    pyrnik::AppendWord(word, "4096");
    EXPECT_EQ(word, "4096");
    EXPECT_FALSE(pyrnik::HasControlBytes("\xe4\xb8\x85"));
}
