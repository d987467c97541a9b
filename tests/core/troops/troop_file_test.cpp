// troops.txt: reader and writer of both editions, refusals, skills, reference numbers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/session/module_test_support.h"
#include "core/troops/troop_names.h"
#include "core/troops/troop_ops.h"
#include "core/troops/troop_txt.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

std::string fixtureTroops(const std::string& edition) {
    return readBytes(fixtureModule(edition) / "troops.txt");
}

// A module folder holding troops.txt with the given bytes.
struct TroopModule {
    // dir is declared before env, so it is built first and env is constructed from a directory
    // that already exists; the bytes are written before any load.
    explicit TroopModule(const std::string& bytes) : env(dir.dirText()) {
        writeBytes(dir / "troops.txt", bytes);
    }
    // load reads troops.txt from the environment's directory into table and returns whether the
    // read succeeded.
    bool load() { return LoadTroopFile(table, env.env); }
    TempDir dir;
    TestEnv env;
    TroopTable table;
};

// A missing text records a test failure, but the string comes back unchanged so the test goes on
// and reports its later checks too.
std::string replaceFirst(std::string s, const std::string& from, const std::string& to) {
    const auto p = s.find(from);
    EXPECT_NE(p, std::string::npos) << from;
    if (p != std::string::npos) s.replace(p, from.size(), to);
    return s;
}

// --- both editions -------------------------------------------------------------------------

class TroopEditions : public ::testing::TestWithParam<const char*> {};

// A load followed by a save with no edits must reproduce the fixture byte for byte, in both
// editions.
TEST_P(TroopEditions, LoadThenSaveGivesTheSameBytes) {
    const std::string original = fixtureTroops(GetParam());
    TroopModule m(original);
    ASSERT_TRUE(m.load()) << ::testing::PrintToString(m.env.reports());
    EXPECT_TRUE(m.env.reports().empty()) << ::testing::PrintToString(m.env.reports());
    ASSERT_TRUE(saveTroopFile(m.table, m.env.env));
    EXPECT_EQ(readBytes(m.dir / "troops.txt"), original);
}

TEST_P(TroopEditions, FieldsLandWhereTheEditionPutsThem) {
    const bool newer = std::string(GetParam()) == "newer";
    TroopModule m(fixtureTroops(GetParam()));
    ASSERT_TRUE(m.load());
    EXPECT_EQ(TroopEditionOf(m.table.gTroopHeader), newer ? TroopEdition::WithImage : TroopEdition::Classic);
    ASSERT_EQ(m.table.gTroopCount, 4);
    // The table holds one entry more than gTroopCount, so the loop bounds elsewhere use
    // gTroopCount, not gTroops.size().
    ASSERT_EQ(m.table.gTroops.size(), 5u); // with the scratch entry
    const TroopRecord& t = m.table.gTroops[1];
    EXPECT_EQ(t.index, 1);
    EXPECT_EQ(t.id, "trp_swadian_recruit");
    EXPECT_EQ(t.pluralName, "Swadian_Recruits");
    // The classic edition has no image field, so the record leaves it empty there.
    EXPECT_EQ(t.image, newer ? "7237005577332262213" : "");
    EXPECT_EQ(t.flags, "9223372036854775824"); // above 2^63, kept as text
    EXPECT_EQ(t.scene, -1);
    EXPECT_EQ(t.faction, 3);
    EXPECT_EQ(t.upgrade1, "2");
    EXPECT_EQ(t.inventory[1].itemId, 3);
    EXPECT_EQ(t.inventory[1].modifier, -2);
    EXPECT_EQ(t.inventory[2].modifier, 1342177280);
    EXPECT_EQ(t.inventory[63].itemId, -1);
    EXPECT_EQ(t.level, 4);
    EXPECT_EQ(t.skillWords[2], "4096");
    EXPECT_EQ(t.faceKey2[1], "1315051091194281984");
    // After a load the display name starts as the name and the troop is not marked edited.
    EXPECT_EQ(t.dispName, t.name);
    EXPECT_FALSE(t.edited);
    // Troop 3 holds a negative strength and level 32767, which are read as they stand.
    EXPECT_EQ(m.table.gTroops[3].strength, -3);
    EXPECT_EQ(m.table.gTroops[3].level, 32767);
    EXPECT_EQ(m.table.gTroops[3].wp[0], "-20");
}

