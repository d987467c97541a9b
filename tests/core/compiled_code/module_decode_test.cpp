// A whole module at once: every file with operation blocks of the fixture module in its
// source-like layout, names or numbers, unknown codes, and files cut short.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/compiled_code/catalogue.h"
#include "core/compiled_code/conversion.h"
#include "core/compiled_code/module_decode.h"
#include "core/compiled_code/module_names.h"
#include "core/foundation/report.h"
#include "tests/core/converter/test_support.h"

namespace pyrnik {
namespace {

using testing::ReadBytes;

std::filesystem::path ModuleFixture() {
    return std::filesystem::path(OSTREL_FIXTURES_DIR) / "compiled_code" / "module";
}

class ModuleDecode : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string cat =
            ReadBytes(std::filesystem::path(OSTREL_SOURCE_DIR) / "apps" / "pyrnik" / "header_operations.py");
        ASSERT_TRUE(loadOperationCodeFromBytes(st, cat, rep).loaded);
        names = LoadModuleNames(ModuleFixture(), rep);
        ASSERT_TRUE(rep.reports.empty());
    }
    DecodedFile decode(const std::string& file, const ModuleNames* with) {
        return DecodeModuleFile(st, file, ReadBytes(ModuleFixture() / file), with, 4, rep);
    }

    ConverterState st;
    ModuleNames names;
    foundation::CollectingReporter rep;
};

TEST_F(ModuleDecode, EveryFileOfTheFixtureModuleReadsCompletely) {
    for (const DecodableFile& f : DecodableFiles()) {
        const DecodedFile d = decode(std::string(f.file), &names);
        EXPECT_TRUE(d.complete) << f.file;
        EXPECT_TRUE(d.problems.empty()) << f.file << ": " << (d.problems.empty() ? "" : d.problems[0]);
        EXPECT_EQ(d.records, d.declared) << f.file;
        EXPECT_GT(d.blocks, 0) << f.file;
        EXPECT_EQ(d.failedBlocks, 0) << f.file;
        for (unsigned t = 0; t < kTagCount; ++t) EXPECT_EQ(d.counts.unnamed[t], 0u) << f.file << " " << t;
    }
    EXPECT_TRUE(rep.reports.empty());
}

TEST_F(ModuleDecode, SourceLikeLayouts) {
    struct Case {
        const char* file;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {"scripts.txt",
              "scripts = [\n"
              "    (\"game_start\", [\n"
              "        (assign, \"$g_talk_troop\", 0),\n"
              "        (call_script, \"script_init_town\"),\n"
              "    ]),\n"
              "    (\"game_event_party_encounter\", []),\n"
              "    (\"init_town\", [\n"
              "        (call_script, \"script_game_start\"),\n"
              "        (troop_set_slot, \"trp_player\", 2, 5),\n"
              "    ]),\n"
              "]\n"},
             {"menus.txt",
              "game_menus = [\n"
              "    (\"start_game_0\", 0, \"Welcome.\", \"none\", [], [\n"
              "        (\"continue\", [], \"Continue...\", [\n"
              "            (jump_to_menu, \"mnu_start_game_1\"),\n"
              "        ]),\n"
              "        (\"go_back\", [\n"
              "            (eq, \"$cheat_mode\", 1),\n"
              "        ], \"Go_back\", [], \"Door_text\"),\n"
              "    ]),\n"
              "    (\"start_game_1\", 512, \"Choose.\", \"none\", [\n"
              "        (assign, \"$g_talk_troop\", reg0),\n"
              "    ], []),\n"
              "]\n"},
             {"conversation.txt",
              "dialogs = [\n"
              "    [anyone, \"start\", [\n"
              "        (assign, \"$g_talk_troop\", \"trp_player\"),\n"
              "    ], \"{!}Warning.\", \"close_window\", []],\n"
              "    [plyr|\"trp_player\", \"start\", [], \"Hello_{playername}.\", \"lord_talk\", [\n"
              "        (call_script, \"script_init_town\"),\n"
              "    ]],\n"
              "]\n"},
             {"triggers.txt",
              "triggers = [\n"
              "    (0.1, 0, 100000000, [\n"
              "        (assign, \"$g_talk_troop\", 0),\n"
              "    ], [\n"
              "        (call_script, \"script_game_start\"),\n"
              "    ]),\n"
              "]\n"},
             {"mission_templates.txt",
              "mission_templates = [\n"
              "    (\"town_default\", 0, -1, \"Default_town_visit\", [\n"
              "        (0, 4100, 256, 0, 1, [159, 158]),\n"
              "        (1, 4100, 256, 0, 1, []),\n"
              "    ], [\n"
              "        (1, 0, 100000000, [], [\n"
              "            (call_script, \"script_game_event_party_encounter\"),\n"
              "        ]),\n"
              "    ]),\n"
              "]\n"},
             {"item_kinds1.txt",  // version 3: a factions list before the triggers
              "# items with triggers\n"
              "items = [\n"
              "    [\"torch\", [\n"
              "        (-50, [\n"
              "            (call_script, \"script_game_event_party_encounter\"),\n"
              "            (assign, \"$g_player_luck\", \":l0\"),\n"
              "        ]),\n"
              "    ]],\n"
              "]\n"},
         }) {
        EXPECT_EQ(decode(c.file, &names).text, c.text) << c.file;
    }
}

