// The troop tree page: template parts, troop blocks, the walk over the upgrade trees, the
// script string literals of labels, and the failures that leave the previous page.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/core/session/module_test_support.h"
#include "core/troops/troop_tree.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

constexpr const char* kTemplate = "<html>\r\n<script>\r\n<!--[tree]-->\r\n</script>\r\n</html>\r\n";
constexpr const char* kHead = "<html>\r\n<script>\r\n";
constexpr const char* kTail = "</script>\r\n</html>\r\n";

// Records message boxes with their titles.
class NoticeDialogs final : public foundation::Dialogs {
  public:
    void messageBox(const std::string& text, const std::string& title) override {
        notices.push_back(title + "|" + text);
    }
    bool askOkCancel(const std::string&, const std::string&) override { return false; }
    std::string openFile(const std::string&, const std::string&, const std::string&) override { return {}; }
    void endProgram() override {}
    std::vector<std::string> notices;
};

// One troop's two upgrade fields, kept as text so that bad values can be given; upgrade2 defaults
// to "0", so an entry such as {4, "6"} only sets the first upgrade.
struct Up {
    int troop;
    std::string upgrade1;
    std::string upgrade2 = "0";
};

// count troops named t<i> of level i, with the given upgrades, and the scratch entry.
TroopTable tableOf(int count, std::initializer_list<Up> ups) {
    // Entries 0 to count are filled, so index count is the extra entry beyond the last troop. Each
    // troop i is named t<i> and has level i, so troop q's label is "q=tq(lv.q)". For example,
    // tableOf(3, {{1, "2"}}) gives entries 0 to 3, and only troop 1 upgrades, into 2.
    TroopTable t;
    t.gTroopCount = count;
    t.gTroops.resize(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i <= count; ++i) {
        TroopRecord& r = t.gTroops[static_cast<std::size_t>(i)];
        r.index = i;
        r.id = "trp_t" + std::to_string(i);
        r.name = "t" + std::to_string(i);
        r.level = static_cast<std::int16_t>(i);
        r.upgrade1 = r.upgrade2 = "0";
    }
    for (const Up& u : ups) {
        t.gTroops[static_cast<std::size_t>(u.troop)].upgrade1 = u.upgrade1;
        t.gTroops[static_cast<std::size_t>(u.troop)].upgrade2 = u.upgrade2;
    }
    return t;
}

// The label goes between the quotes exactly as given, so this only fits labels that need no
// escaping. The variable and the node id are both node<q>.
std::string call(const std::string& parent, int q, const std::string& label) {
    return parent + ".addNode(\"node" + std::to_string(q) + "\", \"" + label +
           "\", \"\", \"\", \"\", true, false, -1, \"open.gif\", \"close.gif\", \"dian.gif\");";
}

// The block of troop q of tableOf (label q=tq(lv.q)) under parent.
std::string block(int q, const std::string& parent) {
    // A block is five CRLF lines and an empty one: "if (!nodeq) {", "    var nodeq = <call>",
    // "}else{", "    <call>", "}". The call is repeated in both branches.
    const std::string v = "node" + std::to_string(q);
    const std::string c = call(parent, q, std::to_string(q) + "=t" + std::to_string(q) + "(lv." + std::to_string(q) + ")");
    return "if (!" + v + ") {\r\n    var " + v + " = " + c + "\r\n}else{\r\n    " + c + "\r\n}\r\n\r\n";
}

// The expected page is the head, an empty line, the blocks in order, the tail, and one more line
// break.
std::string pageOf(const std::vector<std::pair<int, std::string>>& blocks) {
    std::string s = std::string(kHead) + "\r\n";
    for (const auto& [q, parent] : blocks) s += block(q, parent);
    return s + kTail + "\r\n";
}