// The text of one troop is found verbatim inside the file and ends with a blank line, CR LF CR LF.
TEST_P(TroopEditions, EntryTextIsTheTroopsPartOfTheFile) {
    const std::string original = fixtureTroops(GetParam());
    TroopModule m(original);
    ASSERT_TRUE(m.load());
    const TroopEdition e = TroopEditionOf(m.table.gTroopHeader);
    const std::string entry = TroopEntryText(m.table.gTroops[2], e);
    EXPECT_NE(original.find(entry), std::string::npos);
    EXPECT_EQ(entry.substr(entry.size() - 4), "\r\n\r\n");

    // The clipboard form: six lines, two blanks between the face key groups.
    const std::string clip = TroopClipboardText(m.table.gTroops[2], e);
    // The clipboard form ends with a space and CR LF and holds no blank line anywhere.
    EXPECT_EQ(clip.substr(clip.size() - 3), " \r\n");
    EXPECT_NE(clip.find("1835136 0  50465891015"), std::string::npos);
    EXPECT_EQ(clip.find("\r\n\r\n"), std::string::npos);
}

// The name generator uses the parameter text, so test names end in classic or newer instead of a
// number.
INSTANTIATE_TEST_SUITE_P(BothEditions, TroopEditions, ::testing::Values("classic", "newer"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

// --- reading ---------------------------------------------------------------------------------

TEST(TroopReader, LineStructureAndRunsOfBlanksDoNotMatter) {
    const std::string original = fixtureTroops("classic");
    std::string odd;
    // Each CR is dropped, and every space whose index is a multiple of 7 becomes two spaces, LF
    // and a space; a space at index 14, for example, turns one byte into four.
    for (std::size_t i = 0; i < original.size(); ++i) {
        const char c = original[i];
        if (c == '\r') continue;                                     // LF alone
        odd += c == ' ' && i % 7 == 0 ? "  \n " : std::string(1, c); // breaks in odd places
    }
    TroopModule a(original), b(odd);
    ASSERT_TRUE(a.load());
    ASSERT_TRUE(b.load()) << ::testing::PrintToString(b.env.reports());
    // The same troops: in the layout (nothing kept of the bytes read) the same text.
    a.table.source.clear();
    b.table.source.clear();
    EXPECT_EQ(*FormatTroopFile(b.table, b.env.reporter), *FormatTroopFile(a.table, a.env.reporter));
}

// Leading zeros, a plus sign and a trailing ".0" are read as plain numbers and written back
// without them. An id without the lowercase prefix gains "trp_", which is why "TRP_knight" becomes
// "trp_TRP_knight".
TEST(TroopReader, NumbersComeBackInPlainFormAndIdsGainThePrefix) {
    std::string bytes = fixtureTroops("classic");
    bytes = replaceFirst(bytes, "trp_player Player Player 268435472 0 0 13",
                         "player Player Player 268435472 007 0 +13");
    bytes = replaceFirst(bytes, "trp_swadian_knight ", "TRP_knight ");
    bytes = replaceFirst(bytes, "1342177280 370 131072", "1342177280.0 0370 131072");
    TroopModule m(bytes);
    ASSERT_TRUE(m.load());
    ASSERT_TRUE(saveTroopFile(m.table, m.env.env));
    const std::string out = readBytes(m.dir / "troops.txt");
    EXPECT_NE(out.find("trp_player Player Player 268435472 7 0 13 0 0\r\n"), std::string::npos);
    EXPECT_NE(out.find("trp_TRP_knight "), std::string::npos);
    EXPECT_NE(out.find("\r\n1342177280 370 131072 "), std::string::npos);
    EXPECT_EQ(m.table.gTroops[0].id, "trp_player"); // the record keeps the prefix
}

TEST(TroopReader, ZeroTroopsGiveOnlyTheTwoHeaderLines) {
    // The smallest file: a header line and a count of 0 followed by a space, which a save must
    // write back unchanged.
    TroopModule m("troopsfile version 1\r\n0 \r\n");
    ASSERT_TRUE(m.load());
    EXPECT_EQ(m.table.gTroopCount, 0);
    ASSERT_TRUE(saveTroopFile(m.table, m.env.env));
    EXPECT_EQ(readBytes(m.dir / "troops.txt"), "troopsfile version 1\r\n0 \r\n");
}

TEST(TroopReader, ReportsProgressPerTroop) {
    TroopModule m(fixtureTroops("classic"));
    ASSERT_TRUE(m.load());
    const auto& informs = m.env.progress.informs;
    // Four troops give five messages: one per troop, where informs[3] names troop 3, then the
    // closing "Load OK."; the maximum is set to the count.
    ASSERT_EQ(informs.size(), 5u);
    EXPECT_EQ(informs[3], "Load... 3 .\r\n");
    EXPECT_EQ(informs.back(), "Load OK.\r\n");
    EXPECT_EQ(m.env.progress.maximum, 4);
}

// One bad count for the header, paired with the error number its report must carry.
struct BadCount {
    const char* count;
    const char* number; // error number in the report
};

class TroopBadCount : public ::testing::TestWithParam<BadCount> {};

// A count the rest of the file cannot hold is refused before anything is allocated.
TEST_P(TroopBadCount, IsAReaderErrorAndNothingIsAllocated) {
    std::string bytes = replaceFirst(fixtureTroops("classic"), "\r\n4 \r\n",
                                     std::string("\r\n") + GetParam().count + " \r\n");
    TroopModule m(bytes);
    EXPECT_FALSE(m.load());
    EXPECT_TRUE(m.table.incomplete);
    // After a refused count, gTroopCount stays -1 and gTroops stays empty, so nothing was sized
    // from the bad number.
    EXPECT_EQ(m.table.gTroopCount, -1);
    EXPECT_TRUE(m.table.gTroops.empty());
    ASSERT_EQ(m.env.reporter.reports.size(), 1u) << ::testing::PrintToString(m.env.reports());
    const auto& r = m.env.reporter.reports[0];
    EXPECT_EQ(r.procedure, "LoadTroopFile");
    EXPECT_EQ(r.number, GetParam().number);
    EXPECT_NE(r.description.find("troops.txt"), std::string::npos);
    EXPECT_NE(r.description.find(GetParam().count), std::string::npos);
}

// All counts the fixture cannot hold report number 9. 3000000000 is above the 32-bit signed
// maximum 2147483647 and reports number 6, the same number a field value too large for its field
// gives.
INSTANTIATE_TEST_SUITE_P(Counts, TroopBadCount,
                         ::testing::Values(BadCount{"2000000000", "9"}, BadCount{"20", "9"},
                                           BadCount{"-1", "9"}, BadCount{"-7", "9"},
                                           BadCount{"3000000000", "6"}));

// A count below the troops in the file, or no number at all (which reads as 0), would make a
// save drop the troops after it.
TEST(TroopReader, ACountBelowTheTroopsInTheFileKeepsTheTableFromBeingSaved) {
    // Each count here is below the four troops in the file. The report quotes the count as
    // written, "abc" included, and the save is refused with the file left as read.
    for (const char* count : {"3", "0", "abc"}) {
        const std::string bytes =
            replaceFirst(fixtureTroops("classic"), "\r\n4 \r\n", std::string("\r\n") + count + " \r\n");
        TroopModule m(bytes);
        EXPECT_FALSE(m.load()) << count;
        EXPECT_TRUE(m.table.incomplete) << count;
        EXPECT_TRUE(
            containsText(m.env.reports(), "troops.txt holds more after its last troop than its count of " +
                                              std::string(count)))
            << ::testing::PrintToString(m.env.reports());
        EXPECT_FALSE(saveTroopFile(m.table, m.env.env));
        EXPECT_EQ(readBytes(m.dir / "troops.txt"), bytes);
    }
}

TEST(TroopReader, AFileEndingInsideATroopIsIncompleteWithOneEndReport) {
    std::string bytes = fixtureTroops("classic");
    // The file is cut at the last run of zero face codes, so it ends partway through troop 3.
    bytes.resize(bytes.rfind("  0 0 0 0 0 0 0 0 ")); // the last troop's face codes are missing
    TroopModule m(bytes);
    EXPECT_FALSE(m.load());
    EXPECT_TRUE(m.table.incomplete);
    // The count keeps its value 4, and troop 3 keeps the level read before the end while its face
    // keys stay empty.
    EXPECT_EQ(m.table.gTroopCount, 4);
    EXPECT_EQ(m.table.gTroops[2].faceKey2[2], "2031036"); // troops before stay whole
    EXPECT_EQ(m.table.gTroops[3].level, 32767);
    EXPECT_EQ(m.table.gTroops[3].faceKey1[0], "");
    const auto reports = m.env.reports();
    ASSERT_EQ(reports.size(), 2u) << ::testing::PrintToString(reports);
    // Running out of words gives the word reader's report first, then a single LoadTroopFile
    // report (number 62) that names the troop it stopped in.
    EXPECT_EQ(reports[0], "GetWord:, Err.Number=0 : Error=MSG37 past end");
    EXPECT_NE(reports[1].find("Functions:LoadTroopFile, Err.Number=62"), std::string::npos);
    EXPECT_NE(reports[1].find("inside troop 3 of 4"), std::string::npos);
}

TEST(TroopReader, ANumberTooLargeForItsFieldStopsAtThatTroop) {
    // The strength of troop 2 becomes 40000, too large for its field. Troop 1 stays read, troop 3
    // is never reached and its id stays empty, and a single report (number 6) names the troop and
    // the field.
    std::string bytes = replaceFirst(fixtureTroops("classic"), "  25 17 12 12 28", "  40000 17 12 12 28");
    TroopModule m(bytes);
    EXPECT_FALSE(m.load());
    EXPECT_TRUE(m.table.incomplete);
    EXPECT_EQ(m.table.gTroops[1].level, 4);
    EXPECT_EQ(m.table.gTroops[3].id, "");
    ASSERT_EQ(m.env.reporter.reports.size(), 1u);
    EXPECT_EQ(m.env.reporter.reports[0].number, "6");
    EXPECT_NE(m.env.reporter.reports[0].description.find("troop 2, strength"), std::string::npos);
}

TEST(TroopReader, AnEmptyFileEndsTheProgramAfterTellingTheUser) {
    // An empty file does not just fail: the user sees one message naming the full path, and the
    // program's end is requested once.
    TroopModule m("");
    EXPECT_FALSE(m.load());
    EXPECT_EQ(m.env.dialogs.endCalls, 1);
    ASSERT_EQ(m.env.dialogs.messages.size(), 1u);
    EXPECT_EQ(m.env.dialogs.messages[0], "MSG8 file missing Miss " + m.dir.dirText() + "troops.txt");
}

TEST(TroopReader, AMissingFileIsReportedAndLeavesNothingToSave) {
    // With no troops.txt, the module file lookup reports first, then LoadTroopFile reports number
    // 53. A later save is refused and creates no file.
    TempDir dir;
    TestEnv env(dir.dirText());
    TroopTable table;
    EXPECT_FALSE(LoadTroopFile(table, env.env));
    EXPECT_EQ(table.gTroopCount, -1);
    const auto reports = env.reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0],
              "Functions:ModulesFile, Err.Number=0 : Error=Can not found Modules File [troops.txt] !");
    EXPECT_NE(reports[1].find("Functions:LoadTroopFile, Err.Number=53 : Error=File not found"),
              std::string::npos);
    EXPECT_FALSE(saveTroopFile(table, env.env));
    EXPECT_FALSE(fs::exists(dir / "troops.txt"));
    EXPECT_TRUE(containsText(env.reports(), "troops.txt not saved: no troops are loaded"));
}