TEST_F(ModuleDecode, WithoutNamesReferencesKeepTheirNumbers) {
    const DecodedFile d = decode("scripts.txt", nullptr);
    EXPECT_NE(d.text.find("(call_script, tag_script2),"), std::string::npos) << d.text;
    EXPECT_NE(d.text.find("(troop_set_slot, 0, 2, 5),"), std::string::npos) << d.text;
    EXPECT_EQ(d.text.find('"' + std::string("trp_")), std::string::npos);
}

TEST_F(ModuleDecode, AnUnknownCodeIsWrittenAsItsNumberAndTheBlockGoesOn) {
    const std::string bytes = "scriptsfile version 1\r\n2\r\na -1\r\n 3 2133 2 1 2 99 1 7 4 0\r\nb -1\r\n 1 99 0\r\n";
    const std::int32_t before = st.catalogue.gOPCount();
    const DecodedFile d = DecodeModuleFile(st, "scripts.txt", bytes, &names, 4, rep);
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(d.text,
              "scripts = [\n"
              "    (\"a\", [\n"
              "        (assign, 1, 2),\n"
              "        (99, 7),\n"
              "        (try_begin),\n"
              "    ]),\n"
              "    (\"b\", [\n"
              "        (99),\n"
              "    ]),\n"
              "]\n");
    EXPECT_EQ(d.unknownCodes, std::vector<std::string>{"99"});  // once per file
    ASSERT_EQ(d.problems.size(), 1u);
    EXPECT_NE(d.problems[0].find("record 0 (a)"), std::string::npos);
    EXPECT_EQ(st.catalogue.gOPCount(), before);  // the caller's catalogue is untouched
}