// Each Export gets its own temporary folder with the template under troopsTree. An empty
// templateText writes no template, which leaves the template missing.
struct Export {
    explicit Export(const std::string& templateText = kTemplate) {
        if (!templateText.empty()) writeBytes(templatePath(), templateText);
    }
    fs::path templatePath() const { return dir / "troopsTree" / "template.htm"; }
    fs::path outputPath() const { return dir / "troopsTree" / "troopsTree.html"; }
    TroopTreeResult run(const TroopTable& table) {
        return buildTroopTreeFile(table, PathToUtf8(templatePath()), PathToUtf8(outputPath()), reporter, dialogs,
                                  progress);
    }
    TempDir dir;
    foundation::CollectingReporter reporter;
    NoticeDialogs dialogs;
    RecordingProgress progress;
};

// --- the walk over the trees --------------------------------------------------------------

struct WalkCase {
    const char* name;
    int count;
    std::vector<Up> ups;
    std::vector<std::pair<int, std::string>> blocks; // troop and parent variable, in page order
};

class TroopTreeWalk : public ::testing::TestWithParam<WalkCase> {};

// The upgrades are set after tableOf, the same way tableOf would set them. A good run must report
// nothing, write the same page it returns, and show one success notice with the output path. It
// must also pump progress once for each written block.
TEST_P(TroopTreeWalk, WritesTheBlocksInWalkOrder) {
    const WalkCase& c = GetParam();
    TroopTable table = tableOf(c.count, {});
    for (const Up& u : c.ups) {
        table.gTroops[static_cast<std::size_t>(u.troop)].upgrade1 = u.upgrade1;
        table.gTroops[static_cast<std::size_t>(u.troop)].upgrade2 = u.upgrade2;
    }
    Export e;
    const TroopTreeResult r = e.run(table);
    ASSERT_TRUE(r.written) << ::testing::PrintToString(e.reporter.texts());
    EXPECT_EQ(e.reporter.texts(), std::vector<std::string>{});
    const std::string expected = pageOf(c.blocks);
    EXPECT_EQ(readBytes(e.outputPath()), expected);
    EXPECT_EQ(r.page, expected);
    std::vector<int> troops;
    for (const auto& b : c.blocks) troops.push_back(b.first);
    EXPECT_EQ(r.troops, troops);
    EXPECT_EQ(e.dialogs.notices,
              std::vector<std::string>{"OK|运行完毕，请查看[" + PathToUtf8(e.outputPath()) + "]。"});
    EXPECT_EQ(e.progress.pumps, static_cast<int>(c.blocks.size()));
}

// The parent "RootNode" marks a tree's root, and roots appear in troop order. For example, in
// TwoUpgradesDepthFirst 3 leads to 4 and 5 and 4 leads to 6, so the page holds 3, 4, 6 and then 5.
INSTANTIATE_TEST_SUITE_P(
    Trees, TroopTreeWalk,
    ::testing::Values(
        // Depth first, upgrade 1's tree before upgrade 2's.
        WalkCase{"TwoUpgradesDepthFirst", 8, {{3, "4", "5"}, {4, "6"}}, {{3, "RootNode"}, {4, "node3"}, {6, "node4"}, {5, "node3"}}},
        // Two troops upgrade into 12: written once, under the lower one.
        WalkCase{"SharedTargetOnceUnderTheLowerTroop", 13, {{7, "12"}, {9, "12"}}, {{7, "RootNode"}, {12, "node7"}, {9, "RootNode"}}},
        // Both upgrades of one troop lead to the same troop.
        WalkCase{"BothUpgradesToOneTroop", 4, {{1, "2", "2"}}, {{1, "RootNode"}, {2, "node1"}}},
        // A ring that nothing outside leads into has no root.
        WalkCase{"RingIsNotWritten", 5, {{1, "2"}, {2, "3"}, {3, "1"}}, {}},
        WalkCase{"NoUpgrades", 3, {}, {}},
        // 5 is recorded under 1 (the lower troop) but reached first from 2, whose tree comes
        // before 1's: it hangs under node2, which is defined, instead of node1, which is not.
        WalkCase{"ReachedBeforeItsRecordedParent", 6, {{2, "5"}, {3, "1"}, {1, "5"}}, {{2, "RootNode"}, {5, "node2"}, {3, "RootNode"}, {1, "node3"}}},
        // Troop 0 is never a recorded parent; its upgrade starts a tree of its own as well.
        WalkCase{"TroopZeroUpgrades", 3, {{0, "1"}, {1, "2"}}, {{0, "RootNode"}, {1, "RootNode"}, {2, "node1"}}},
        // Negative numbers are no upgrade; the entry kept for a new troop is a valid target.
        WalkCase{"NegativeNoneAndTheNewTroopEntry", 3, {{1, "-1", "3"}}, {{1, "RootNode"}, {3, "node1"}}}),
    [](const ::testing::TestParamInfo<WalkCase>& p) { return std::string(p.param.name); });

