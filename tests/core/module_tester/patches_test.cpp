// The module tester's patches of menus.txt and scripts.txt: the standard code replaced without
// a question, differing code only after one, nothing written when cancelled or not found,
// every other line kept byte for byte whatever its line ends, and the replaced block read back
// through the converter.

#include <gtest/gtest.h>

#include "tests/core/foundation/temp_dir.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "core/compiled_code/catalogue.h"
#include "core/compiled_code/conversion.h"
#include "core/module_tester/patches.h"
#include "tests/core/session/module_test_support.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

// Joins the lines with the given end after each one, the last one included, to build a file in a
// single line-end style.
std::string Lines(const std::vector<std::string>& lines, const std::string& end) {
    std::string out;
    for (const auto& l : lines) out += l + end;
    return out;
}

// Answers every question with `answer` and counts them.
struct Asker {
    bool answer = true;
    int asked = 0;
    // The callable holds this Asker by pointer, so the Asker must outlive it. Every call adds one
    // to asked and returns answer.
    AskReplace fn() {
        return [this] {
            ++asked;
            return answer;
        };
    }
};

// Box texts in the order PartyLimitBlock reads them. The first three go into the companion block
// and the fourth into the prisoner block.
const std::array<std::string, 4> kDefaultBoxes = {"20", "10", "5", "25"};

// Six lines of a menus file, with the given line at index 4 between ordinary menu options.
std::vector<std::string> MenuLines(const std::string& centre) {
    return {"menusfile version 1", " 2", "menu_start 0 Hello none 0 1", " mno_go  0  Go  0  . ",
            centre,                " mno_improve_cont  0  Go_on.  1 2061 0  . "};
}

TEST(CenterImprovePatch, TheStandardLineIsReplacedWithoutAQuestion) {
    // The patch is run once for each line-end style (CR LF, LF and a lone CR) and must rebuild the
    // bytes with the same ends.
    for (const std::string end : {"\r\n", "\n", "\r"}) {
        const std::vector<std::string> lines = MenuLines(kCenterImproveOld);
        LineFile f = LineFile::FromBytes(Lines(lines, end));
        Asker ask;
        int replaced = 0;
        // The standard old line is recognised outright: the asker is never called, and replaced
        // counts the one line changed.
        EXPECT_EQ(PatchCenterImproveLines(f, ask.fn(), &replaced), PatchOutcome::Patched);
        EXPECT_EQ(replaced, 1);
        EXPECT_EQ(ask.asked, 0);
        std::vector<std::string> expected = lines;
        expected[4] = kCenterImproveNew;
        EXPECT_EQ(f.bytes(), Lines(expected, end)) << "only the menu line changes, line ends kept";
    }
}

TEST(CenterImprovePatch, ADifferingLineAsksAndAMissingMenuChangesNothing) {
    // A line with the menu's name but other code than the standard.
    const std::string differing = "menu_center_improve 0 text none 1 2133 2 1 2 3";
    Asker no{false};
    LineFile f = LineFile::FromBytes(Lines(MenuLines(differing), "\r\n"));
    // A differing line is put to the asker once, and a no answer writes nothing.
    EXPECT_EQ(PatchCenterImproveLines(f, no.fn()), PatchOutcome::Cancelled);
    EXPECT_EQ(no.asked, 1);

    Asker yes;
    EXPECT_EQ(PatchCenterImproveLines(f, yes.fn()), PatchOutcome::Patched);
    EXPECT_EQ(f.line(4), kCenterImproveNew);
    // Run again: the line is the patch's own, so nothing is asked and nothing changes.
    EXPECT_EQ(PatchCenterImproveLines(f, yes.fn()), PatchOutcome::Unchanged);
    EXPECT_EQ(yes.asked, 1);
    EXPECT_FALSE(LineFile::FromBytes(f.bytes()).modified());

    // A longer name that merely begins with menu_center_improve is a different menu, so nothing is
    // found.
    LineFile none = LineFile::FromBytes(Lines(MenuLines("menu_center_improvement 0 x none 0 0"), "\n"));
    EXPECT_EQ(PatchCenterImproveLines(none, yes.fn()), PatchOutcome::NotFound);
}