// --- writing ---------------------------------------------------------------------------------

TEST(TroopWriter, BacksUpTheOldFileAndSaysSo) {
    // After an edit, the save copies the old bytes into the backup folder under a timestamped name
    // before writing the new file.
    const std::string original = fixtureTroops("newer");
    TroopModule m(original);
    ASSERT_TRUE(m.load());
    m.table.gTroops[0].strength = 15;
    ASSERT_TRUE(saveTroopFile(m.table, m.env.env));
    EXPECT_EQ(readBytes(m.dir / "backup" / "2024-01-31_13.05.09_troops.txt"), original);
    // Strength is the first of five values on a line that starts with two spaces, so the edited 15
    // appears there.
    EXPECT_NE(readBytes(m.dir / "troops.txt").find("\r\n  15 4 4 4 0\r\n"), std::string::npos);
    EXPECT_EQ(m.env.progress.informs.back(), "save ok.\r\n");
}

TEST(TroopWriter, AnIncompleteTableIsNotSaved) {
    std::string bytes = fixtureTroops("classic");
    // Cutting the last 30 bytes makes the load fail. The save is then refused before the backup
    // folder is even created, and the file keeps the cut bytes.
    bytes.resize(bytes.size() - 30);
    TroopModule m(bytes);
    ASSERT_FALSE(m.load());
    EXPECT_FALSE(saveTroopFile(m.table, m.env.env));
    EXPECT_EQ(readBytes(m.dir / "troops.txt"), bytes);
    EXPECT_FALSE(fs::exists(m.dir / "backup"));
    EXPECT_TRUE(containsText(m.env.reports(),
                             "Functions:saveTroopFile, Err.Number=0 : Error=troops.txt not saved: "
                             "the troop table was not read completely"));
}

