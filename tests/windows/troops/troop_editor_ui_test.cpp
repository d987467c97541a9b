// The troop editor on the demo module, through its real widgets: selection and base fields,
// lists and filters, inventory, skills, proficiencies, flags, new troops, and a save after a
// chain of edits compared byte for byte with the file before.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>

#include <cstdlib>
#include <functional>
#include <sstream>

#include "windows/control_panel/debug_form.h"
#include "windows/control_panel/form2.h"
#include "tests/apps/ostrel/shell_test_support.h"
#include "core/troops/troop_ops.h"
#include "core/troops/troop_txt.h"
#include "windows/troops/form1.h"
#include "windows/troops/troop_editor.h"

namespace ostrel_test {
namespace {

using foundation_test::readBytes;

std::vector<std::string> splitCrLf(const std::string& s) {
    std::vector<std::string> out;
    std::size_t b = 0;
    for (std::size_t e; (e = s.find("\r\n", b)) != std::string::npos; b = e + 2) out.push_back(s.substr(b, e - b));
    out.push_back(s.substr(b));
    return out;
}
std::string joinCrLf(const std::vector<std::string>& lines) {
    std::string s;
    for (std::size_t i = 0; i < lines.size(); ++i) s += (i ? "\r\n" : "") + lines[i];
    return s;
}
// Replaces the k-th blank-separated token of a line, keeping every blank as it was.
std::string withToken(const std::string& line, int k, const std::string& value) {
    std::size_t pos = 0;
    for (int i = 0;; ++i) {
        const std::size_t b = line.find_first_not_of(' ', pos);
        const std::size_t e = std::min(line.find(' ', b), line.size());
        if (i == k) return line.substr(0, b) + value + line.substr(e);
        pos = e;
    }
}
std::vector<std::string> tokens(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

class TroopEditorTest : public ShellTest {
  protected:
    ostrel::Form1& f() { return shell->form1(); }
    ostrel::TroopEditor& ed() { return shell->troopEditor(); }
    ostrel::TroopTable& troops() { return shell->session().troops; }
    const ostrel::TroopRecord& troop(int t) { return troops().gTroops[static_cast<std::size_t>(t)]; }
    std::string debugText() { return shell->debugForm().text(); }

    // A copy of a module of the shared data beside the program, as the module opened; false
    // when the shared data is not there.
    bool openSharedModule(const std::string& name) {
        const fs::path candidates[] = {fs::path(OSTREL_SOURCE_DIR) / ".." / "shared",
                                       fs::path(OSTREL_SOURCE_DIR) / ".." / ".." / "shared"};
        for (const auto& c : candidates) {
            const fs::path src = c / "data" / "modules" / name;
            if (!fs::exists(src / "troops.txt")) continue;
            fs::create_directories(moduleDir().parent_path());
            foundation_test::copyAsOwn(src, moduleDir());
            writeSettings();
            start();
            shell->form2().Cmd_Open->click();
            return true;
        }
        return false;
    }

    // One edit of each kind on troop t through the window, then a copy accepted as a new
    // troop and the save. Returns troops.txt as expected: the file before with only the
    // changed lines changed and the new troop's entry appended.
    std::string editChainAndExpected(int t, const std::string& before) {
        const bool newer = ostrel::TroopEditionOf(troops().gTroopHeader) == ostrel::TroopEdition::WithImage;
        const int count = troops().gTroopCount;
        auto lines = splitCrLf(before);
        // A last entry without its empty seventh line stays so: only the troop edited changes.
        const std::size_t first = 2 + 7 * static_cast<std::size_t>(t);
        std::vector<std::string> entry(lines.begin() + static_cast<std::ptrdiff_t>(first),
                                       lines.begin() + static_cast<std::ptrdiff_t>(first + 7));

        EXPECT_TRUE(ed().selectTroop(t));
        typeInto(f().txtStr, "15");
        f().Sld_skl[0]->setValue(3);
        f().cmdWPAdd[0]->click();
        f().cmdSaveSkillWP->click();
        f().troopsFlagChkBox[0]->click();
        f().itmpicker->setCurrentRow(5);
        f().itmadd->click();
        f().TrpItmlst->setCurrentRow(0);
        f().itmdel->click();

        const int flagsAt = newer ? 4 : 3;
        auto l1 = tokens(entry[0]);
        entry[0] = withToken(entry[0], flagsAt, std::to_string(std::stoull(l1[static_cast<std::size_t>(flagsAt)]) ^ 1ull));
        // Inventory: item 5 into the first empty slot, then slot 1 removed and the rest moved up.
        auto inv = tokens(entry[1]);
        std::vector<std::pair<std::string, std::string>> invSlots;
        for (std::size_t i = 0; i + 1 < inv.size(); i += 2) invSlots.emplace_back(inv[i], inv[i + 1]);
        for (auto& s : invSlots)
            if (s.first == "-1") {
                s.first = "5";
                break;
            }
        invSlots.erase(invSlots.begin());
        invSlots.emplace_back("-1", "0");
        std::string invLine = entry[1].substr(0, entry[1].find_first_not_of(' '));
        for (const auto& s : invSlots) invLine += s.first + " " + s.second + " ";
        entry[1] = invLine;
        entry[2] = withToken(entry[2], 0, "15");
        entry[3] = withToken(entry[3], 0, std::to_string(std::stoi(tokens(entry[3])[0]) + 1));
        const unsigned long long w0 = std::stoull(tokens(entry[4])[0]);
        entry[4] = withToken(entry[4], 0, std::to_string((w0 & ~0xFull) | 3ull));
        for (std::size_t i = 0; i < 7; ++i) lines[first + i] = entry[i];

        // The copy, accepted.
        f().cmdCopyForNewTroop->click();
        EXPECT_EQ(ed().shownTroop(), count);
        f().cmdCopyForNewTroop->click();
        EXPECT_EQ(troops().gTroopCount, count + 1);
        std::vector<std::string> added = entry;
        for (int k = 0; k < 3; ++k)
            added[0] = withToken(added[0], k, ostrel::getNewTroopDefaultName(l1[static_cast<std::size_t>(k)]));
        // After the last troop as it stands (the piece after the file's last line end is "").
        lines.insert(lines.end() - 1, added.begin(), added.end());
        lines[1] = withToken(lines[1], 0, std::to_string(count + 1));

        shell->form2().cmdSave->click();
        return joinCrLf(lines);
    }
};

TEST_F(TroopEditorTest, SelectionFillsTheControlsWithoutMarkingTheTroop) {
    startDemoAndOpen();
    ASSERT_TRUE(ed().selectTroop(12));
    EXPECT_EQ(ed().shownTroop(), 12);
    EXPECT_EQ(text(f().tpsID->text()), troop(12).id);
    EXPECT_EQ(text(f().txtStr->text()), std::to_string(troop(12).strength));
    EXPECT_EQ(text(f().txtItemTxtID->text()), ostrel::getTXTID(5, 12));
    EXPECT_EQ(text(f().AttribFrame->title()), "12:瓦伦骑士");
    EXPECT_TRUE(f().edittabs[0]->isEnabled());
    for (int k = 1; k <= 42; ++k) EXPECT_EQ(f().Sld_skl[static_cast<std::size_t>(k - 1)]->value(), ostrel::SkillOf(troop(12), k));
    for (int b = 0; b < 64; ++b)
        EXPECT_EQ(f().troopsFlagChkBox[static_cast<std::size_t>(b)]->isChecked(), ostrel::TroopFlagBit(troop(12).flags, b));
    EXPECT_FALSE(troop(12).edited);
    EXPECT_EQ(shell->session().gTroopEditCount, 0);
    EXPECT_TRUE(shell->session().edits.empty());
}

TEST_F(TroopEditorTest, BoxesKeepOnlyWhatTheFileCanHold) {
    startDemoAndOpen();
    ASSERT_TRUE(ed().selectTroop(4));
    const ostrel::TroopRecord before = troop(4);
    // Typed through the keys and left with Return: a refused value leaves the field as it
    // was, marks the box with a message naming box, value and range, and the box shows the
    // stored value again.
    struct Case {
        QLineEdit* box;
        const char* typed;
        std::int16_t ostrel::TroopRecord::*field;
    } refused[] = {{f().txtLevel, "ab", &ostrel::TroopRecord::level},
                   {f().txtInt, "", &ostrel::TroopRecord::intelligence},
                   {f().txtAgi, "12abc", &ostrel::TroopRecord::agility},
                   {f().txtInt, "2.5", &ostrel::TroopRecord::intelligence},
                   {f().txtStr, "99999", &ostrel::TroopRecord::strength},
                   {f().txtCha, "-3", &ostrel::TroopRecord::charisma}};
    for (const auto& c : refused) {
        typeInto(c.box, c.typed);
        EXPECT_EQ(troop(4).*c.field, before.*c.field) << c.typed;
        EXPECT_EQ(text(c.box->text()), std::to_string(before.*c.field)) << c.typed;
        EXPECT_TRUE(ostrel::IsMarkedRefused(c.box)) << c.typed;
        const std::string tip = text(c.box->toolTip());
        EXPECT_NE(tip.find(text(c.box->objectName())), std::string::npos) << tip;
        // The value as the box took it (a box may hold fewer characters than were typed).
        EXPECT_NE(tip.find(std::string(c.typed).substr(0, static_cast<std::size_t>(c.box->maxLength()))), std::string::npos) << tip;
        EXPECT_NE(tip.find("32767"), std::string::npos) << tip;
        EXPECT_EQ(text(shell->form2().labDebugMsg->text()), tip);
    }
    EXPECT_FALSE(troop(4).edited);
    EXPECT_TRUE(shell->session().edits.empty());
    // Typing digit by digit stores nothing until the box is left; then the mark goes.
    f().txtStr->setFocus();
    f().txtStr->selectAll();
    QTest::keyClicks(f().txtStr, "9999");
    EXPECT_EQ(troop(4).strength, before.strength);
    EXPECT_FALSE(ostrel::IsMarkedRefused(f().txtStr));
    QTest::keyClick(f().txtStr, Qt::Key_Return);
    EXPECT_EQ(troop(4).strength, 9999);
    typeInto(f().txtLevel, "07");
    EXPECT_EQ(troop(4).level, 7);
    EXPECT_EQ(text(f().txtLevel->text()), "7");
    // The list line follows the level and the name at once.
    const int row = ostrel::SelectedRow(f().tpslist);
    EXPECT_NE(text(f().tpslist->item(row)->text()).find("Lv07"), std::string::npos);
    // Upgrade targets: 0 or a troop of the table.
    typeInto(f().upgrade1Text, "99999");
    EXPECT_EQ(troop(4).upgrade1, before.upgrade1);
    EXPECT_NE(text(f().upgrade1Text->toolTip()).find(std::to_string(troops().gTroopCount - 1)), std::string::npos);
    typeInto(f().upgrade1Text, "0012");
    EXPECT_EQ(troop(4).upgrade1, "12");
    EXPECT_EQ(text(f().labUpgrade1Name->text()), "瓦伦骑士");
    // Names and ids: no blank, not empty; stored as typed.
    typeInto(f().tpsName, "Ro okie");
    EXPECT_EQ(troop(4).name, before.name);
    EXPECT_EQ(text(f().tpsName->text()), before.name);
    typeInto(f().tpsName, "Rookie");
    EXPECT_EQ(troop(4).name, "Rookie");
    EXPECT_FALSE(ostrel::IsMarkedRefused(f().tpsName));
    typeInto(f().tpsID, QString::fromStdString(troop(12).id)); // a duplicate id: stored, and said
    EXPECT_NE(text(shell->form2().labDebugMsg->text()).find("12"), std::string::npos);
    EXPECT_TRUE(troop(4).edited);
    EXPECT_EQ(title(f()), shell->message(9) + " *1");
    EXPECT_EQ(text(f().labEdit->text()), shell->message(36));
}

TEST_F(TroopEditorTest, RefusedValuesLeaveTheSavedFileUnchanged) {
    startDemoAndOpen();
    const fs::path file = moduleDir() / "troops.txt";
    const std::string before = readBytes(file);
    ASSERT_TRUE(ed().selectTroop(4));
    typeInto(f().txtStr, "99999");
    typeInto(f().txtLevel, "ab");
    typeInto(f().upgrade2Text, "500");
    typeInto(f().tpsID, "a b");
    shell->form2().cmdSave->click();
    EXPECT_EQ(readBytes(file), before);
}

TEST_F(TroopEditorTest, AMouseClickSelectsAsTheKeysDo) {
    startDemoAndOpen();
    f().show();
    clickLine(f().tpslist, 12);
    EXPECT_EQ(ed().shownTroop(), 12);
    EXPECT_EQ(text(f().tpsID->text()), troop(12).id);
    EXPECT_TRUE(f().edittabs[0]->isEnabled());
    // Clicking the selected line again changes nothing.
    typeInto(f().tpsName, "Knight2");
    clickLine(f().tpslist, 12);
    EXPECT_EQ(text(f().tpsName->text()), "Knight2");
    EXPECT_TRUE(f().edittabs[0]->isEnabled());
    // The keys select too.
    f().tpslist->setFocus();
    QTest::keyClick(f().tpslist, Qt::Key_Down);
    EXPECT_EQ(ed().shownTroop(), 13);
    // A filter that leaves one line: the line can be clicked.
    QTest::keyClicks(f().txtTroopFilter, "trp_varen_knight");
    ASSERT_EQ(f().tpslist->count(), 1);
    clickLine(f().tpslist, 0);
    EXPECT_EQ(ed().shownTroop(), 12);
    EXPECT_TRUE(f().edittabs[0]->isEnabled());
    // The item picker's type list and lines, the inventory list.
    f().txtTroopFilter->clear();
    const auto& items = shell->session().items;
    const int type = ostrel::ItemTypeCode(items.gItems[7].flags);
    clickLine(f().itmTypeList, type);
    for (int r = 0; r < f().itmpicker->count(); ++r)
        EXPECT_EQ(ostrel::ItemTypeCode(items.gItems[static_cast<std::size_t>(ed().pickerItem(r))].flags), type);
    QTest::keyClicks(f().txtItemFilter, QString::fromStdString(items.gItems[7].id));
    ASSERT_GE(f().itmpicker->count(), 1);
    clickLine(f().itmpicker, 0);
    const int invCount = static_cast<int>(ostrel::TroopInventoryLines(troop(12), items).size());
    f().itmadd->click();
    ASSERT_EQ(f().TrpItmlst->count(), invCount + 1);
    EXPECT_EQ(troop(12).inventory[static_cast<std::size_t>(invCount)].itemId, 7);
    clickLine(f().TrpItmlst, invCount);
    f().itmdel->click();
    EXPECT_EQ(f().TrpItmlst->count(), invCount);
}

TEST_F(TroopEditorTest, NothingStaleAfterAnOpenSlidersAtTheValuesNamesInEnglish) {
    startDemoAndOpen();
    f().show();
    clickLine(f().tpslist, 3);
    // Proficiency sliders stand at the troop's values, so a click moves from there.
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(f().Sldwp[i]->value(), std::stoi(troop(3).wp[i])) << i;
    typeInto(f().tpsName, "Renamed");
    EXPECT_FALSE(text(f().labEdit->text()).empty());
    // Re-open: no field shows a troop in enabled fields, no edit mark.
    reopenDiscarding();
    EXPECT_EQ(ed().shownTroop(), -1);
    EXPECT_FALSE(f().edittabs[0]->isEnabled());
    EXPECT_TRUE(f().tpsID->text().isEmpty());
    EXPECT_TRUE(f().txtStr->text().isEmpty());
    EXPECT_TRUE(f().labEdit->text().isEmpty());
    // Without display names (a language without its own names): every line still shows a
    // name, from the TXT file.
    for (auto& t : troops().gTroops) t.dispName.clear();
    f().cmdSortTroopsList[1]->click();
    f().cmdSortTroopsList[0]->click();
    for (int r = 0; r < f().tpslist->count(); ++r) {
        const std::string line = text(f().tpslist->item(r)->text());
        EXPECT_EQ(line.find(" ."), std::string::npos) << line;
    }
    clickLine(f().tpslist, 12);
    EXPECT_EQ(text(f().AttribFrame->title()), "12:" + troop(12).name);
    // A rename shows in the list line at once.
    typeInto(f().tpsName, "Renamed");
    EXPECT_NE(text(f().tpslist->item(12)->text()).find("Renamed"), std::string::npos);
}

TEST_F(TroopEditorTest, ClipboardHoldsTheEntryText) {
    startDemoAndOpen();
    ASSERT_TRUE(ed().selectTroop(2));
    f().cmdTXT2Clipboard->click();
    EXPECT_EQ(text(QGuiApplication::clipboard()->text()),
              ostrel::TroopClipboardText(troop(2), ostrel::TroopEditionOf(troops().gTroopHeader)));
}

TEST_F(TroopEditorTest, LevelOrderAndFiltersMapBackToTheRightTroop) {
    startDemoAndOpen();
    f().cmdSortTroopsList[1]->click();
    EXPECT_EQ(ed().gTroopsSortMode, 1);
    EXPECT_FALSE(f().cmdSortTroopsList[1]->isEnabled());
    EXPECT_EQ(f().tpslist->count(), 38);
    // After a re-sort nothing is selected: a tab click shows message 33 and nothing else.
    f().TabStrip2->setCurrentIndex(2);
    EXPECT_EQ(f().edittabsFrame, 1);
    EXPECT_FALSE(f().edittabs[0]->isEnabled());
    for (int row : {0, 17, 37}) {
        f().tpslist->setCurrentRow(row);
        const std::string line = text(f().tpslist->item(row)->text());
        EXPECT_EQ(ed().shownTroop(), std::atoi(line.c_str())) << line;
    }
    f().txtTroopFilter->setText("TRP_VAREN_KNIGHT"); // the id, in other case
    ASSERT_EQ(f().tpslist->count(), 1);
    f().tpslist->setCurrentRow(0);
    EXPECT_EQ(ed().shownTroop(), 12);
    f().cmdSortTroopsList[0]->click();
    f().txtTroopFilter->setText("瓦伦骑士"); // the display name
    ASSERT_EQ(f().tpslist->count(), 1);
    f().tpslist->setCurrentRow(0);
    EXPECT_EQ(ed().shownTroop(), 12);
    f().txtTroopFilter->setText(" 12 "); // the number
    ASSERT_GE(f().tpslist->count(), 1);
    f().tpslist->setCurrentRow(0);
    EXPECT_EQ(ed().shownTroop(), 12);

    // The picker: type filter, then a text filter; the added item is the one shown.
    const auto& items = shell->session().items;
    f().txtItemFilter->setText(QString::fromStdString(items.gItems[7].id));
    ASSERT_GE(f().itmpicker->count(), 1);
    f().itmpicker->setCurrentRow(0);
    const int invSlots = static_cast<int>(ostrel::TroopInventoryLines(troop(12), items).size());
    f().itmadd->click();
    EXPECT_EQ(troop(12).inventory[static_cast<std::size_t>(invSlots)].itemId, 7);
    f().txtItemFilter->clear();
    const int type = ostrel::ItemTypeCode(items.gItems[7].flags);
    f().itmTypeList->setCurrentRow(type);
    for (int r = 0; r < f().itmpicker->count(); ++r)
        EXPECT_EQ(ostrel::ItemTypeCode(items.gItems[static_cast<std::size_t>(ed().pickerItem(r))].flags), type);
}

TEST_F(TroopEditorTest, InventorySkillsProficienciesAndFlags) {
    startDemoAndOpen();
    ASSERT_TRUE(ed().selectTroop(1));
    // Remove all, paste what was copied before: numbers only, modifiers stay.
    f().cmdCopyTroopItems[0]->click();
    const auto numbers = ed().itemBuffer;
    f().cmdClearTrpsAllItem->click();
    EXPECT_EQ(f().TrpItmlst->count(), 0);
    f().cmdCopyTroopItems[1]->click();
    for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(std::to_string(troop(1).inventory[i].itemId), numbers[i]);

    // Reserved skill: nothing stored.
    const auto words = troop(1).skillWords;
    f().Sld_skl[3]->setValue(7);
    EXPECT_EQ(troop(1).skillWords, words);
    f().cmdSetSkillTo10[1]->click();
    EXPECT_EQ(ostrel::SkillOf(troop(1), 1), 6);
    ostrel::TroopRecord old;
    old.skillWords = words;
    EXPECT_EQ(ostrel::SkillOf(troop(1), 4), ostrel::SkillOf(old, 4));
    f().Sld_skl[8]->setValue(15);
    f().cmdSkillBT->click(); // stops at skill 9, reported with the troop and the skill
    EXPECT_EQ(ostrel::SkillOf(troop(1), 1), 7);
    EXPECT_EQ(ostrel::SkillOf(troop(1), 10), 6);
    EXPECT_NE(debugText().find(troop(1).id), std::string::npos);
    EXPECT_NE(debugText().find("工程学"), std::string::npos);

    // Proficiencies: bounds, and unsaved changes dropped by another selection.
    f().txtWP[2]->setText("999");
    f().cmdWPAdd[2]->click();
    EXPECT_EQ(text(f().txtWP[2]->text()), "999");
    f().txtWP[2]->setText("0");
    f().cmdWP1[2]->click();
    EXPECT_EQ(text(f().txtWP[2]->text()), "0");
    const auto wp = troop(1).wp;
    ASSERT_TRUE(ed().selectTroop(2));
    ASSERT_TRUE(ed().selectTroop(1));
    EXPECT_EQ(troop(1).wp, wp);
    EXPECT_FALSE(troop(1).edited); // none of these mark the troop

    // Hero flag: the list's mark follows.
    const bool hero = ostrel::TroopFlagBit(troop(1).flags, 4);
    f().troopsFlagChkBox[4]->click();
    EXPECT_EQ(ostrel::TroopFlagBit(troop(1).flags, 4), !hero);
    EXPECT_EQ(text(f().tpslist->item(1)->text()).find("[NPC]") != std::string::npos, !hero);
    EXPECT_FALSE(f().troopsFlagChkBox[2]->isEnabled());
    EXPECT_FALSE(f().troopsFlagChkBox[40]->isVisible());
}

TEST_F(TroopEditorTest, NewTroopDropAcrossSortAndReopen) {
    startDemoAndOpen();
    ASSERT_TRUE(ed().selectTroop(4));
    f().cmdCopyForNewTroop->click();
    EXPECT_TRUE(ed().gNewTroopPending);
    EXPECT_EQ(f().tpslist->count(), 39);
    EXPECT_EQ(text(f().cmdCopyForNewTroop->text()), shell->message(1));
    // A re-sort keeps the pending troop's line; the drop removes it.
    f().cmdSortTroopsList[1]->click();
    EXPECT_EQ(f().tpslist->count(), 39);
    ASSERT_TRUE(ed().selectTroop(38)); // the frames are enabled again by a selection
    f().cmdDelNewTroop->click();
    EXPECT_EQ(f().tpslist->count(), 38);
    EXPECT_EQ(ed().shownTroop(), -1);
    EXPECT_EQ(troops().gTroopCount, 38);
    EXPECT_TRUE(f().cmdDelNewTroop->isHidden());

    // Pending at a new open: dropped; the next copy and accept act on the new table.
    ASSERT_TRUE(ed().selectTroop(4));
    f().cmdCopyForNewTroop->click();
    reopenDiscarding();
    EXPECT_FALSE(ed().gNewTroopPending);
    EXPECT_EQ(text(f().cmdCopyForNewTroop->text()), shell->message(0));
    EXPECT_EQ(f().tpslist->count(), 38);
    ASSERT_TRUE(ed().selectTroop(5));
    f().cmdCopyForNewTroop->click();
    typeInto(f().tpsID, "fresh");
    f().cmdCopyForNewTroop->click();
    EXPECT_EQ(troops().gTroopCount, 39);
    EXPECT_EQ(troop(38).id, "trp_fresh");
    EXPECT_EQ(troop(38).name, ostrel::getNewTroopDefaultName(troop(5).name));
}

TEST_F(TroopEditorTest, SaveAfterAChainOfEditsChangesOnlyThoseLines) {
    startDemoAndOpen();
    const fs::path file = moduleDir() / "troops.txt";
    const std::string before = readBytes(file);
    const std::string expected = editChainAndExpected(4, before);
    EXPECT_EQ(readBytes(file), expected);
}

TEST_F(TroopEditorTest, SharedModulesBothEditionsKeepTheRestOfTheFile) {
    for (const char* name : {"beggars", "beggars-edition1"}) {
        SCOPED_TRACE(name);
        shell.reset();
        if (fs::exists(moduleDir())) fs::remove_all(moduleDir());
        if (!openSharedModule(name)) GTEST_SKIP() << "the shared modules (../shared) are not there";
        ASSERT_GT(troops().gTroopCount, 10);
        const fs::path file = moduleDir() / "troops.txt";
        const std::string before = readBytes(file);
        const auto expected = splitCrLf(editChainAndExpected(7, before));
        const auto written = splitCrLf(readBytes(file));
        ASSERT_EQ(written.size(), expected.size());
        for (std::size_t i = 0; i < written.size(); ++i) ASSERT_EQ(written[i], expected[i]) << "line " << i;
    }
}

// Pictures of the window for a look by eye: only when OSTREL_SCREENSHOT_DIR names a folder.
TEST_F(TroopEditorTest, PicturesForALookByEye) {
    const char* out = std::getenv("OSTREL_SCREENSHOT_DIR");
    if (!out || !*out) GTEST_SKIP() << "set OSTREL_SCREENSHOT_DIR to write the pictures";
    startDemoAndOpen();
    for (int lang : {0, 1}) {
        shell->form2().cmdLanguage[static_cast<std::size_t>(lang)]->click();
        shell->form2().Cmd_Open->click();
        ASSERT_TRUE(ed().selectTroop(1));
        f().show();
        for (int tab = 0; tab < 5; ++tab) {
            f().TabStrip2->setCurrentIndex(tab);
            QApplication::processEvents();
            const std::string name = std::string(out) + "/form1_" + (lang ? "en" : "cn") + "_" + std::to_string(tab) + ".png";
            EXPECT_TRUE(f().grab().save(QString::fromStdString(name)));
        }
    }
}

// The view after each kind of step shows the stored record: nothing a tab or a list keeps of
// its own outlives a selection, an undo or a new module.

TEST_F(TroopEditorTest, ProficiencyChangesAreStoredAsTheyAreMade) {
    startDemoAndOpen();
    f().activateWindow(); // Tab leaves a box of the active window
    QApplication::setActiveWindow(&f());
    struct Case {
        const char* what;
        std::size_t k; // which proficiency
        std::function<void(ostrel::Form1&)> act;
        int change;         // from the stored value, when nothing is typed
        const char* typed;
    } cases[] = {
        {"+ twice", 0, [](ostrel::Form1& f) {
             QTest::mouseClick(f.cmdWPAdd[0], Qt::LeftButton);
             QTest::mouseClick(f.cmdWPAdd[0], Qt::LeftButton);
         }, 2, nullptr},
        {"- once", 1, [](ostrel::Form1& f) { QTest::mouseClick(f.cmdWP1[1], Qt::LeftButton); }, -1, nullptr},
        {"typed and left by Tab", 2, [](ostrel::Form1& f) { typeInto(f.txtWP[2], "123", Qt::Key_Tab); }, 0, "123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clickLine(f().tpslist, 5);
        QTest::mouseClick(f().TabStrip2, Qt::LeftButton, Qt::NoModifier, f().TabStrip2->tabRect(3).center());
        ASSERT_EQ(f().edittabsFrame, 4);
        const int before = std::atoi(troop(5).wp[c.k].c_str());
        const std::string expected = c.typed ? c.typed : std::to_string(before + c.change);
        c.act(f());
        // Stored at once: the session says unsaved, the window shows the mark.
        EXPECT_EQ(troop(5).wp[c.k], expected);
        EXPECT_TRUE(shell->session().unsaved(ostrel::TableKind::Troops));
        EXPECT_TRUE(f().isWindowModified());
        // Another troop and back: the stored value again.
        clickLine(f().tpslist, 6);
        clickLine(f().tpslist, 5);
        EXPECT_EQ(text(f().txtWP[c.k]->text()), expected);
        EXPECT_EQ(f().Sldwp[c.k]->value(), std::atoi(expected.c_str()));
    }
    // The save writes what the window showed.
    shell->form2().cmdSave->click();
    EXPECT_FALSE(shell->session().unsaved(ostrel::TableKind::Troops));
    reopenDiscarding();
    EXPECT_EQ(troop(5).wp[2], "123");
}

TEST_F(TroopEditorTest, AnAcceptedTroopUndoneIsNoLongerShown) {
    startDemoAndOpen();
    for (int order : {0, 1}) {
        SCOPED_TRACE(order);
        reopenDiscarding();
        QTest::mouseClick(f().cmdSortTroopsList[static_cast<std::size_t>(order)], Qt::LeftButton);
        ASSERT_TRUE(ed().selectTroop(5));
        QTest::mouseClick(f().cmdCopyForNewTroop, Qt::LeftButton);
        QTest::mouseClick(f().cmdCopyForNewTroop, Qt::LeftButton); // accept
        ASSERT_EQ(troops().gTroopCount, 39);
        // Its line is an ordinary troop line, with the level.
        const int row = ostrel::SelectedRow(f().tpslist);
        ASSERT_GE(row, 0);
        EXPECT_NE(text(f().tpslist->item(row)->text()).find("Lv"), std::string::npos);
        f().activateWindow();
        QApplication::setActiveWindow(&f());
        for (int i = 0; i < 3; ++i) QTest::keyClick(&f(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(troops().gTroopCount, 38);
        EXPECT_EQ(ed().shownTroop(), -1);
        EXPECT_EQ(ostrel::SelectedRow(f().tpslist), -1);
        EXPECT_EQ(f().tpslist->count(), 38);
        EXPECT_TRUE(f().tpsID->text().isEmpty());
        EXPECT_TRUE(f().txtStr->text().isEmpty());
        EXPECT_FALSE(f().edittabs[0]->isEnabled());
    }
}

TEST_F(TroopEditorTest, ANewModuleStartsWithoutTheFilterHexIdOrScrollOfTheOldOne) {
    startDemoAndOpen();
    clickLine(f().tpslist, 12);
    EXPECT_EQ(text(shell->form2().LabCurrent->text()), "Hex ID:C");
    f().tpslist->scrollToBottom();
    QTest::keyClicks(f().txtTroopFilter, "knight");
    ASSERT_LT(f().tpslist->count(), 38);
    reopenDiscarding();
    EXPECT_TRUE(shell->form2().LabCurrent->text().isEmpty());
    EXPECT_TRUE(f().txtTroopFilter->text().isEmpty());
    EXPECT_EQ(f().tpslist->count(), 38);
    EXPECT_EQ(f().tpslist->verticalScrollBar()->value(), 0);
    EXPECT_EQ(ed().shownTroop(), -1);
}

} // namespace
} // namespace ostrel_test