TEST(CenterImprovePatch, TheLinesReadAsTheirOperationCounts) {
    // 4 head tokens, the count, then code, argument count and arguments per operation, then "3".
    for (const auto& [line, count] : {std::pair{kCenterImproveOld, 22}, std::pair{kCenterImproveNew, 23}}) {
        std::vector<std::string> words;
        std::size_t pos = 0;
        // Splits on single spaces. Each word is cut up to the next space, and the loop ends once
        // no further space is found.
        while (pos <= line.size()) {
            const std::size_t next = line.find(' ', pos);
            words.push_back(line.substr(pos, next == std::string::npos ? std::string::npos : next - pos));
            if (next == std::string::npos) break;
            pos = next + 1;
        }
        // The fifth word is the operation count: 22 in the old line and 23 in the new one.
        ASSERT_EQ(std::stoi(words[4]), count);
        std::size_t w = 5;
        // Each operation is a code, an argument count and that many arguments, so w moves 2 +
        // count words; a code with two arguments moves it by 4.
        for (int op = 0; op < count; ++op) w += 2 + static_cast<std::size_t>(std::stoi(words[w + 1]));
        // After the last operation exactly one word remains, and it must be "3".
        EXPECT_EQ(w + 1, words.size());
        EXPECT_EQ(words.back(), "3");
    }
}

TEST(PartyLimitBlock, TheBoxesReplaceTheStandardValuesInTheirOrder) {
    // Block 0 with the default boxes. The expected text is the standard block with three values
    // exchanged, in the order the boxes are read.
    const auto companions = PartyLimitBlock(0, kDefaultBoxes);
    ASSERT_TRUE(companions);
    std::string expected = kPartyLimitBlocks[0];
    // 10 after the first long number becomes box 0's 20, 5 after the second becomes box 1's 10,
    // and 25 after the third becomes box 2's 5.
    expected = ReplaceAll(expected, "1224979098644774913 10 ", "1224979098644774913 20 ");
    expected = ReplaceAll(expected, "1224979098644774914 5 ", "1224979098644774914 10 ");
    expected = ReplaceAll(expected, "1224979098644774916 25 ", "1224979098644774916 5 ");
    EXPECT_EQ(*companions, expected);

    // A base of 5 is replaced again by the later " 5 " replacement.
    const auto again = PartyLimitBlock(0, {"5", "7", "25", "25"});
    ASSERT_TRUE(again);
    // Box 0 writes " 5 ". Box 1 then rewrites every " 5 " to " 7 ", both its own standard one and
    // the one just written, so the first value ends as 7 and no " 5 " is left.
    EXPECT_NE(again->find("1224979098644774913 7 2170"), std::string::npos);
    EXPECT_EQ(again->find(" 5 "), std::string::npos);

    const auto prisoners = PartyLimitBlock(1, kDefaultBoxes);
    ASSERT_TRUE(prisoners);
    // The prisoner block takes only the fourth box, in place of each standard " 5 ".
    EXPECT_EQ(*prisoners, ReplaceAll(kPartyLimitBlocks[1], " 5 ", " 25 "));

    // Only whole numbers in range reach the block, written as plain digits: a fraction, a
    // divisor of 0 or a value beyond 32 bits would be a malformed or harmful number there.
    for (const char* bad : {"", "1 2", "3\r\n4", "2.5", "0", "-3", "2147483648", "1e3", "x"}) {
        // Each bad text is tried in the fourth box for block 1 and in the first and third boxes
        // for block 0. Any one of them makes the call return no block.
        EXPECT_FALSE(PartyLimitBlock(1, {"1", "1", "1", bad})) << bad;
        EXPECT_FALSE(PartyLimitBlock(0, {bad, "1", "1", "1"})) << bad;
        EXPECT_FALSE(PartyLimitBlock(0, {"1", "1", bad, "1"})) << bad;
    }
    // Boxes that a block does not read may be empty, and blanks around the box it reads are
    // trimmed, so " 40 " writes 40.
    EXPECT_EQ(*PartyLimitBlock(1, {"", "", "", " 40 "}), ReplaceAll(kPartyLimitBlocks[1], " 5 ", " 40 "));
}

