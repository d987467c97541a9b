// The way back: decoded files built over the module's own, byte for byte without edits, one
// word for one changed number, and every malformed edit refused with its line.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/compiled_code/catalogue.h"
#include "core/compiled_code/module_build.h"
#include "core/compiled_code/module_decode.h"
#include "core/compiled_code/module_names.h"
#include "core/foundation/report.h"
#include "tests/core/converter/test_support.h"

namespace pyrnik {
namespace {

using testing::ReadBytes;

// The fixture module folder, which gives both the files for the round trips and the names loaded
// in SetUp.
std::filesystem::path ModuleFixture() {
    return std::filesystem::path(OSTREL_FIXTURES_DIR) / "compiled_code" / "module";
}

// Replaces the first occurrence only. A missing from is a test failure and returns s unchanged, so
// later expectations still run.
std::string Replaced(std::string s, std::string_view from, std::string_view to) {
    const std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// Drops each CR that comes right before an LF; a CR anywhere else stays.
std::string LfOnly(std::string s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
    return out;
}

// CR LF and LF alternating line by line.
std::string Mixed(const std::string& s) {
    // lf flips at each CR LF, and the CR is dropped when lf turns true. So the first line ends in
    // LF alone, the second keeps CR LF, the third LF alone, and so on.
    std::string out;
    bool lf = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
            lf = !lf;
            if (lf) continue;
        }
        out += s[i];
    }
    return out;
}

// A script file with a try block, an else_try, a plain troop, a plain script and locals.
const std::string kScripts =
    "scriptsfile version 1\r\n2\r\n"
    "edited -1\r\n"
    " 9 2133 2 1224979098644774912 1 4 0 31 2 1224979098644774912 1 2133 2 144115188075855872 5 5 0 "
    "2133 2 144115188075855872 6 3 0 1528 2 0 7 1 1 2 \r\n"
    "other -1\r\n"
    " 1 2133 2 144115188075855873 3 \r\n";

// The older items edition: no factions list after an item.
const std::string kItemsEdition2 =
    "itemsfile version 2\r\n2\r\n"
    " itm_no_item INVALID_ITEM INVALID_ITEM 1  invalid_item 0  12582914 9223388529554358287 3 0 1.500000 100 0 0 0 0 "
    "0 103 0 90 0 522 528\r\n0\r\n\r\n"
    " itm_torch Torch Torch 1  club 0  4194306 9223388529554358286 11 0 2.500000 100 0 0 0 0 0 95 0 95 0 256 523\r\n"
    "1\r\n-50.000000  2 1 1 936748722493063169 2133 2 144115188075855873 1224979098644774912 \r\n\r\n";

class ModuleBuild : public ::testing::Test {
protected:
    // header is kept because build reads the assigning operations from it. sourceForms true
    // selects the exact form, whose text starts with kExactFormsLine. In these tests indexIds
    // follows every change to a name table before the table is used.
    void SetUp() override {
        header = ReadBytes(std::filesystem::path(OSTREL_SOURCE_DIR) / "apps" / "pyrnik" / "header_operations.py");
        ASSERT_TRUE(loadOperationCodeFromBytes(st, header, rep).loaded);
        st.sourceForms = true;
        names = LoadModuleNames(ModuleFixture(), rep);
        names.indexIds();
        ASSERT_TRUE(rep.reports.empty());
    }
    // Decodes without a kinds analysis and demands a complete decode with no problems, so each
    // build starts from a full text.
    std::string decode(const std::string& file, const std::string& bytes, const ModuleNames& with) {
        const DecodedFile d = DecodeModuleFile(st, file, bytes, &with, 4, rep);
        EXPECT_TRUE(d.complete && d.problems.empty()) << file;
        return d.text;
    }
    // with falls back to the fixture names. The argument limits are given as a function that
    // learns them from the original bytes, so how many arguments an operation may take follows
    // what the module itself uses.
    BuiltFile build(const std::string& file, const std::string& source, const std::string& original,
                    const ModuleNames* with = nullptr) {
        SourceBuilder b(st.catalogue, with ? *with : names);
        b.setAssigningOperations(ReadAssigningOperations(header));
        b.setArgumentLimits([&] {
            SourceBuilder::ArgumentLimits limits;
            LearnArgumentLimits(limits, file, original);
            return limits;
        });
        return b.buildFile(file, source, original);
    }