// Troops 1 to n-2 each upgrade to the next one, while troop 0 and troop n-1 have no upgrade. That
// gives one chain of n-1 troops, from 1 to 19999, and the last node must still hang under the one
// before it.
TEST(TroopTree, LongChainIsOneTree) {
    constexpr int n = 20000;
    TroopTable table;
    table.gTroopCount = n;
    table.gTroops.resize(n + 1);
    for (int i = 0; i <= n; ++i) {
        table.gTroops[static_cast<std::size_t>(i)].name = "x";
        table.gTroops[static_cast<std::size_t>(i)].upgrade1 = i > 0 && i + 1 < n ? std::to_string(i + 1) : "0";
        table.gTroops[static_cast<std::size_t>(i)].upgrade2 = "0";
    }
    Export e;
    const TroopTreeResult r = e.run(table);
    ASSERT_TRUE(r.written);
    ASSERT_EQ(r.troops.size(), static_cast<std::size_t>(n - 1));
    EXPECT_EQ(r.troops.front(), 1);
    EXPECT_EQ(r.troops.back(), n - 1);
    EXPECT_NE(r.page.find("var node19999 = node19998.addNode("), std::string::npos);
}

// The label is index=name(lv.level), using dispName when it is set and name otherwise. Multibyte
// names pass through byte for byte.
TEST(TroopTree, LabelsUseTheDisplayNameOrTheName) {
    TroopRecord knight;
    knight.name = "Knight_x";
    knight.level = 10;
    EXPECT_EQ(TroopTreeLabel(knight, 1), "1=Knight_x(lv.10)");
    knight.dispName = "Knight";
    EXPECT_EQ(TroopTreeLabel(knight, 1), "1=Knight(lv.10)");
    knight.dispName = "骑士";
    EXPECT_EQ(TroopTreeLabel(knight, 1), "1=骑士(lv.10)");

    TroopTable table = tableOf(3, {{1, "2"}});
    table.gTroops[1].dispName = "Knight";
    table.gTroops[1].level = 10;
    Export e;
    const TroopTreeResult r = e.run(table);
    // The four-space indent plus "var" matches the first branch of a root block.
    EXPECT_NE(r.page.find("    var node1 = RootNode.addNode(\"node1\", \"1=Knight(lv.10)\", "), std::string::npos)
        << r.page;
    EXPECT_NE(r.page.find("    var node2 = node1.addNode(\"node2\", \"2=t2(lv.2)\", "), std::string::npos) << r.page;
}

// --- template parts -------------------------------------------------------------------------

struct SplitCase {
    const char* name;
    std::string text;
    std::string head;
    std::string tail;
};

class TroopTreeTemplateSplit : public ::testing::TestWithParam<SplitCase> {};

// Lines may end in CRLF, LF or a lone CR, and every output line ends in CRLF. The head is the
// lines before the first line that is exactly the marker, and the tail is the lines after it.
// Without such a line, everything goes to the head.
TEST_P(TroopTreeTemplateSplit, SplitsAtTheFirstMarkerLine) {
    const TroopTreeTemplate t = SplitTroopTreeTemplate(GetParam().text);
    EXPECT_EQ(t.head, GetParam().head);
    EXPECT_EQ(t.tail, GetParam().tail);
}