// A scripts file with a count line of 3 and one other script, then each limit script's name line
// followed by its code line. The companion block sits at index 5 and the prisoner block at index
// 7.
std::vector<std::string> ScriptLines(const std::string& companionBlock, const std::string& prisonerBlock) {
    return {"scriptsfile version 1",
            "3",
            "game_start -1",
            " 1 2133 2 144115188075856755 200 ",
            kPartyLimitNameLines[0],
            companionBlock,
            kPartyLimitNameLines[1],
            prisonerBlock};
}

TEST(PartyLimitPatch, KeepsEveryLineWhateverItsLineEndsAndExtraLines) {
    for (const std::string end : {"\r\n", "\n"}) {
        std::vector<std::string> lines = ScriptLines(kPartyLimitBlocks[0], kPartyLimitBlocks[1]);
        // Lines after the counted scripts must survive the rewrite unchanged.
        lines.push_back("an extra line after the counted scripts");
        lines.push_back("and one more");
        for (int button : {0, 1}) {
            LineFile f = LineFile::FromBytes(Lines(lines, end));
            Asker ask;
            foundation::CollectingReporter reporter;
            const std::string block = *PartyLimitBlock(button, kDefaultBoxes);
            // Each button patches only its own block (index 5 for button 0, index 7 for button 1)
            // and keeps the input's line ends.
            EXPECT_EQ(PatchPartyLimitLines(f, button, block, ask.fn(), reporter), PatchOutcome::Patched);
            EXPECT_EQ(ask.asked, 0) << "the standard block needs no question";
            std::vector<std::string> expected = lines;
            expected[static_cast<std::size_t>(button == 0 ? 5 : 7)] = block;
            EXPECT_EQ(f.bytes(), Lines(expected, end));
        }
    }
}

TEST(PartyLimitPatch, DifferingBlocksAskAndOtherCasesWriteNothing) {
    foundation::CollectingReporter reporter;
    const std::string block = *PartyLimitBlock(0, kDefaultBoxes);
    // The standard block with its first four characters exchanged for " 13 " and one more
    // operation appended. It is longer than the standard, so it counts as differing code.
    const std::string longer = " 13 " + kPartyLimitBlocks[0].substr(4) + "2075 1 0 ";
    {
        LineFile f = LineFile::FromBytes(Lines(ScriptLines(longer, kPartyLimitBlocks[1]), "\r\n"));
        Asker no{false};
        EXPECT_EQ(PatchPartyLimitLines(f, 0, block, no.fn(), reporter), PatchOutcome::Cancelled);
        EXPECT_EQ(no.asked, 1);
        Asker yes;
        EXPECT_EQ(PatchPartyLimitLines(f, 0, block, yes.fn(), reporter), PatchOutcome::Patched);
        EXPECT_EQ(f.line(5), block);
    }
    {
        // Upper case counts as the same code; a block much shorter is left alone.
        std::string upper = kPartyLimitBlocks[0];
        // The prisoner block here is a single short operation, so button 1 finds nothing to patch
        // and never asks.
        LineFile same = LineFile::FromBytes(Lines(ScriptLines(upper, " 2 2075 1 0 "), "\r\n"));
        Asker ask;
        EXPECT_EQ(PatchPartyLimitLines(same, 1, *PartyLimitBlock(1, kDefaultBoxes), ask.fn(), reporter),
                  PatchOutcome::NotFound);
        EXPECT_EQ(ask.asked, 0);
    }
    {
        // The name line must match in full (a trailing blank does not).
        std::vector<std::string> lines = ScriptLines(kPartyLimitBlocks[0], kPartyLimitBlocks[1]);
        // A trailing blank on the name line is enough to miss it, while the upper-case name below
        // is still found.
        lines[4] += " ";
        LineFile f = LineFile::FromBytes(Lines(lines, "\r\n"));
        Asker ask;
        EXPECT_EQ(PatchPartyLimitLines(f, 0, block, ask.fn(), reporter), PatchOutcome::NotFound);
        lines[4] = "GAME_GET_PARTY_COMPANION_LIMIT -1";
        LineFile upperName = LineFile::FromBytes(Lines(lines, "\r\n"));
        EXPECT_EQ(PatchPartyLimitLines(upperName, 0, block, ask.fn(), reporter), PatchOutcome::Patched);
    }
    // None of the outcomes above (patched, cancelled or not found) makes a report.
    EXPECT_TRUE(reporter.reports.empty());
    {
        // A count line that is not a whole number: refused with a report.
        for (const char* count : {"three", "", "3x"}) {
            std::vector<std::string> lines = ScriptLines(kPartyLimitBlocks[0], kPartyLimitBlocks[1]);
            // The file's count line is replaced by text that does not read wholly as a number.
            lines[1] = count;
            LineFile f = LineFile::FromBytes(Lines(lines, "\r\n"));
            foundation::CollectingReporter refused;
            Asker ask;
            EXPECT_EQ(PatchPartyLimitLines(f, 0, block, ask.fn(), refused), PatchOutcome::Refused) << count;
            EXPECT_EQ(refused.reports.size(), 1u);
        }
    }
}