    std::string header;
    ConverterState st;
    ModuleNames names;
    foundation::CollectingReporter rep;
};

// Every decodable fixture file, plus the older items edition and kScripts, is decoded and built
// back in both source forms and with CR LF, LF-only and mixed line ends. The result must equal the
// input byte for byte, with nothing counted as changed.
TEST_F(ModuleBuild, EveryFileKindRoundTripsInEveryLineEndStyle) {
    struct Input {
        std::string file;
        std::string bytes;
    };
    std::vector<Input> inputs;
    for (const DecodableFile& f : DecodableFiles())
        inputs.push_back({std::string(f.file), ReadBytes(ModuleFixture() / std::string(f.file))});
    inputs.push_back({"item_kinds1.txt", kItemsEdition2});
    inputs.push_back({"scripts.txt", kScripts});
    // Both forms of the source: the readable one and the one whose every word reads back alone.
    for (const bool exact : {true, false}) {
        st.sourceForms = exact;
        for (const Input& in : inputs) {
            for (const std::string& bytes : {in.bytes, LfOnly(in.bytes), Mixed(in.bytes)}) {
                // Each variant is decoded and built against itself, so its own line ends must come
                // back.
                const BuiltFile b = build(in.file, decode(in.file, bytes, names), bytes);
                // The message reads errors[0] only when the assertion fails, that is, when errors
                // is not empty.
                ASSERT_TRUE(b.errors.empty()) << in.file << ": " << b.errors[0].text();
                EXPECT_EQ(b.bytes, bytes) << in.file << " exact " << exact;
                EXPECT_FALSE(b.changed) << in.file;
                EXPECT_EQ(b.changedBlocks, 0) << in.file;
            }
        }
    }
    EXPECT_TRUE(rep.reports.empty());
}

// In the exact form, plain words are bare names and tagged ones quoted: the plain 0 reads back as
// trp_player, the plain 2 as script_init_town, and the global stays quoted.
TEST_F(ModuleBuild, TheSourceTellsPlainNumbersFromReferences) {
    const std::string text = decode("scripts.txt", kScripts, names);
    // rfind at position 0 matches only at the start, so this tests that the text begins with these
    // two lines.
    EXPECT_EQ(text.rfind(std::string(kExactFormsLine) + "\nscripts = [\n", 0), 0u) << text;
    EXPECT_NE(text.find("(troop_add_gold, trp_player, 7),"), std::string::npos) << text;     // plain 0
    EXPECT_NE(text.find("(call_script, script_init_town),"), std::string::npos) << text;    // plain 2
    EXPECT_NE(text.find("(assign, \"$g_talk_troop\", 5),"), std::string::npos) << text;    // tagged
    // An id that names two objects reads back to neither: the decoder writes the number.
    ModuleNames twice = names;
    // A global variable also named trp_player makes that id ambiguous. The decoder then writes 0,
    // and building with the same table must still give kScripts unchanged.
    twice.add(kTagVariable, "", "trp_player");
    twice.indexIds();
    const std::string numbered = decode("scripts.txt", kScripts, twice);
    EXPECT_NE(numbered.find("(troop_add_gold, 0, 7),"), std::string::npos) << numbered;
    const BuiltFile b = build("scripts.txt", numbered, kScripts, &twice);
    EXPECT_TRUE(b.errors.empty() && b.bytes == kScripts);
    // In this form a quoted name is the reference, also where the module had the plain number.
    const BuiltFile quoted = build("scripts.txt", Replaced(text, "trp_player, 7", "\"trp_player\", 7"), kScripts);
    ASSERT_TRUE(quoted.errors.empty());
    // Quoting trp_player makes it a reference even where the module had the plain 0, so that one
    // word is replaced by a tagged word and nothing else moves.
    EXPECT_EQ(quoted.bytes, Replaced(kScripts, "1528 2 0 7", "1528 2 360287970189639680 7"));
    // A source saved with CR LF line ends reads the same.
    std::string crlf;
    // Turns each LF into CR LF to check that a CR LF source builds the same bytes.
    for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const BuiltFile again = build("scripts.txt", crlf, kScripts);
    EXPECT_TRUE(again.errors.empty() && again.bytes == kScripts);
}

// Each case applies its edits to the decoded text and the matching edits to kScripts, and the
// build must give exactly that and mark the file changed. The added operation raises the count
// from 9 to 10 and appends its words. The removed else_try lowers it to 8 and drops "5 0". neg
// turns code 31 into 2147483679, which is 31 plus 2^31.
TEST_F(ModuleBuild, EditsChangeOnlyTheirWords) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> source;    // edits of the decoded text
        std::vector<std::pair<std::string, std::string>> compiled;  // what they do to the file
    };
    const Case cases[] = {
        {"a number", {{"\"$g_talk_troop\", 5)", "\"$g_talk_troop\", 9)"}}, {{" 144115188075855872 5 5 0", " 144115188075855872 9 5 0"}}},
        {"a plain troop by its name", {{"trp_player, 7", "trp_temp_troop, 7"}}, {{"1528 2 0 7", "1528 2 2 7"}}},
        {"a reference by its name", {{"\"$g_player_luck\", 3", "\"$g_talk_troop\", 3"}}, {{"144115188075855873 3", "144115188075855872 3"}}},
        {"a local and a register in other forms", {{"\"$g_player_luck\", 3", "\":l2\", reg4"}},
         {{"144115188075855873 3", "1224979098644774914 72057594037927940"}}},
        {"an added operation",
         {{"(call_script, script_init_town),", "(call_script, script_init_town),\n        (assign, \":l1\", \":l0\"),"}},
         {{" 9 2133", " 10 2133"}, {"1 1 2 \r\n", "1 1 2 2133 2 1224979098644774913 1224979098644774912 \r\n"}}},
        {"a removed else_try", {{"(else_try_begin),\n", ""}}, {{" 9 2133", " 8 2133"}, {"144115188075855872 5 5 0 2133", "144115188075855872 5 2133"}}},
        {"a modifier", {{"(eq, \":l0\", 1)", "(neg|eq, \":l0\", 1)"}}, {{" 31 2 1224979098644774912", " 2147483679 2 1224979098644774912"}}},
        {"a script's name", {{"(\"other\"", "(\"renamed\""}}, {{"other -1", "renamed -1"}}},
    };
    // Every case edits the same decoded text, each starting over from it.
    const std::string decoded = decode("scripts.txt", kScripts, names);
    for (const Case& c : cases) {
        std::string source = decoded;
        for (const auto& [from, to] : c.source) source = Replaced(source, from, to);
        std::string expected = kScripts;
        for (const auto& [from, to] : c.compiled) expected = Replaced(expected, from, to);
        const BuiltFile b = build("scripts.txt", source, kScripts);
        ASSERT_TRUE(b.errors.empty()) << c.what << ": " << b.errors[0].text();
        EXPECT_EQ(b.bytes, expected) << c.what;
        EXPECT_TRUE(b.changed) << c.what;
    }
}