// A hostile block nested 20,000 deep: the output stays in proportion to the input (each line
// keeps the indentation of the deepest shown level and says how deep it is), with a problem.
TEST_F(ModuleDecode, ADeepBlockKeepsABoundedIndentWithAMarkerAndAReport) {
    constexpr int kDepth = 20000;
    std::string block = std::to_string(2 * kDepth + 1);
    for (int i = 0; i < kDepth; ++i) block += " 4 0";  // try_begin
    block += " 2133 2 1 2";                          // assign, at the bottom
    for (int i = 0; i < kDepth; ++i) block += " 3 0";  // try_end
    const std::string bytes = "scriptsfile version 1\r\n1\r\ndeep -1\r\n " + block + "\r\n";
    const DecodedFile d = DecodeModuleFile(st, "scripts.txt", bytes, &names, 4, rep);
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(d.failedBlocks, 0);
    EXPECT_LT(d.text.size(), bytes.size() * 40) << "output not in proportion to the input";
    const std::string bottom(8 + 2 * static_cast<std::size_t>(kMaxIndentLevels), ' ');
    EXPECT_NE(d.text.find("\n" + bottom + "(assign, 1, 2),  # nested 20000 levels deep\n"), std::string::npos);
    EXPECT_NE(d.text.find("\n" + bottom + "(try_begin),  # nested 41 levels deep\n"), std::string::npos);
    EXPECT_NE(d.text.find("\n" + bottom + "(try_begin),\n"), std::string::npos);  // level 40 as ever
    ASSERT_EQ(d.problems.size(), 1u);
    EXPECT_NE(d.problems[0].find("record 0 (deep): operations nested 20000 levels deep"), std::string::npos)
        << d.problems[0];
    // The block conversion (the window and pyrnik-cli block) caps the same way.
    const ConversionResult r = ConvertBlock(st, block, 4, rep);
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(r.deepest, kDepth);
    EXPECT_EQ(r.deepLines, 2 * (kDepth - kMaxIndentLevels - 1) + 1);  // levels 41 and below, down and up
    EXPECT_LT(r.output.size(), block.size() * 40);
    EXPECT_TRUE(rep.reports.empty());
}

// 16,000 different codes the catalogue lacks, twice: each is listed once and written as its
// number, in one pass (this took quadratic time when every code restarted the block).
TEST_F(ModuleDecode, ManyUnknownCodesAreListedOnceEachAndWrittenAsNumbers) {
    constexpr int kCodes = 16000;
    std::string block = std::to_string(kCodes);
    for (int i = 0; i < kCodes; ++i) block += " " + std::to_string(9000000 + i) + " 1 7";
    const std::string bytes = "scriptsfile version 1\r\n2\r\na -1\r\n " + block + "\r\nb -1\r\n " + block + "\r\n";
    const DecodedFile d = DecodeModuleFile(st, "scripts.txt", bytes, &names, 4, rep);
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(d.failedBlocks, 0);
    ASSERT_EQ(d.unknownCodes.size(), static_cast<std::size_t>(kCodes));
    EXPECT_EQ(d.unknownCodes.front(), "9000000");
    EXPECT_EQ(d.unknownCodes.back(), std::to_string(9000000 + kCodes - 1));
    EXPECT_EQ(d.problems.size(), static_cast<std::size_t>(kCodes));
    EXPECT_NE(d.text.find("        (9015999, 7),\n    ]),\n    (\"b\", [\n        (9000000, 7),\n"), std::string::npos);
}

// The offset of the first raw control byte (C0 but LF, DEL, a C1 sequence, a bidi control,
// a stray byte 0x80 to 0x9F) in text, or npos.
std::size_t RawControlByte(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const foundation::Utf8Sequence u = foundation::Utf8At(text, i);
        if (u.length == 0) {
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0x80 && c <= 0x9F) return i;
            continue;
        }
        if (u.codePoint != '\n' && foundation::IsControlCharacter(u.codePoint)) return i;
        i += u.length - 1;
    }
    return std::string::npos;
}