// The file commands on a module folder: backup, and nothing written when nothing is patched.
struct ModuleFolder : SessionSeams {
    // dir is declared before session, so the temporary folder exists when the constructor body
    // creates Mod in it. The body then points ModPath there with a trailing separator.
    ModuleFolder() : session(reporter, progress, clock, dialogs, labels) {
        fs::create_directories(dir.path() / "Mod");
        session.workspace.ModPath = PathToUtf8(dir.path() / "Mod") + kPathSeparator;
    }
    fs::path file(const std::string& name) const { return dir.path() / "Mod" / name; }
    // Counts whatever entries the backup folder holds; with no folder the count is 0.
    int backups() const {
        int n = 0;
        if (fs::exists(dir.path() / "Mod" / "backup"))
            for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path() / "Mod" / "backup")) ++n;
        return n;
    }
    TempDir dir;
    EditorSession session;
};

TEST(PatchFiles, WriteThroughABackupOnlyWhenPatched) {
    ModuleFolder m;
    const std::string menus = Lines(MenuLines(kCenterImproveOld), "\n");
    writeBytes(m.file("menus.txt"), menus);
    Asker no{false};
    // The standard menu line is patched without a question, so the asker's no never comes into
    // play. The old file gets one backup first.
    EXPECT_EQ(PatchCenterImproveFile(m.session, no.fn()), PatchOutcome::Patched);
    EXPECT_EQ(m.backups(), 1);
    std::vector<std::string> expected = MenuLines(kCenterImproveNew);
    EXPECT_EQ(readBytes(m.file("menus.txt")), Lines(expected, "\n"));
    // Applied already: nothing asked, nothing written.
    EXPECT_EQ(PatchCenterImproveFile(m.session, no.fn()), PatchOutcome::Unchanged);
    EXPECT_EQ(no.asked, 0);
    EXPECT_EQ(readBytes(m.file("menus.txt")), Lines(expected, "\n"));
    EXPECT_EQ(m.backups(), 1);

    // A companion block of seven short operations, far shorter than the standard, so button 0
    // finds nothing to patch.
    const std::string scripts = Lines(ScriptLines(" 1 2075 1 0 2075 1 0 2075 1 0 2075 1 0 2075 1 0 2075 1 0 2075 1 0 ",
                                                  kPartyLimitBlocks[1]),
                                      "\r\n");
    writeBytes(m.file("scripts.txt"), scripts);
    Asker yes;
    EXPECT_EQ(PatchPartyLimitFile(m.session, 0, kDefaultBoxes, yes.fn()), PatchOutcome::NotFound)
        << "a block much shorter than the standard one is not patched";
    EXPECT_EQ(readBytes(m.file("scripts.txt")), scripts);
    // Button 1 writes the fourth box, 40, into the prisoner block and makes a second backup.
    EXPECT_EQ(PatchPartyLimitFile(m.session, 1, {"1", "1", "1", "40"}, yes.fn()), PatchOutcome::Patched);
    EXPECT_NE(readBytes(m.file("scripts.txt")).find(" 2122 3 1224979098644774913 1224979098644774914 40 "),
              std::string::npos);
    EXPECT_EQ(m.backups(), 2);

    // The same patch again changes nothing: no write, no backup.
    const std::string patched = readBytes(m.file("scripts.txt"));
    EXPECT_EQ(PatchPartyLimitFile(m.session, 1, {"1", "1", "1", "40"}, yes.fn()), PatchOutcome::Unchanged);
    EXPECT_EQ(PatchCenterImproveFile(m.session, yes.fn()), PatchOutcome::Unchanged);
    EXPECT_EQ(readBytes(m.file("scripts.txt")), patched);
    EXPECT_EQ(readBytes(m.file("menus.txt")), Lines(expected, "\n"));
    EXPECT_EQ(m.backups(), 2);
    // A box value that is no whole number in range is refused, naming the box.
    EXPECT_EQ(PatchPartyLimitFile(m.session, 1, {"1", "1", "1", "2.5"}, yes.fn()), PatchOutcome::Refused);
    EXPECT_EQ(readBytes(m.file("scripts.txt")), patched);
    ASSERT_FALSE(m.reporter.reports.empty());
    EXPECT_NE(m.reporter.reports.back().description.find("txtPartyCompanionLimit(3) \"2.5\""), std::string::npos)
        << m.reporter.reports.back().description;

    fs::remove(m.file("menus.txt"));
    // Without menus.txt the command is refused and does not create the file.
    EXPECT_EQ(PatchCenterImproveFile(m.session, yes.fn()), PatchOutcome::Refused);
    EXPECT_FALSE(fs::exists(m.file("menus.txt")));
}