// The readable source quotes a plain number named by its kind as it quotes a reference: the
// module's word says which it was, and a quoted name in a new operation is a reference.
TEST_F(ModuleBuild, TheReadableFormTakesPlainOrTaggedFromTheModule) {
    // The readable form quotes trp_player although the module wrote a plain 0. The edited
    // operation keeps the plain word (0 8), while the added one with the same quoted name is built
    // as a tagged word, and the count goes from 9 to 10.
    st.sourceForms = false;
    const std::string decoded = decode("scripts.txt", kScripts, names);
    ASSERT_NE(decoded.find("(troop_add_gold, \"trp_player\", 7),"), std::string::npos) << decoded;
    std::string source = Replaced(decoded, "(troop_add_gold, \"trp_player\", 7),",
                                  "(troop_add_gold, \"trp_player\", 8),\n        (troop_add_gold, \"trp_player\", 9),");
    const BuiltFile b = build("scripts.txt", source, kScripts);
    ASSERT_TRUE(b.errors.empty()) << b.errors[0].text();
    EXPECT_EQ(b.bytes, Replaced(Replaced(kScripts, " 9 2133", " 10 2133"), "1528 2 0 7",
                                "1528 2 0 8 1528 2 360287970189639680 9"));
    // A short tag form matches the module's longer number with the same last digits.
    const std::string big = Replaced(kScripts, "144115188075855873 3", "144115188075921409 3");  // variable 0x10001
    // The decoder shows this word as tag_variable1. Editing only its value keeps
    // 144115188075921409 in the built file rather than a different tagged word.
    const std::string shown = decode("scripts.txt", big, names);
    ASSERT_NE(shown.find("(assign, tag_variable1, 3)"), std::string::npos) << shown;
    const BuiltFile t = build("scripts.txt", Replaced(shown, "tag_variable1, 3", "tag_variable1, 4"), big);
    ASSERT_TRUE(t.errors.empty());
    EXPECT_EQ(t.bytes, Replaced(big, "144115188075921409 3", "144115188075921409 4"));
    st.sourceForms = true;
    // In the exact form the same word is written as its decimal with the hex after =&H, so it
    // reads back on its own.
    EXPECT_NE(decode("scripts.txt", big, names).find("(assign, 144115188075921409=&H0200000000010001, 3)"), std::string::npos);
}

