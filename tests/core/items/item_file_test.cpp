// item_kinds1.txt: reader and writer of both editions, refusals, weights, type codes, names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/items/item_names.h"
#include "core/items/item_txt.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

// Bytes of the fixture item file of the named edition, classic or newer.
std::string fixtureItems(const std::string& edition) {
    return readBytes(fixtureModule(edition) / "item_kinds1.txt");
}

struct ItemModule {
    // dir is declared before env, so it already exists when env is built from its path; the bytes
    // are then written into it as item_kinds1.txt.
    explicit ItemModule(const std::string& bytes) : env(dir.dirText()) {
        writeBytes(dir / "item_kinds1.txt", bytes);
    }
    // Loads from the file in the temp directory rather than from the bytes directly.
    bool load() { return LoadItemFile(table, env.env); }
    std::string saved() const { return readBytes(dir / "item_kinds1.txt"); }
    TempDir dir;
    TestEnv env;
    ItemTable table;
};

// A pattern missing from the fixture fails the test instead of leaving the data unchanged and the
// case untested.
std::string replaceFirst(std::string s, const std::string& from, const std::string& to) {
    const auto p = s.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    if (p != std::string::npos) s.replace(p, from.size(), to);
    return s;
}

// A one-item classic file: header, item count 1, the item line with two meshes, and a trigger
// count of 0.
const char* kOneItem =
    "x y 3\r\n1\r\n a B C 2  m1 0  m2 1  2 1 100 0 1.5 100 0 0 0 0 0 95 0 90 0 0 281\r\n0\r\n";

// --- both editions -------------------------------------------------------------------------

class ItemEditions : public ::testing::TestWithParam<const char*> {};

TEST_P(ItemEditions, LoadThenSaveGivesTheSameBytes) {
    const std::string original = fixtureItems(GetParam());
    ItemModule m(original);
    ASSERT_TRUE(m.load()) << ::testing::PrintToString(m.env.reports());
    EXPECT_TRUE(m.env.reports().empty());
    ASSERT_TRUE(saveItemfile(m.table, m.env.env));
    // An unchanged load and save must give back every byte of the file, in either edition.
    EXPECT_EQ(m.saved(), original);
}

TEST_P(ItemEditions, FieldsLandWhereTheEditionPutsThem) {
    const bool newer = std::string(GetParam()) == "newer";
    ItemModule m(fixtureItems(GetParam()));
    ASSERT_TRUE(m.load());
    EXPECT_EQ(ItemEditionOf(m.table.gItemHeader), newer ? ItemEdition::WithFactions : ItemEdition::Classic);
    ASSERT_EQ(m.table.gItemCount, 5);
    ASSERT_EQ(m.table.gItems.size(), 5u);

    const ItemRecord& arrows = m.table.gItems[1];
    EXPECT_EQ(arrows.index, 1);
    EXPECT_EQ(arrows.meshCount, 3);
    EXPECT_EQ(arrows.meshNames[2], "quiver");
    // Mesh flags and attack actions stay as decimal text, so values beyond signed range such as
    // these survive.
    EXPECT_EQ(arrows.meshFlags[1], "2305843009213693952");
    EXPECT_EQ(arrows.meshNames[3], ""); // beyond the count
    EXPECT_EQ(arrows.attackActions, "2147483648");
    EXPECT_EQ(arrows.maxAmmo, 30);
    const std::vector<std::string> factions =
        newer ? std::vector<std::string>{"3", "4"} : std::vector<std::string>{};
    EXPECT_EQ(arrows.factions, factions);
    EXPECT_EQ(arrows.dispName, "");

    EXPECT_EQ(m.table.gItems[2].meshNames[1], "sword_viking_c_scabbard "); // its trailing blank kept

    const ItemRecord& mail = m.table.gItems[3];
    EXPECT_EQ(mail.triggerCount, 2);
    EXPECT_EQ(mail.triggerLines[1], "-100.0 0 1  0  0  "); // verbatim, inner and trailing blanks

    const ItemRecord& ring = m.table.gItems[4];
    EXPECT_EQ(ring.meshCount, 0);
    // Unsigned 64-bit flags, negative numbers and a six-decimal weight are all held as read.
    EXPECT_EQ(ring.flags, "18446744073709551615");
    EXPECT_EQ(ring.price, -250);
    EXPECT_EQ(ring.headArmor, -5);
    EXPECT_EQ(ring.thrustDamage, -300);
    EXPECT_EQ(ring.weight, "0.250000");
}

