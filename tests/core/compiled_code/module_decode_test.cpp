// A whole module at once: every file with operation blocks of the fixture module in its
// source-like layout, names or numbers, unknown codes, and files cut short.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/compiled_code/catalogue.h"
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