TEST_F(ModuleBuild, FieldsOutsideTheBlocksAndTheItemsWithTriggers) {
    const std::string triggers = ReadBytes(ModuleFixture() / "triggers.txt");
    // The trigger's 0.1, edited in the source, comes back as 0.250000, the six-decimal form the
    // file uses; every other byte stays.
    const BuiltFile t = build("triggers.txt", Replaced(decode("triggers.txt", triggers, names), "(0.1, 0,", "(0.25, 0,"), triggers);
    ASSERT_TRUE(t.errors.empty());
    EXPECT_EQ(t.bytes, Replaced(triggers, "0.100000 ", "0.250000 "));
    // Only the block of the item changes; the item's other words stay as the file has them.
    const std::string items = Replaced(decode("item_kinds1.txt", kItemsEdition2, names), "(-50, [", "(-25, [");
    const BuiltFile i = build("item_kinds1.txt", items, kItemsEdition2);
    ASSERT_TRUE(i.errors.empty());
    EXPECT_EQ(i.bytes, Replaced(kItemsEdition2, "-50.000000", "-25.000000"));
}

// The first "[plyr|\"trp_player\", " in the decoded text matches the partner word 65536 in the
// bytes. Each case swaps that text and expects only that word replaced in place. 65538 is the same
// flag with troop 2, trp_temp_troop, which is also troop 2 in the edits test. An unknown troop and
// an unknown flag must give errors.
TEST_F(ModuleBuild, ADialogPartnerIsBuiltFromItsFlagsAndTroop) {
    const std::string bytes = ReadBytes(ModuleFixture() / "conversation.txt");
    const std::string decoded = decode("conversation.txt", bytes, names);
    const std::size_t at = decoded.find("[plyr|\"trp_player\", ");
    ASSERT_NE(at, std::string::npos) << decoded;
    // Searched with a space on each side, so a longer number containing 65536 does not match.
    const std::size_t partner = bytes.find(" 65536 ");  // plyr | troop 0
    ASSERT_NE(partner, std::string::npos) << bytes;
    struct Case {
        const char* to;
        const char* word;  // the partner word written; nullptr: refused
    };
    const Case cases[] = {
        {"[plyr|\"trp_temp_troop\", ", " 65538 "},
        {"[plyr|repeat_for_troops|\"trp_player\", ", " 77824 "},
        {"[anyone, ", " 4095 "},
        {"[plyr|auto_proceed|7, ", " 327687 "},
        {"[plyr|\"trp_nobody\", ", nullptr},
        {"[plyr|sometimes, ", nullptr},
    };
    for (const Case& c : cases) {
        std::string source = decoded;
        source.replace(at, std::string_view("[plyr|\"trp_player\", ").size(), c.to);
        const BuiltFile b = build("conversation.txt", source, bytes);
        if (!c.word) {
            EXPECT_FALSE(b.errors.empty()) << c.to;
            continue;
        }
        ASSERT_TRUE(b.errors.empty()) << c.to << ": " << b.errors[0].text();
        std::string expected = bytes;
        // Replaces the seven characters of " 65536 " with the expected word, whose length may
        // differ, as " 4095 " and " 327687 " do.
        expected.replace(partner, 7, c.word);
        EXPECT_EQ(b.bytes, expected) << c.to;
    }
}

