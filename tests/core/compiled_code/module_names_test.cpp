// The name table of a module: ids of every kind from a small module folder, missing,
// truncated and damaged files, and the named conversion of blocks with every tag.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/compiled_code/catalogue.h"
#include "core/compiled_code/conversion.h"
#include "core/compiled_code/module_names.h"
#include "core/converter/sample.h"
#include "core/foundation/report.h"
#include "tests/core/converter/test_support.h"

namespace pyrnik {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;

std::filesystem::path ModuleFixture() {
    return std::filesystem::path(OSTREL_FIXTURES_DIR) / "compiled_code" / "module";
}

std::string NameOr(const ModuleNames& names, unsigned tag, std::uint64_t n) {
    const std::optional<std::string_view> id = names.name(tag, n);
    return id ? std::string(*id) : std::string("<none>");
}

TEST(ModuleNames, EveryKindFromItsFile) {
    foundation::CollectingReporter rep;
    const ModuleNames names = LoadModuleNames(ModuleFixture(), rep);
    EXPECT_TRUE(rep.reports.empty()) << (rep.reports.empty() ? "" : rep.reports[0].text());
    struct Case {
        unsigned tag;
        std::uint64_t number;
        const char* id;
        std::size_t count;
    };
    for (const Case& c : std::vector<Case>{
             {0x02, 0, "$g_talk_troop", 3},
             {0x02, 2, "$cheat_mode", 3},  // an empty line holds no variable
             {0x03, 2, "str_yes", 3},
             {0x04, 1, "itm_torch", 2},
             {0x05, 0, "trp_player", 3},
             {0x05, 2, "trp_temp_troop", 3},
             {0x06, 1, "fac_commoners", 2},
             {0x07, 1, "qst_raise_troops", 2},
             {0x08, 1, "pt_looters", 2},
             {0x09, 1, "p_temp_party", 2},  // the header's "version 1" is not the count
             {0x0A, 1, "scn_town_1_center", 2},
             {0x0B, 0, "mst_town_default", 1},
             {0x0C, 1, "mnu_start_game_1", 2},  // "menu_" in the file, "mnu_" in the source
             {0x0D, 0, "script_game_start", 3},
             {0x0D, 2, "script_init_town", 3},
             {0x0E, 1, "psys_torch_fire", 2},
             {0x0F, 1, "spr_light_sun", 2},
             {0x10, 1, "snd_gong", 2},  // the count after the list of sound files
             {0x12, 1, "icon_banner", 2},
             {0x13, 1, "skl_leadership", 2},
             {0x14, 1, "mesh_pic_messenger", 2},
             {0x15, 1, "prsnt_battle", 2},
             {0x16, 1, "qstr_{s17}_has_{reg17}_de", 2},
             {0x17, 1, "track_ambushed_by_neutral", 2},
             {kNamesAnimation, 1, "anim_stand_man", 2},  // the sequences' resources are not ids
         }) {
        EXPECT_EQ(NameOr(names, c.tag, c.number), c.id) << TagName(c.tag);
        EXPECT_EQ(names.count(c.tag), c.count) << TagName(c.tag);
        EXPECT_FALSE(names.name(c.tag, c.count).has_value()) << TagName(c.tag);
    }
    EXPECT_EQ(names.count(0x01), 0u);
    EXPECT_EQ(names.count(0x11), 0u);
}

TEST(ModuleNames, AMissingFileLeavesItsTagUnnamedWithOneReport) {
    ScratchDir dir;
    std::filesystem::copy(ModuleFixture(), dir.path());
    std::filesystem::remove(dir.path() / "troops.txt");
    std::filesystem::remove(dir.path() / "music.txt");
    std::filesystem::remove(dir.path() / "scenes.txt");
    std::filesystem::create_directory(dir.path() / "scenes.txt");  // there, but not a file

    foundation::CollectingReporter rep;
    const ModuleNames names = LoadModuleNames(dir.path(), rep);
    ASSERT_EQ(rep.reports.size(), 3u);
    EXPECT_NE(rep.reports[0].description.find("troops.txt"), std::string::npos);
    EXPECT_NE(rep.reports[1].description.find("scenes.txt"), std::string::npos);
    EXPECT_NE(rep.reports[2].description.find("music.txt"), std::string::npos);
    EXPECT_EQ(rep.reports[0].module, "ModuleNames");
    EXPECT_EQ(names.count(0x05), 0u);
    EXPECT_EQ(names.count(0x0A), 0u);
    EXPECT_EQ(names.count(0x17), 0u);
    EXPECT_EQ(NameOr(names, 0x04, 1), "itm_torch");
}

// A file cut short keeps the ids before the cut (their numbers are right) and is reported
// once; a file whose ids do not match its count, or without a count, names nothing.
TEST(ModuleNames, TruncatedAndDamagedFiles) {
    struct Case {
        const char* file;
        const char* cutBefore;  // the bytes end right before this text; "" for whole
        std::string replaced;   // used instead of the fixture when not empty
        std::size_t kept;
    };
    for (const Case& c : std::vector<Case>{
             {"troops.txt", "trp_temp_troop", "", 2},
             {"troops.txt", "trp_player", "", 0},
             {"scripts.txt", "init_town", "", 2},
             {"strings.txt", "str_yes", "", 2},
             {"map_icons.txt", "2133 2", "", 1},  // inside the second icon's trigger
             {"music.txt", "ambushed", "", 1},
             {"sounds.txt", "snd_gong", "", 1},
             {"actions.txt", "  3.500000", "", 1},  // inside the second animation's sequences
             {"meshes.txt", "", "2\r\nmesh_a 0\r\nmesh_b 0\r\nmesh_c 0\r\n", 0},  // more ids than records
             {"troops.txt", "", "troopsfile version 2\r\nmany\r\ntrp_a A A 0\r\n", 0},  // no count
             {"skills.txt", "", "\r\n", 0},
         }) {
        std::string bytes = c.replaced;
        if (bytes.empty()) {
            bytes = ReadBytes(ModuleFixture() / c.file);
            const std::size_t at = bytes.find(c.cutBefore);
            ASSERT_NE(at, std::string::npos) << c.file << " " << c.cutBefore;
            bytes.resize(at);
        }
        foundation::CollectingReporter rep;
        ModuleNames names;
        EXPECT_FALSE(ReadNameFile(c.file, bytes, names, rep)) << c.file << " " << c.cutBefore;
        ASSERT_EQ(rep.reports.size(), 1u) << c.file << " " << c.cutBefore;
        EXPECT_NE(rep.reports[0].description.find(c.file), std::string::npos);
        unsigned tag = 0;
        for (const NameFile& f : NameFiles())
            if (f.file == c.file) tag = f.tag;
        EXPECT_EQ(names.count(tag), c.kept) << c.file << " " << c.cutBefore;
    }
}

TEST(ModuleNames, AnEmptyTableIsNotAFault) {
    foundation::CollectingReporter rep;
    ModuleNames names;
    EXPECT_TRUE(ReadNameFile("quests.txt", "questsfile version 1\r\n0\r\n", names, rep));
    EXPECT_TRUE(rep.reports.empty());
    EXPECT_FALSE(ReadNameFile("postfx.txt", "1\r\nstand 0\r\n", names, rep));
    EXPECT_EQ(rep.reports.size(), 1u);
}

class NamedConversion : public ::testing::Test {
protected:
    void SetUp() override {
        st.catalogue.add("op", "2133");
        st.catalogue.add("call_script", "1");
        st.catalogue.add("troop_set_slot", "500");
        st.catalogue.add("troop_slot_eq", "540");
        st.catalogue.add("str_store_string", "2320");
        // Two ids for every tag that takes names from files.
        for (unsigned tag = 2; tag < kTagCount; ++tag) {
            if (tag == kTagLocalVariable) continue;
            for (const char* n : {"_0", "_1"}) names.add(tag, "id" + std::to_string(tag), n);
        }
    }
    static std::string Tagged(unsigned tag, std::uint64_t n) { return std::to_string((std::uint64_t{tag} << 56) + n); }