// spoil puts one field of troop 3 into a form the writer cannot write; named is the field text the
// refusal must quote, with an index in brackets for array fields.
struct BadField {
    const char* edition;
    void (*spoil)(TroopRecord&);
    const char* named; // what the report names
};

class TroopBadField : public ::testing::TestWithParam<BadField> {};

// The check of every field comes before the backup and the write, so a refused save leaves the
// file and its folder as they were.
TEST_P(TroopBadField, StopsTheSaveBeforeAnythingIsWritten) {
    const std::string original = fixtureTroops(GetParam().edition);
    TroopModule m(original);
    ASSERT_TRUE(m.load());
    GetParam().spoil(m.table.gTroops[3]);
    EXPECT_FALSE(saveTroopFile(m.table, m.env.env));
    EXPECT_EQ(readBytes(m.dir / "troops.txt"), original);
    EXPECT_FALSE(fs::exists(m.dir / "backup"));
    EXPECT_TRUE(containsText(m.env.reports(),
                             std::string("troops.txt not saved: troop 3 (trp_tavern_keeper): field ") +
                                 GetParam().named))
        << ::testing::PrintToString(m.env.reports());
}

// Refused values: an empty name, a name holding a space, a CR in the plural name, an empty image
// in the newer edition, an empty upgrade2, a space inside wp(6) and an LF inside faceKey2(3).
INSTANTIATE_TEST_SUITE_P(
    Fields, TroopBadField,
    ::testing::Values(BadField{"classic", [](TroopRecord& rec) { rec.name.clear(); }, "name"},
                      BadField{"classic", [](TroopRecord& rec) { rec.name = "Tavern Keeper"; }, "name"},
                      BadField{"classic", [](TroopRecord& rec) { rec.pluralName = "a\rb"; }, "pluralName"},
                      BadField{"newer", [](TroopRecord& rec) { rec.image.clear(); }, "image"},
                      BadField{"classic", [](TroopRecord& rec) { rec.upgrade2 = ""; }, "upgrade2"},
                      BadField{"classic", [](TroopRecord& rec) { rec.wp[6] = "1 2"; }, "wp(6)"},
                      BadField{"classic", [](TroopRecord& rec) { rec.faceKey2[3] = "0\n"; }, "faceKey2(3)"}));