// Terminal escapes, C1 and bidi controls in every place a module word reaches the readable
// file: names in quotes, flags and states outside them, an unknown code, a malformed argument
// word and the comment that says why its block failed.
TEST_F(ModuleDecode, NoControlByteOfTheModuleReachesTheReadableFileRaw) {
    const std::string esc = "\x1b]0;t\x07\x1b[2J";
    const std::string c1 = "\xc2\x9b" "31m";
    const std::string rlo = "\xe2\x80\xae";
    struct Case {
        const char* file;
        std::string bytes;
        const char* shows;  // a piece of the readable file
    };
    const std::vector<Case> cases = {
        {"scripts.txt", "scriptsfile version 1\r\n1\r\ns" + rlo + "x -1\r\n 1 502 3 1" + esc + " 21 2\r\n",
         "# malformed block: operation 1 of 1 (faction_set_slot), argument 1 of 3: \"1\\x1b]0;t\\x07\\x1b[2J\""},
        {"scripts.txt", "scriptsfile version 1\r\n1\r\ns -1\r\n 1 7\x1b[2J 0\r\n", "(\"7\\x1b[2J\"),"},
        {"scripts.txt", "scriptsfile version 1\r\n1\r\ns -1\r\n 1 2133 2 1 " + c1 + "\r\n",
         "argument 2 of 2: \"\\xc2\\x9b31m\" is not a whole number"},
        {"menus.txt", "menusfile version 1\r\n1\r\nmenu_m 4" + esc + " t" + rlo + " none 0 0\r\n",
         "(\"m\", \"4\\x1b]0;t\\x07\\x1b[2J\", \"t\\xe2\\x80\\xae\", \"none\", [], []),"},
        {"conversation.txt", "dialogsfile version 2\r\n1\r\ndlga_x 7 st" + c1 + " 0 txt nx" + esc + " 0 NO_VOICEOVER\r\n",
         "\"st\\xc2\\x9b31m\", [], \"txt\", \"nx\\x1b]0;t\\x07\\x1b[2J\", []"},
        {"scripts.txt", "scriptsfile version 1\r\n2\r\ns -1\r\n 1 2133 2 1 2\r\nt" + esc,
         "# stopped here: record 1 (t\\x1b]0;t\\x07\\x1b[2J): "},
    };
    for (const Case& c : cases) {
        const DecodedFile d = DecodeModuleFile(st, c.file, c.bytes, &names, 4, rep);
        EXPECT_EQ(RawControlByte(d.text), std::string::npos) << d.text;
        EXPECT_NE(d.text.find(c.shows), std::string::npos) << d.text;
    }
    // A malformed block fails its record's block, and the file reads on.
    const DecodedFile d = DecodeModuleFile(
        st, "scripts.txt", "scriptsfile version 1\r\n2\r\na -1\r\n 1 2133 2 14]0;A 5\r\nb -1\r\n 1 2133 2 1 2\r\n",
        &names, 4, rep);
    EXPECT_TRUE(d.complete);
    EXPECT_EQ(d.failedBlocks, 1);
    ASSERT_EQ(d.problems.size(), 1u);
    EXPECT_EQ(d.problems[0], "record 0 (a): malformed block: operation 1 of 1 (assign), argument 1 of 2: \"14]0;A\" "
                             "is not a whole number of 64 bits");
    EXPECT_NE(d.text.find("    (\"b\", [\n        (assign, 1, 2),\n"), std::string::npos) << d.text;
}

TEST_F(ModuleDecode, AFileCutShortKeepsWhatWasReadAndSaysWhere) {
    for (const DecodableFile& f : DecodableFiles()) {
        const std::string whole = ReadBytes(ModuleFixture() / f.file);
        for (const std::size_t cut : {whole.size() * 2 / 3, whole.size() - 4, std::size_t{30}}) {
            const std::string bytes = whole.substr(0, cut);
            const DecodedFile d = DecodeModuleFile(st, f.file, bytes, &names, 4, rep);
            if (d.complete) continue;  // the cut fell after the last block
            ASSERT_FALSE(d.problems.empty()) << f.file << " " << cut;
            // (a cut inside the count leaves no declared records)
            if (d.declared > 0) {
                EXPECT_LT(d.records, d.declared) << f.file << " " << cut;
            }
            EXPECT_NE(d.text.find("# stopped here"), std::string::npos) << f.file << " " << cut;
        }
    }
    // A huge count in a tiny file reads nothing more than the file holds.
    const DecodedFile d = DecodeModuleFile(st, "simple_triggers.txt", "x\r\n2000000000\r\n1.0 1 2133 2000000000 1\r\n",
                                           &names, 4, rep);
    EXPECT_FALSE(d.complete);
    EXPECT_EQ(d.records, 0);
}

}  // namespace
}  // namespace pyrnik