TEST_P(ItemEditions, EntryTextIsTheItemsPartOfTheFile) {
    const std::string original = fixtureItems(GetParam());
    ItemModule m(original);
    ASSERT_TRUE(m.load());
    const ItemEdition e = ItemEditionOf(m.table.gItemHeader);
    for (const ItemRecord& it : m.table.gItems) {
        const std::string entry = ItemEntryText(it, e);
        EXPECT_NE(original.find(entry), std::string::npos) << it.id;
        // Each entry ends with the CR LF of its last line followed by one more, as in the file.
        EXPECT_EQ(entry.substr(entry.size() - 4), "\r\n\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(BothEditions, ItemEditions, ::testing::Values("classic", "newer"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

// --- reading ---------------------------------------------------------------------------------

TEST(ItemReader, OneItemComesBackWithItsWeightInSixDecimals) {
    ItemModule m(kOneItem);
    ASSERT_TRUE(m.load());
    EXPECT_EQ(m.table.gItems[0].weight, "1.5"); // kept as read
    // Unchanged, the item is written as read; in the layout (nothing kept of the bytes read, as
    // for a changed item) the weight has six decimals.
    ASSERT_TRUE(saveItemfile(m.table, m.env.env));
    EXPECT_EQ(m.saved(), kOneItem);
    // Clearing the source drops the bytes read, so the writer formats every item from its fields.
    m.table.source.clear();
    ASSERT_TRUE(saveItemfile(m.table, m.env.env));
    EXPECT_EQ(
        m.saved(),
        "x y 3\r\n1\r\n a B C 2  m1 0  m2 1  2 1 100 0 1.500000 100 0 0 0 0 0 95 0 90 0 0 281\r\n0\r\n\r\n");
    // The last progress message is the one for the save.
    EXPECT_EQ(m.env.progress.informs.back(), "save ok\r\n");

    // With a mesh count of 0 the mesh names drop out of the entry although the record still holds
    // them.
    m.table.gItems[0].meshCount = 0;
    EXPECT_EQ(ItemEntryText(m.table.gItems[0], ItemEdition::Classic),
              " a B C 0  2 1 100 0 1.500000 100 0 0 0 0 0 95 0 90 0 0 281\r\n0\r\n\r\n");
}

TEST(ItemReader, TheItemLineIsTokensButTriggerLinesAreWholeLines) {
    // Line breaks and blank lines inside the item line act as blanks between tokens; after the
    // trigger count, each trigger is read as a whole line.
    const std::string odd = "x y 3\n1\n a B C\n 2 m1  0\n\n m2 1 2 1\n2.5 0 1.5 100 0 0 0 0 0 95 0 90 0 0 "
                            "281\n2\n\n\n  -50.0  3 1  \nlast\n";
    ItemModule m(odd);
    ASSERT_TRUE(m.load()) << ::testing::PrintToString(m.env.reports());
    const ItemRecord& it = m.table.gItems[0];
    EXPECT_EQ(it.meshNames[1], "m2");
    EXPECT_EQ(it.price, 2);                          // integer-token rule: 2.5 rounds to the even 2
    EXPECT_EQ(it.triggerLines[0], "  -50.0  3 1  "); // blank lines before it skipped
    EXPECT_EQ(it.triggerLines[1], "last");
    m.table.source.clear(); // written in the layout
    ASSERT_TRUE(saveItemfile(m.table, m.env.env));
    EXPECT_NE(m.saved().find(" 2 1 2 0 1.500000 "), std::string::npos);
}

TEST(ItemReader, ReportsProgressPerItem) {
    ItemModule m(fixtureItems("classic"));
    ASSERT_TRUE(m.load());
    // One message per item, five here, then the closing load ok.
    ASSERT_EQ(m.env.progress.informs.size(), 6u);
    EXPECT_EQ(m.env.progress.informs[4], "Load... 4.\r\n");
    EXPECT_EQ(m.env.progress.informs.back(), "load ok.\r\n");
}

struct BadItemData {
    const char* name;
    const char* edition;
    const char* from;
    const char* to;
    const char* procedure;
    const char* number;
    const char* mentions;
};

class ItemBadData : public ::testing::TestWithParam<BadItemData> {};

// Bad data stops the reading at the item where it stands; nothing past the file is allocated.
TEST_P(ItemBadData, StopsTheReadingWithAClearReport) {
    const auto& c = GetParam();
    ItemModule m(replaceFirst(fixtureItems(c.edition), c.from, c.to));
    // A failed load marks the table incomplete, and saving such a table is refused, so the file on
    // disk keeps its bad bytes.
    EXPECT_FALSE(m.load());
    EXPECT_TRUE(m.table.incomplete);
    ASSERT_FALSE(m.env.reporter.reports.empty());
    const auto& r = m.env.reporter.reports.back();
    EXPECT_EQ(r.procedure, c.procedure);
    EXPECT_EQ(r.number, c.number);
    EXPECT_NE(r.description.find(c.mentions), std::string::npos) << r.description;
    EXPECT_FALSE(saveItemfile(m.table, m.env.env));
    EXPECT_EQ(m.saved(), replaceFirst(fixtureItems(c.edition), c.from, c.to));
}

// Each case edits the fixture at one spot: counts beyond the file or below its items, negative
// counts, 17 meshes or 33 triggers, a price beyond int32, and an item cut short at the end. The
// procedure names the item by n where the bad value stands.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemBadData,
    ::testing::Values(
        BadItemData{"CountBeyondTheFile", "classic", "\r\n5\r\n", "\r\n900000\r\n", "LoadItemFile", "9",
                    "900000"},
        BadItemData{"CountBelowTheItems", "classic", "\r\n5\r\n", "\r\n4\r\n", "LoadItemFile", "0",
                    "holds more after its last item than its count of 4"},
        BadItemData{"NegativeCount", "classic", "\r\n5\r\n", "\r\n-2\r\n", "LoadItemFile", "9",
                    "item count -2"},
        BadItemData{"SeventeenMeshes", "classic", "Arrows Arrows 3 ", "Arrows Arrows 17 ",
                    "LoadItemFile [n=1]", "9", "meshCount 17"},
        BadItemData{"ThirtyThreeTriggers", "classic", "0 0 0 0 0 0 0\r\n2\r\n", "0 0 0 0 0 0 0\r\n33\r\n",
                    "LoadItemFile [n=3]", "9", "triggerCount 33"},
        BadItemData{"PriceOverflow", "classic", " 3454 ", " 3000000000 ", "LoadItemFile [n=3]", "6", "price"},
        BadItemData{"FactionCountBeyondTheFile", "newer", " 2\r\n 3 4\r\n", " 2000000\r\n 3 4\r\n",
                    "LoadItemFile [n=1]", "9", "factions count 2000000"},
        BadItemData{"NegativeFactionCount", "newer", " 1\r\n 5\r\n", " -1\r\n 5\r\n", "LoadItemFile [n=2]",
                    "9", "factions count -1"},
        BadItemData{"EndsInsideAnItem", "classic", "1\r\n0.000000  1 1 -2\r\n\r\n",
                    "2\r\n0.000000  1 1 -2\r\n", "LoadItemFile [n=4]", "62", "ends inside item 4 of 5"}),
    [](const ::testing::TestParamInfo<BadItemData>& p) { return std::string(p.param.name); });

TEST(ItemReader, AnEmptyFileEndsTheProgramNamingTheFile) {
    ItemModule m("");
    EXPECT_FALSE(m.load());
    // An empty file is treated as missing: one message naming it and one call that ends the
    // program.
    EXPECT_EQ(m.env.dialogs.endCalls, 1);
    EXPECT_EQ(m.env.dialogs.messages, std::vector<std::string>{"MSG8 file missing Miss item_kinds1.txt"});
}

// --- writing ---------------------------------------------------------------------------------

struct SpoiledItem {
    const char* name;
    const char* edition;
    void (*spoil)(ItemRecord&);
    const char* mentions;
};

class ItemRefusedSave : public ::testing::TestWithParam<SpoiledItem> {};

TEST_P(ItemRefusedSave, LeavesTheFileAsItWas) {
    const std::string original = fixtureItems(GetParam().edition);
    ItemModule m(original);
    ASSERT_TRUE(m.load());
    // Only item 3 is spoiled, and the report names it by index and id.
    GetParam().spoil(m.table.gItems[3]);
    EXPECT_FALSE(saveItemfile(m.table, m.env.env));
    EXPECT_EQ(m.saved(), original);
    // A refused save makes no backup directory as well as leaving the file untouched.
    EXPECT_FALSE(fs::exists(m.dir / "backup"));
    EXPECT_TRUE(
        containsText(m.env.reports(), std::string("item_kinds1.txt not saved: item 3 (itm_heraldic_mail): ") +
                                          GetParam().mentions))
        << ::testing::PrintToString(m.env.reports());
}

// Each case spoils one field of item 3: an empty token or one holding a blank, a count above the
// names or lines held, a line break inside a trigger line, or an empty faction in the newer
// edition.
INSTANTIATE_TEST_SUITE_P(
    Fields, ItemRefusedSave,
    ::testing::Values(SpoiledItem{"EmptyWeight", "classic", [](ItemRecord& it) { it.weight.clear(); },
                                  "field weight"},
                      SpoiledItem{"BlankInName", "classic", [](ItemRecord& it) { it.name = "Heraldic Mail"; },
                                  "field name"},
                      SpoiledItem{"BlankInsideMeshName", "classic",
                                  [](ItemRecord& it) { it.meshNames[0] = "a b"; }, "field meshNames(0)"},
                      SpoiledItem{"CountedMeshWithoutName", "classic",
                                  [](ItemRecord& it) { it.meshCount = 2; }, "field meshNames(1)"},
                      SpoiledItem{"SeventeenMeshes", "classic", [](ItemRecord& it) { it.meshCount = 17; },
                                  "meshCount 17 is more than 16"},
                      SpoiledItem{"LineBreakInTrigger", "classic",
                                  [](ItemRecord& it) { it.triggerLines[0] = "1\r\n2"; }, "triggerLines(0)"},
                      SpoiledItem{"EmptyTrigger", "classic", [](ItemRecord& it) { it.triggerCount = 3; },
                                  "triggerLines(2)"},
                      SpoiledItem{"EmptyFaction", "newer",
                                  [](ItemRecord& it) {
                                      // The second faction is empty, so the save is refused naming
                                      // factions(1).
                                      it.factions = {"1", ""};
                                  },
                                  "field factions(1)"}),
    [](const ::testing::TestParamInfo<SpoiledItem>& p) { return std::string(p.param.name); });

TEST(ItemWriter, FactionsAreNotWrittenInTheClassicEdition) {
    ItemModule m(fixtureItems("classic"));
    ASSERT_TRUE(m.load());
    // The classic edition has no factions field, so factions set on an item are not written and
    // the file stays the same byte for byte.
    m.table.gItems[0].factions = {"7"};
    ASSERT_TRUE(saveItemfile(m.table, m.env.env));
    EXPECT_EQ(m.saved(), fixtureItems("classic"));
}

TEST(ItemWriter, WeightsAreWrittenWithSixDecimals) {
    struct Case {
        const char* weight;
        const char* written;
    };
    for (const Case& c :
         {Case{"1.5", "1.500000"}, Case{"0.25", "0.250000"}, Case{"12", "12.000000"},
          Case{"22.000000", "22.000000"}, Case{"-0.5", "-0.500000"}, Case{"1e2", "100.000000"},
          Case{"+3", "3.000000"}, Case{"0.0000004", "0.000000"}, Case{".5", "0.500000"},
          // Not a number: written as it stands, so nothing is lost.
          Case{"heavy", "heavy"}, Case{"1.5kg", "1.5kg"}, Case{"inf", "inf"}}) {
        // Numbers are rewritten with six decimals, so 1e2 becomes 100.000000 and 0.0000004 rounds
        // to 0.000000.
        EXPECT_EQ(FormatWeight(c.weight), c.written) << c.weight;
    }
}

TEST(ItemTypes, TheCodeIsTheLowByteOfTheFlagWord) {
    struct Case {
        const char* flags;
        int code;
    };
    for (const Case& c : {Case{"2", 2}, Case{"4294967298", 2}, Case{"16842765", 13},
                          Case{"18446744073709551615", 255}, Case{"9223388529554358287", 15}, Case{"", 0}}) {
        // 4294967298 is 2^32 + 2 and 16842765 is 0x0101000D, so their low bytes are 2 and 13; an
        // empty text gives 0.
        EXPECT_EQ(ItemTypeCode(c.flags), c.code) << c.flags;
    }
}

// --- names ---------------------------------------------------------------------------------

TEST(ItemCsv, NamesItemsByIdWithoutRegardToCase) {
    ItemModule m(fixtureItems("classic"));
    ASSERT_TRUE(m.load());
    m.env.settings.KestHome = m.dir.dirText();
    m.env.settings.Language = "en";
    // The file starts with a UTF-8 byte order mark, which must not become part of the first id;
    // after an id the name runs only to the next bar, so "of doom" is dropped.
    writeBytes(m.dir / "languages" / "en" / "item_kinds.csv",
               "\xEF\xBB\xBFITM_ARROWS|Long Arrows\nitm_ring|x\nitm_no_item "
               "|Nothing\nitm_cursed_ring|Ring|of doom\n");
    int named = 0;
    EXPECT_TRUE(LoadItemCSVFile(m.table, m.env.env, "item_kinds.csv", &named));
    // Two lines name items: the arrows despite the upper-case id, and the last item, which takes
    // Ring.
    EXPECT_EQ(named, 2);
    EXPECT_EQ(m.table.gItems[0].dispName, ""); // "itm_no_item " is another id
    EXPECT_EQ(m.table.gItems[1].dispName, "Long Arrows");
    EXPECT_EQ(m.table.gItems[4].dispName, "Ring");
}

} // namespace