// The classic writer skips the image field, so even a value holding a space does not stop the
// save.
TEST(TroopWriter, TheImageIsNotWrittenInTheClassicEdition) {
    TroopModule m(fixtureTroops("classic"));
    ASSERT_TRUE(m.load());
    m.table.gTroops[0].image = "left over"; // not part of this edition
    EXPECT_TRUE(saveTroopFile(m.table, m.env.env));
}

// --- skills and reference numbers ------------------------------------------------------------

struct SkillCase {
    const char* word; // the troop's word for the skill
    int skill;
    int expected;
};

class GetSkillCases : public ::testing::TestWithParam<SkillCase> {};

// Skill s sits in word (s-1)/8 as nibble (s-1)%8. For example, "4660" is 0x1234, so skill 1 reads
// 4 and skill 4 reads 1. For skill 42, word 5 holds 80, which is 0x50, and nibble 1 gives 5.
TEST_P(GetSkillCases, ReadsTheSkillsNibble) {
    TroopTable table;
    // Two entries hold one troop plus the extra entry the table always carries after its last
    // troop.
    table.gTroops.resize(2);
    table.gTroopCount = 1;
    for (auto& w : table.gTroops[0].skillWords)
        w = "0";
    table.gTroops[0].skillWords[static_cast<std::size_t>((GetParam().skill - 1) / 8)] = GetParam().word;
    foundation::CollectingReporter reporter;
    EXPECT_EQ(GetSkill(table, 0, GetParam().skill, reporter), GetParam().expected);
    EXPECT_TRUE(reporter.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Words, GetSkillCases,
                         ::testing::Values(SkillCase{"4660", 1, 4}, SkillCase{"4660", 4, 1},
                                           SkillCase{"4660", 5, 0}, SkillCase{"4026531840", 8, 15},
                                           SkillCase{"16", 10, 1}, SkillCase{"80", 42, 5}));

TEST(Skills, PutSkillChangesOneNibbleAndKeepsTheLow32Bits) {
    TroopTable table;
    table.gTroops.resize(2);
    table.gTroopCount = 1;
    TroopRecord& troop = table.gTroops[0];
    auto& words = troop.skillWords;
    words = {"4660", "0", "0", "0", "0", "0"};
    foundation::CollectingReporter reporter;
    // The value comes before the skill number. Setting skill 2 to 15 turns nibble 1 of 0x1234 into
    // F, giving 0x12F4, which is 4852.
    PutSkill(troop, 15, 2, reporter);
    EXPECT_EQ(words[0], "4852");
    words[1] = "4294967297"; // bit 32 and bit 0
    PutSkill(troop, 2, 10, reporter);
    // Skill 10 becomes 2 in nibble 1 of word 1; bit 0 stays and bit 32 is dropped, so 0x21 gives
    // 33.
    EXPECT_EQ(words[1], "33");
    // A value of 16 does not fit in a nibble, so the word keeps 4852 and PutSkill files one
    // report.
    PutSkill(troop, 16, 1, reporter); // out of range: nothing stored
    EXPECT_EQ(words[0], "4852");
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].procedure, "PutSkill");

    // No troop selected: skill 0, nothing reported (a change needs the troop it changes).
    EXPECT_EQ(GetSkill(table, -1, 1, reporter), 0);
    EXPECT_EQ(words[0], "4852");
    EXPECT_EQ(reporter.reports.size(), 1u);
}

TEST(References, GetTXTIDPutsTheTagInTheTopByte) {
    struct Case {
        std::int16_t tag;
        std::int32_t number;
        const char* expected;
    };
    for (const Case& c : {Case{5, 0, "360287970189639680"}, Case{5, 12, "360287970189639692"},
                          Case{4, 3, "288230376151711747"}, Case{8, 1, "576460752303423489"}, Case{0, 0, "0"},
                          Case{256, 7, "7"}}) {
        // The tag is shifted into the top byte and the number fills the low bits: 5 times 2^56 is
        // 360287970189639680, and adding 12 gives ...692. A tag of 256 leaves only the number, 7.
        EXPECT_EQ(getTXTID(c.tag, c.number), c.expected) << c.tag << " " << c.number;
    }
}

} // namespace