TEST(PatchFiles, AFailedWriteLeavesTheFileAsItWas) {
    ModuleFolder m;
    const std::string scripts = Lines(ScriptLines(kPartyLimitBlocks[0], kPartyLimitBlocks[1]), "\n");
    writeBytes(m.file("scripts.txt"), scripts);
    // A plain file named backup stands where the backup folder would go, so no backup can be made.
    // The patch is refused and scripts.txt keeps its bytes.
    writeBytes(m.file("backup"), "a file where the backup folder belongs");
    Asker yes;
    EXPECT_EQ(PatchPartyLimitFile(m.session, 0, kDefaultBoxes, yes.fn()), PatchOutcome::Refused);
    EXPECT_EQ(readBytes(m.file("scripts.txt")), scripts);
    EXPECT_FALSE(m.reporter.reports.empty());
}

// The shared real modules, when they are there: the patched files change only in the patched
// lines, and the patched blocks read through the converter as the standard code with the new
// limits.
fs::path SharedModules() {
    // The OSTREL_SHARED_DATA variable comes first. Otherwise each folder above the source tree is
    // searched for shared/data/modules, stopping at the root, whose parent_path is itself. An
    // empty path tells the callers to skip.
    if (const char* env = std::getenv("OSTREL_SHARED_DATA")) return fs::path(env) / "modules";
    for (fs::path p = fs::path(OSTREL_SOURCE_DIR).parent_path(); !p.empty() && p != p.parent_path();
         p = p.parent_path())
        if (fs::exists(p / "shared" / "data" / "modules")) return p / "shared" / "data" / "modules";
    return {};
}