// Each case breaks the decoded text with one replacement. The build must give no bytes, and its
// first error must hold the message and name scripts.py as the file. It must also give a column of
// at least 1 and the line of the edit, or of lineOf where the error lands elsewhere.
TEST_F(ModuleBuild, MalformedEditsNameTheirLineAndBuildNothing) {
    struct Case {
        const char* what;
        std::string from, to;
        const char* message;
        const char* lineOf = nullptr;  // the text whose line the error names, when not the edit's
    };
    const Case cases[] = {
        {"unknown operation", "(troop_add_gold,", "(troop_add_golds,", "unknown operation \"troop_add_golds\""},
        {"unknown modifier", "(eq,", "(not|eq,", "unknown modifier"},
        {"arguments to try_begin", "(try_begin)", "(try_begin, 1)", "try_begin takes no arguments, not 1"},
        {"more arguments than the module gives", "trp_player, 7)", "trp_player, 7, 8)", "at most 2 arguments"},
        {"a name the module lacks", "trp_player, 7", "trp_nobody, 7", "no object named trp_nobody"},
        {"a reference the module lacks", "\"$g_player_luck\"", "\"$g_nobody\"", "no object named \"$g_nobody\""},
        {"a local before it is set", "(assign, \":l0\", 1)", "(assign, \":l0\", \":l5\")", "\":l5\" is used before it is set"},
        {"try_begin removed", "(try_begin),\n", "", "else_try_begin without a try_begin", "(else_try_begin)"},
        {"end_try removed", "(end_try),\n", "", "try_begin is not ended", "(try_begin)"},
        {"a missing comma", "\"$g_player_luck\", 3", "\"$g_player_luck\" 3", "\",\" or \")\" expected"},
        {"an unclosed text", "\"$g_player_luck\", 3", "\"$g_player_luck, 3", "does not end on its line"},
        {"a record removed", "    (\"other\", [\n        (assign, \"$g_player_luck\", 3),\n    ]),\n", "",
         "adding or removing records", "scripts = ["},
        {"a script name with a blank", "(\"other\"", "(\"oth er\"", "one word"},
    };
    const std::string decoded = decode("scripts.txt", kScripts, names);
    for (const Case& c : cases) {
        ASSERT_NE(decoded.find(c.from), std::string::npos) << c.what;
        const std::string source = Replaced(decoded, c.from, c.to);
        // The edit's offset in decoded is also its offset in source, since Replaced changes
        // nothing before it. lineOf is looked for in the edited source instead.
        const std::size_t at = c.lineOf ? source.find(c.lineOf) : decoded.find(c.from);
        const BuiltFile b = build("scripts.txt", source, kScripts);
        ASSERT_FALSE(b.errors.empty()) << c.what;
        EXPECT_TRUE(b.bytes.empty()) << c.what;
        const BuildError& e = b.errors[0];
        EXPECT_NE(e.message.find(c.message), std::string::npos) << c.what << ": " << e.text();
        EXPECT_EQ(e.file, "scripts.py");
        EXPECT_GT(e.column, 0u);
        // The error stands on the edited line (a removed line: the next one).
        const auto line = static_cast<std::uint32_t>(std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(at), '\n') + 1);
        EXPECT_EQ(e.line, line) << c.what << ": " << e.text();
    }
}