    ConverterState st;
    ModuleNames names;
    foundation::CollectingReporter rep;
};

TEST_F(NamedConversion, EveryTag) {
    for (unsigned tag = 1; tag < kTagCount; ++tag) {
        std::string expected;
        if (tag == kTagRegister) expected = "reg1";
        else if (tag == kTagLocalVariable) expected = "\":l1\"";
        else expected = "\"id" + std::to_string(tag) + "_1\"";
        NameCounts counts;
        const ConversionResult r =
            ConvertBlock(st, "2 2133 2 " + Tagged(tag, 1) + " 7 2133 1 " + Tagged(tag, 2), 4, &names, rep, &counts);
        ASSERT_TRUE(r.completed) << tag;
        const std::string today = DecodeArgument(Tagged(tag, 2), 4, rep);
        // Registers and local variables need no table; a number past the table keeps its form.
        const std::string second = tag == kTagRegister ? "reg2" : tag == kTagLocalVariable ? "\":l2\"" : today;
        EXPECT_EQ(r.output, "(op, " + expected + ", 7),\r\n(op, " + second + "),\r\n") << TagName(tag);
        const bool bothNamed = tag == kTagRegister || tag == kTagLocalVariable;
        EXPECT_EQ(counts.named[tag], bothNamed ? 2u : 1u) << TagName(tag);
        EXPECT_EQ(counts.unnamed[tag], bothNamed ? 0u : 1u) << TagName(tag);
    }
    EXPECT_TRUE(rep.reports.empty());
}

TEST_F(NamedConversion, WordsThatAreNotTaggedReferencesStayAsToday) {
    // short numbers, negative numbers, an untagged large number, the top byte 0x18 and above
    const std::string block = "1 2133 5 12345 -1 123456 " + Tagged(0x18, 1) + " 18446744073709551615";
    const ConversionResult named = ConvertBlock(st, block, 4, &names, rep);
    const ConversionResult plain = ConvertBlock(st, block, 4, rep);
    EXPECT_EQ(named.output, plain.output);
}

TEST_F(NamedConversion, WithoutNamesTheOutputIsTodays) {
    ConverterState shipped;
    ASSERT_TRUE(loadOperationCodeFromBytes(
                    shipped, ReadBytes(std::filesystem::path(OSTREL_SOURCE_DIR) / "apps" / "pyrnik" / "header_operations.py"), rep)
                    .loaded);
    const ConversionResult a = ConvertBlock(shipped, SampleBlock(), 4, nullptr, rep);
    const ConversionResult b = ConvertBlock(shipped, SampleBlock(), 4, rep);
    EXPECT_TRUE(a.completed);
    EXPECT_EQ(a.output, b.output);
}

TEST_F(NamedConversion, PlainNumbersWhereTheOperationTakesAKnownKind) {
    NameCounts counts;
    const ConversionResult r = ConvertBlock(
        st, "5 1 2 1 1  500 3 0 1 1  2147484188 3 1 0 1  500 3 5 0 0  2320 2 1 1", 4, &names, rep, &counts);
    EXPECT_EQ(r.output,
              "(call_script, \"id13_1\", 1),\r\n"          // a script, then an argument of any kind
              "(troop_set_slot, \"id5_0\", 1, 1),\r\n"
              "(neg|troop_slot_eq, \"id5_1\", 0, 1),\r\n"  // modifiers do not change the kinds
              "(troop_set_slot, 5, 0, 0),\r\n"             // past the table: the number
              "(str_store_string, 1, 1),\r\n");            // string registers, not string ids
    EXPECT_EQ(counts.namedPlain, 3u);
    // Without names the same block keeps every number.
    EXPECT_EQ(ConvertBlock(st, "1 1 1 1", 4, rep).output, "(call_script, 1),\r\n");
}

}  // namespace
}  // namespace pyrnik