// In EmptyLinesKept, "\n\n<!--[tree]-->\n\n" gives two empty head lines and one empty tail line.
// The final "\n" only ends that line and does not start another.
INSTANTIATE_TEST_SUITE_P(
    Lines, TroopTreeTemplateSplit,
    ::testing::Values(
        SplitCase{"CrLf", "a\r\n<!--[tree]-->\r\nb\r\n", "a\r\n", "b\r\n"},
        SplitCase{"LoneLineFeedsAndNoFinalBreak", "a\nb\n<!--[tree]-->\nc", "a\r\nb\r\n", "c\r\n"},
        SplitCase{"LoneCarriageReturns", "a\r<!--[tree]-->\rc\r", "a\r\n", "c\r\n"},
        SplitCase{"SecondMarkerIsATailLine", "a\n<!--[tree]-->\nb\n<!--[tree]-->\n", "a\r\n", "b\r\n<!--[tree]-->\r\n"},
        SplitCase{"NoMarkerAllHead", "a\r\nb", "a\r\nb\r\n", ""},
        SplitCase{"MarkerMustBeTheWholeLine", "a\n <!--[tree]-->\n<!--[tree]--> \n", "a\r\n <!--[tree]-->\r\n<!--[tree]--> \r\n", ""},
        SplitCase{"EmptyLinesKept", "\n\n<!--[tree]-->\n\n", "\r\n\r\n", "\r\n"},
        SplitCase{"Empty", "", "", ""}),
    [](const ::testing::TestParamInfo<SplitCase>& p) { return std::string(p.param.name); });

// --- escaping -------------------------------------------------------------------------------

struct LiteralCase {
    const char* name;
    std::string text;
    std::string literal;
};

class TroopTreeLiteral : public ::testing::TestWithParam<LiteralCase> {};

TEST_P(TroopTreeLiteral, IsAScriptStringThatCannotEndTheScript) {
    EXPECT_EQ(ScriptStringLiteral(GetParam().text), GetParam().literal);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TroopTreeLiteral,
    ::testing::Values(
        LiteralCase{"Plain", "1=Knight(lv.10)", "\"1=Knight(lv.10)\""},
        LiteralCase{"ChineseBytesUnchanged", "瓦伦新兵", "\"瓦伦新兵\""},
        LiteralCase{"Quotes", "a\"b'c", "\"a\\\"b\\x27c\""},
        LiteralCase{"Backslash", "a\\\"", "\"a\\\\\\\"\""},
        LiteralCase{"LineBreaks", "a\r\nb\tc", "\"a\\r\\nb\\tc\""},
        LiteralCase{"EndOfScript", "</script><script>alert(1)</script>",
                    "\"\\x3C/script\\x3E\\x3Cscript\\x3Ealert(1)\\x3C/script\\x3E\""},
        LiteralCase{"CommentAndAmpersand", "<!-- &amp;", "\"\\x3C!-- \\x26amp;\""},
        LiteralCase{"ControlBytes", std::string("a\0b\x1f\x7f", 5), "\"a\\x00b\\x1F\\x7F\""},
        LiteralCase{"LineAndParagraphSeparators", "a\xE2\x80\xA8" "b\xE2\x80\xA9", "\"a\\u2028b\\u2029\""},
        LiteralCase{"OtherThreeByteCharactersUnchanged", "\xE2\x80\x94", "\"\xE2\x80\x94\""}),
    [](const ::testing::TestParamInfo<LiteralCase>& p) { return std::string(p.param.name); });