std::string Decode(const std::string& block) {
    pyrnik::ConverterState state;
    foundation::CollectingReporter reporter;
    // Loads the operation catalogue from the source tree's header_operations.py into a fresh
    // converter state, then converts the block. The EXPECT marks an incomplete conversion as a
    // failure of the calling test, and the output is returned either way.
    const auto catalogue = readBytes(fs::path(OSTREL_SOURCE_DIR) / "apps" / "pyrnik" / "header_operations.py");
    pyrnik::loadOperationCodeFromBytes(state, catalogue, reporter);
    const pyrnik::ConversionResult r = pyrnik::ConvertBlock(state, block, 5, reporter);
    EXPECT_TRUE(r.completed) << r.output;
    return r.output;
}

TEST(PatchFiles, RealModulesChangeOnlyInThePatchedLines) {
    const fs::path shared = SharedModules();
    if (shared.empty()) GTEST_SKIP() << "the shared real modules (../shared/data/modules) are not here";
    // Each module's files are copied in as the test's own, and a module without scripts.txt is
    // passed over.
    for (const char* name : {"beggars", "beggars-edition1"}) {
        SCOPED_TRACE(name);
        if (!fs::exists(shared / name / "scripts.txt")) continue;
        ModuleFolder m;
        foundation_test::copyAsOwn(shared / name / "menus.txt", m.file("menus.txt"));
        foundation_test::copyAsOwn(shared / name / "scripts.txt", m.file("scripts.txt"));
        const LineFile menusBefore = LineFile::FromBytes(readBytes(m.file("menus.txt")));
        const LineFile scriptsBefore = LineFile::FromBytes(readBytes(m.file("scripts.txt")));

        Asker yes;
        EXPECT_EQ(PatchCenterImproveFile(m.session, yes.fn()), PatchOutcome::Patched);
        const std::array<std::string, 4> boxes = {"40", "15", "3", "30"};
        EXPECT_EQ(PatchPartyLimitFile(m.session, 0, boxes, yes.fn()), PatchOutcome::Patched);
        EXPECT_EQ(PatchPartyLimitFile(m.session, 1, boxes, yes.fn()), PatchOutcome::Patched);
        // All three patches ask, because these modules' menu line and both blocks differ from the
        // standard code.
        EXPECT_EQ(yes.asked, 3) << "the module's code differs from the standard one";
        EXPECT_TRUE(m.reporter.reports.empty()) << ::testing::PrintToString(m.reporter.texts());

        const LineFile menus = LineFile::FromBytes(readBytes(m.file("menus.txt")));
        const LineFile scripts = LineFile::FromBytes(readBytes(m.file("scripts.txt")));
        // Patching replaces lines without adding or removing any, and every line keeps its own
        // end.
        ASSERT_EQ(menus.size(), menusBefore.size());
        ASSERT_EQ(scripts.size(), scriptsBefore.size());
        std::vector<std::size_t> changed;
        for (std::size_t i = 0; i < menus.size(); ++i) {
            EXPECT_EQ(menus.lineEnd(i), menusBefore.lineEnd(i));
            if (menus.line(i) != menusBefore.line(i)) {
                EXPECT_EQ(menus.line(i), kCenterImproveNew);
                changed.push_back(i);
            }
        }
        EXPECT_EQ(changed.size(), 1u);
        changed.clear();
        for (std::size_t i = 0; i < scripts.size(); ++i) {
            EXPECT_EQ(scripts.lineEnd(i), scriptsBefore.lineEnd(i));
            if (scripts.line(i) != scriptsBefore.line(i)) changed.push_back(i);
        }
        ASSERT_EQ(changed.size(), 2u);
        // Each changed line comes right after its script's name line, and the companion block
        // comes first in the file.
        EXPECT_EQ(scripts.line(changed[0] - 1), kPartyLimitNameLines[0]);
        EXPECT_EQ(scripts.line(changed[1] - 1), kPartyLimitNameLines[1]);

        // Read back: the standard reading with the limits of the boxes.
        const std::string companions = Decode(scripts.line(changed[0]));
        const std::string standard = Decode(kPartyLimitBlocks[0]);
        EXPECT_EQ(companions, ReplaceAll(ReplaceAll(ReplaceAll(standard, ", 10)", ", 40)"), ", 5)", ", 15)"),
                                         ", 25)", ", 3)"))
            << companions;
        const std::string prisoners = Decode(scripts.line(changed[1]));
        // The prisoner block decodes as the standard one with 5 turned into the fourth box's 30.
        EXPECT_EQ(prisoners, ReplaceAll(Decode(kPartyLimitBlocks[1]), ", 5)", ", 30)")) << prisoners;
    }
}

} // namespace