// A module block the conversion stops in shows only its start in the source: built from it, the
// block would come back shorter, so the build refuses it and gives no bytes.
TEST_F(ModuleBuild, AMalformedModuleBlockIsRefusedNotShortened) {
    // Three argument lists the decoder cannot read through: a word that is not a number, a hex
    // word, and a count of -1. The decoded text then holds only the block's start, and building it
    // would lose words, so an error and empty bytes are required.
    for (const std::string arguments : {"2 144115188075855872 12ab34", "2 7 0x5", "-1 5"}) {
        const std::string triggers = "triggersfile version 1\r\n1\r\n0.100000 0.000000 100000000.000000  1 2133 " +
                                     arguments + " 0  0 \r\n";
        const DecodedFile d = DecodeModuleFile(st, "triggers.txt", triggers, &names, 4, rep);
        const BuiltFile b = build("triggers.txt", d.text, triggers);
        ASSERT_FALSE(b.errors.empty()) << arguments;
        EXPECT_TRUE(b.bytes.empty()) << arguments;
    }
}

// The added global named trp_temp_troop comes after the fixture's variables, so its index is
// names.count(kTagVariable). The single error must list both candidates, troop 2 and that
// variable.
TEST_F(ModuleBuild, ANameOfSeveralObjectsIsRefusedWithItsCandidates) {
    ModuleNames twice = names;
    twice.add(kTagVariable, "", "trp_temp_troop");
    twice.indexIds();
    const std::string source = Replaced(decode("scripts.txt", kScripts, names), "trp_player, 7", "trp_temp_troop, 7");
    const BuiltFile b = build("scripts.txt", source, kScripts, &twice);
    ASSERT_EQ(b.errors.size(), 1u);
    const std::string& m = b.errors[0].message;
    EXPECT_NE(m.find("\"trp_temp_troop\" names 2 objects of the module:"), std::string::npos) << m;
    EXPECT_NE(m.find(" tag_troop 2"), std::string::npos) << m;
    EXPECT_NE(m.find(" tag_variable " + std::to_string(names.count(kTagVariable))), std::string::npos) << m;
}

// buildBlock takes bare lines with no original file. Its words are the operation count followed by
// each operation's code, argument count and arguments.
TEST_F(ModuleBuild, OneBlockFromItsLines) {
    SourceBuilder b(st.catalogue, names);
    const SourceBuilder::Block ok = b.buildBlock("(assign, \":l0\", 1),\n(troop_add_gold, trp_player, \":l0\"),\n");
    ASSERT_TRUE(ok.errors.empty()) << ok.errors[0].text();
    EXPECT_EQ(ok.words, "2 2133 2 1224979098644774912 1 1528 2 0 1224979098644774912");
    const SourceBuilder::Block bad = b.buildBlock("(assign, \":l0\", 1),\n(troop_add_gold, trp_nobody, \":l0\"),\n");
    ASSERT_EQ(bad.errors.size(), 1u);
    EXPECT_EQ(bad.errors[0].line, 2u);
    // Column 18 is where trp_nobody starts, after the 17 characters of "(troop_add_gold, ", and
    // the failed block gives no words.
    EXPECT_EQ(bad.errors[0].column, 18u);
    EXPECT_TRUE(bad.words.empty());
}

}  // namespace
}  // namespace pyrnik