// Troop 1's display name tries to close the string, the statement and the script element. Troop
// 2's name mixes a backslash and a quote, so both escape orders are exercised.
TEST(TroopTree, HostileNamesStayInsideTheirStrings) {
    TroopTable table = tableOf(3, {{1, "2"}});
    table.gTroops[1].dispName = "x\");alert(1);//\r\n</script><script>alert(2)</script>";
    table.gTroops[2].name = "a\\\"b";
    Export e;
    const TroopTreeResult r = e.run(table);
    ASSERT_TRUE(r.written);
    // The head, the tail and the final line break are cut away. The break after the head is kept,
    // so only that break and the two blocks remain.
    const std::string blocks = r.page.substr(std::string(kHead).size(), r.page.size() - std::string(kHead).size() -
                                                                            std::string(kTail).size() - 2);
    // No '<' may be left raw, so neither "</script>" nor "<script>" can appear inside the blocks.
    EXPECT_EQ(blocks.find('<'), std::string::npos) << blocks;
    // The CR LF in the name must be escaped, or the "//" would comment out only up to a real line
    // break.
    EXPECT_EQ(blocks.find("alert(1);//\r"), std::string::npos) << blocks;
    EXPECT_NE(blocks.find("\"1=x\\\");alert(1);//\\r\\n\\x3C/script\\x3E\\x3Cscript\\x3Ealert(2)\\x3C/script\\x3E(lv.1)\""),
              std::string::npos)
        << blocks;
    EXPECT_NE(blocks.find("\"2=a\\\\\\\"b(lv.2)\""), std::string::npos) << blocks;
    // Every block is still five lines and an empty one.
    std::size_t lines = 0;
    for (std::size_t p = blocks.find("\r\n"); p != std::string::npos; p = blocks.find("\r\n", p + 2)) ++lines;
    // One break follows the head, and each of the two blocks has six.
    EXPECT_EQ(lines, 1u + 2u * 6u);
}

// --- failures -------------------------------------------------------------------------------

TEST(TroopTree, MissingTemplateWritesNothing) {
    // Without a template, nothing is written and no notice is shown. Exactly one report follows,
    // from buildTroopTreeFile, with number "53".
    Export e("");
    const TroopTreeResult r = e.run(tableOf(3, {{1, "2"}}));
    EXPECT_FALSE(r.written);
    EXPECT_FALSE(fs::exists(e.outputPath()));
    EXPECT_TRUE(e.dialogs.notices.empty());
    ASSERT_EQ(e.reporter.reports.size(), 1u);
    EXPECT_EQ(e.reporter.reports[0].module, "Functions");
    EXPECT_EQ(e.reporter.reports[0].procedure, "buildTroopTreeFile");
    EXPECT_EQ(e.reporter.reports[0].number, "53");
}

struct BadCase {
    const char* name;
    std::string upgrade1;
    std::string upgrade2;
    const char* number;
    // The troops the page must list, in walk order.
    std::vector<std::int32_t> written; // troops whose blocks the page holds
};

class TroopTreeBadUpgrade : public ::testing::TestWithParam<BadCase> {};

// A previous page is written first, so the check against r.page shows it was replaced. Troop 1
// upgrades to 2, and troop 2 carries the case's upgrades. A bad target is skipped and reported,
// and the rest of the page is still written.
TEST_P(TroopTreeBadUpgrade, LeavesTheTargetOutAndWritesThePageForTheRest) {
    Export e;
    writeBytes(e.outputPath(), "previous page");
    // Four troops and the new troop entry 4: 4 is still a target, 5 is not.
    const BadCase& c = GetParam();
    const TroopTreeResult r = e.run(tableOf(4, {{1, "2"}, {2, c.upgrade1, c.upgrade2}}));
    EXPECT_TRUE(r.written);
    EXPECT_EQ(r.troops, c.written);
    EXPECT_EQ(readBytes(e.outputPath()), r.page);
    EXPECT_EQ(e.dialogs.notices.size(), 1u);
    // Only SecondUpgrade has a valid upgrade1 ("3"), so its bad value is in field 2. Every other
    // case puts the bad value in field 1.
    const int field = c.upgrade1 == "3" ? 2 : 1;
    const std::vector<TroopTreeSkippedTarget> skipped{{2, field, field == 1 ? c.upgrade1 : c.upgrade2}};
    EXPECT_EQ(r.skipped, skipped);
    ASSERT_EQ(e.reporter.reports.size(), 1u) << ::testing::PrintToString(e.reporter.texts());
    EXPECT_EQ(e.reporter.reports[0].procedure, "buildTroopTreeFile");
    EXPECT_EQ(e.reporter.reports[0].number, c.number);
    EXPECT_NE(e.reporter.reports[0].description.find("troop 2 upgrade" + std::to_string(field)), std::string::npos)
        << e.reporter.reports[0].description;
    // The left-out target is in no node call.
    EXPECT_EQ(r.page.find("node5"), std::string::npos);
}