namespace {

using namespace ostrel;
using namespace ostrel_test;

// The references the faster-building lines make, read as the game reads the operations.
TEST(CenterImproveView, TheLinesReferencesAreItsScriptsAndVariables) {
    // Each case lists the first references a line makes, in order, as a flag (true for a script,
    // false for a variable) plus the number.
    const struct {
        const std::string* line;
        std::vector<std::pair<bool, std::uint64_t>> first; // the first references
    } cases[] = {
        {&kCenterImproveOld, {{true, 291}, {false, 219}, {true, 289}}},
        {&kCenterImproveNew, {{true, 285}, {false, 223}, {true, 283}}},
    };
    for (const auto& c : cases) {
        const std::vector<CodeReference> refs = CenterImproveReferences(*c.line);
        ASSERT_GE(refs.size(), c.first.size());
        for (std::size_t i = 0; i < c.first.size(); ++i) {
            EXPECT_EQ(refs[i].script, c.first[i].first) << i;
            EXPECT_EQ(refs[i].number, c.first[i].second) << i;
        }
    }
    // A plain script number counts too; a line cut short gives what it holds.
    const std::vector<CodeReference> plain = CenterImproveReferences("menu_center_improve 0 t none 2 1 2 424 144115188075856247 9");
    // Two operations are announced, but the second stops at its code. The first operation's two
    // arguments give 424 and 375, and nothing is read after them.
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].number, 424u);
    EXPECT_EQ(plain[1].number, 375u);
}

// On the shared real module the replacement's script 285 and variable 223 name other objects
// than the code found calls at the same place: the view says which, with this module's names.
TEST(CenterImproveView, NamesWhatTheReplacementWouldCallInThisModule) {
    const fs::path shared = SharedModules();
    if (shared.empty() || !fs::exists(shared / "beggars" / "menus.txt"))
        GTEST_SKIP() << "the shared real modules (../shared/data/modules) are not here";
    ModuleFolder m;
    for (const char* f : {"menus.txt", "scripts.txt", "variables.txt"})
        foundation_test::copyAsOwn(shared / "beggars" / f, m.file(f));
    // The view reads menus.txt and takes names from the module's scripts.txt and variables.txt.
    // differing holds pairs of positions, one into found and one into replacement, for references
    // that name different objects.
    const std::optional<CenterImproveView> view = ViewCenterImprove(m.session);
    ASSERT_TRUE(view.has_value());
    EXPECT_FALSE(view->applied);
    ASSERT_GE(view->differing.size(), 2u);
    const auto [f0, r0] = view->differing[0];
    // At the first differing place the replacement calls script 285 where the found code calls
    // script 424, each named from this module's files.
    EXPECT_EQ(ReferenceText(view->replacement[r0]), "script 285 (script_calculate_troop_ai)");
    EXPECT_EQ(ReferenceText(view->found[f0]), "script 424 (script_get_improvement_details)");
    const auto [f1, r1] = view->differing[1];
    EXPECT_EQ(ReferenceText(view->replacement[r1]), "variable 223 ($lady_flirtation_location)");
    EXPECT_EQ(ReferenceText(view->found[f1]), "variable 375 ($g_improvement_type)");
    EXPECT_TRUE(m.reporter.reports.empty());

    // Patched, the view says so.
    Asker yes;
    ASSERT_EQ(PatchCenterImproveFile(m.session, yes.fn()), PatchOutcome::Patched);
    // Once patched, the found line is the replacement, so the view reports applied.
    EXPECT_TRUE(ViewCenterImprove(m.session)->applied);
}

} // namespace