// Text that is not a whole integer reports 13, and that includes "", "3x" and "1.5". A target past
// the extra entry reports 9. A value of 32768 or more, one past the largest std::int16_t, reports
// 6.
INSTANTIATE_TEST_SUITE_P(
    Upgrades, TroopTreeBadUpgrade,
    ::testing::Values(BadCase{"NotANumber", "abc", "0", "13", {1, 2}}, BadCase{"TrailingText", "3x", "0", "13", {1, 2}},
                      BadCase{"Empty", "", "0", "13", {1, 2}}, BadCase{"SecondUpgrade", "3", "1.5", "13", {1, 2, 3}},
                      BadCase{"PastTheTable", "5", "0", "9", {1, 2}},
                      BadCase{"Above16Bits", "32768", "0", "6", {1, 2}},
                      BadCase{"Huge", "99999999999999999999999", "0", "6", {1, 2}}),
    [](const ::testing::TestParamInfo<BadCase>& p) { return std::string(p.param.name); });

// A real module's troop carried a 69-digit upgrade target: every bad target is reported and
// left out, every other tree is drawn.
TEST(TroopTree, EveryBadTargetIsReportedAndTheOtherTreesAreDrawn) {
    // The table has entries 0 to 8, so 9 and 6000 are past it. Huge is too big, and "x" is not a
    // number. Troop 3 loses both of its upgrades and so draws no tree. The skipped targets and the
    // reports follow troop order and then field order.
    Export e;
    const std::string huge = "431253860093750387671818732036023897804477056020496511111088817831936";
    const TroopTreeResult r = e.run(tableOf(8, {{1, "2", huge}, {3, "9", "x"}, {5, "6"}, {6, "6000"}}));
    EXPECT_TRUE(r.written);
    EXPECT_EQ(r.troops, (std::vector<std::int32_t>{1, 2, 5, 6}));
    const std::vector<TroopTreeSkippedTarget> skipped{{1, 2, huge}, {3, 1, "9"}, {3, 2, "x"}, {6, 1, "6000"}};
    EXPECT_EQ(r.skipped, skipped);
    ASSERT_EQ(e.reporter.reports.size(), 4u);
    EXPECT_NE(e.reporter.reports[0].description.find("troop 1 upgrade2"), std::string::npos);
    EXPECT_NE(e.reporter.reports[3].description.find("troop 6 upgrade1 \"6000\""), std::string::npos);
}

// A folder already stands at the output path, so the write fails with report number 75. No troops
// are returned and no notice is shown.
TEST(TroopTree, FailedWriteIsReportedAndLeavesNoTemporaryFile) {
    Export e;
    fs::create_directories(e.outputPath()); // a folder where the page should go
    const TroopTreeResult r = e.run(tableOf(3, {{1, "2"}}));
    EXPECT_FALSE(r.written);
    EXPECT_TRUE(r.troops.empty());
    EXPECT_TRUE(e.dialogs.notices.empty());
    ASSERT_EQ(e.reporter.reports.size(), 1u);
    EXPECT_EQ(e.reporter.reports[0].procedure, "buildTroopTreeFile");
    EXPECT_EQ(e.reporter.reports[0].number, "75");
    int files = 0;
    // Only template.htm and that folder may remain, so no temporary file is left beside them.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(e.outputPath().parent_path())) ++files;
    EXPECT_EQ(files, 2); // template.htm and the folder
}

// The file names are joined onto the program folder. A folder given with a trailing separator does
// not get a second one.
TEST(TroopTree, DefaultFilesAreInTroopsTreeBesideTheProgram) {
    const std::string sep(1, kPathSeparator);
    EXPECT_EQ(TroopTreeTemplatePath("prog"), "prog" + sep + "troopsTree" + sep + "template.htm");
    EXPECT_EQ(TroopTreeOutputPath("prog" + sep), "prog" + sep + "troopsTree" + sep + "troopsTree.html");
}

} // namespace
