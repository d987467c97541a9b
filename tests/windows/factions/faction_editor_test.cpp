// The factions window on the demo module, through real clicks and keys: a faction picked,
// a relation changed on both sides in one step, undone and saved; one side alone and the view
// of the pairs that differ; the colour dialog; the filter and a refused value.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <cstdlib>

#include "windows/factions/faction_editor.h"
#include "windows/factions/faction_form.h"
#include "tests/apps/ostrel/shell_test_support.h"

namespace ostrel_test {
namespace {

using foundation_test::readBytes;

// Each helper drives the factions window only through the shell's own widgets, while relation(a,
// b) reads the stored text of faction a's relation toward faction b straight from the session's
// table, so checks see the data rather than what is displayed. Its at() calls throw
// std::out_of_range for an index past the table.
class FactionEditorTest : public ShellTest {
  protected:
    ostrel::FactionForm& form() { return shell->factionForm(); }
    ostrel::FactionTable& factions() { return shell->session().factions; }
    const std::string& relation(int a, int b) {
        return factions().gFactions.at(static_cast<std::size_t>(a)).relations.at(static_cast<std::size_t>(b));
    }
    // Helper ASSERTs end only this helper, not the calling test, so a failed open lets the test go
    // on against a hidden window.
    void openWindow() {
        startDemoAndOpen();
        QTest::mouseClick(&shell->factionsButton(), Qt::LeftButton);
        ASSERT_TRUE(form().isVisible());
        // The Edit menu's keys reach the window the user works in.
        form().activateWindow();
        QApplication::setActiveWindow(&form());
    }
    // The row counts the list as it is shown now, after any filter; with "KINGDOM" typed, row 1 is
    // fac_kingdom_2. The click lands on the row's visual rect, so the row must be in view.
    void clickFaction(int row) {
        QListWidget* list = form().lstFactions;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    // Clicks the relation line of faction `other`.
    void clickRelation(int other) {
        // Lines are matched by the number column, not by row, because the shown faction has no
        // line of its own: faction 1 gets 29 lines, so row and faction number differ past it.
        // Scrolling first gives the line a visible rect to click.
        QTreeWidget* t = form().lstRelations;
        for (int r = 0; r < t->topLevelItemCount(); ++r)
            if (t->topLevelItem(r)->text(ostrel::FactionForm::RelNumber).toInt() == other) {
                t->scrollToItem(t->topLevelItem(r));
                QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(t->topLevelItem(r)).center());
                return;
            }
        // Reached only when no line carries that number; FAIL() returns from this helper alone.
        FAIL() << "no relation line for " << other;
    }
    // Ctrl+A selects the whole box so the typed text replaces the old value instead of joining it,
    // and Return commits it; "-1" is then stored as "-1.000000".
    void typeRelation(const char* value) {
        QLineEdit* box = form().txtRelation;
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, value);
        QTest::keyClick(box, Qt::Key_Return);
    }
};

TEST_F(FactionEditorTest, ARelationChangedChangesBothSidesInOneStepUndoneAndSaved) {
    openWindow();
    // Read before any edit so the expected file can be built from the untouched bytes.
    const std::string original = readBytes(moduleDir() / "factions.txt");
    ASSERT_EQ(form().lstFactions->count(), 30);
    EXPECT_FALSE(form().txtRelation->isEnabled());

    clickFaction(1); // fac_commoners
    EXPECT_EQ(shell->factionEditor().shownFaction(), 1);
    EXPECT_EQ(text(form().txtId->text()), "fac_commoners");
    EXPECT_EQ(text(form().labDispNameValue->text()), "平民");
    // 30 factions less the one shown.
    EXPECT_EQ(form().lstRelations->topLevelItemCount(), 29); // every other faction
    EXPECT_TRUE(form().chkBothSides->isChecked());
    clickRelation(2); // fac_outlaws
    EXPECT_EQ(text(form().txtRelation->text()), "-0.600000");

    typeRelation("-1");
    EXPECT_EQ(relation(1, 2), "-1.000000");
    EXPECT_EQ(relation(2, 1), "-1.000000");
    EXPECT_TRUE(form().isWindowModified());
    EXPECT_EQ(form().lstMismatches->topLevelItemCount(), 0);
    EXPECT_EQ(shell->session().undoName(), "relation of fac_commoners and fac_outlaws");

    // The keys go to the relations list; they work because openWindow made the form the active
    // window.
    QTest::keyClick(form().lstRelations, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(relation(1, 2), "-0.600000");
    EXPECT_EQ(relation(2, 1), "-0.600000");
    EXPECT_FALSE(form().isWindowModified());
    EXPECT_EQ(text(form().txtRelation->text()), "-0.600000"); // the same faction and line shown
    QTest::keyClick(form().lstRelations, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(relation(2, 1), "-1.000000");

    QTest::mouseClick(form().cmdSave, Qt::LeftButton);
    EXPECT_FALSE(form().isWindowModified());
    // Exactly those two numbers changed: the relations lines of factions 1 and 2, in the game's
    // layout (" %f " each).
    std::string expected = original;
    // Skips `line` CRLF-ended lines to find the row, then starts at 1, past its leading space, and
    // each double space (one value's trailing space plus the next one's leading space) moves to
    // the next number. So index 2 is the third number. The 9 replaced characters are the width of
    // "-0.600000", which the new text has too.
    const auto setInLine = [&expected](int line, int index) {
        std::size_t start = 0;
        for (int l = 0; l < line; ++l) start = expected.find("\r\n", start) + 2;
        const std::size_t end = expected.find("\r\n", start);
        std::string row = expected.substr(start, end - start);
        std::size_t at = 1;
        for (int k = 0; k < index; ++k) at = row.find("  ", at) + 2;
        row.replace(at, 9, "-1.000000");
        expected.replace(start, end - start, row);
    };
    setInLine(5, 2); // faction 1's relations: header, count, then two lines per faction
    // Faction 2's relations line, second number: its relation toward faction 1.
    setInLine(7, 1);
    // Guards against the rebuilt text matching the original, which would make the final check
    // prove nothing.
    EXPECT_NE(expected, original);
    EXPECT_EQ(readBytes(moduleDir() / "factions.txt"), expected);
}

TEST_F(FactionEditorTest, OneSideAloneShowsThePairThatDiffers) {
    openWindow();
    clickFaction(3); // fac_kingdom_1
    // Unchecking makes the next edit change only faction 3's side, so its relation to 4 no longer
    // matches 4's relation to 3.
    QTest::mouseClick(form().chkBothSides, Qt::LeftButton, {}, QPoint(4, form().chkBothSides->height() / 2));
    EXPECT_FALSE(form().chkBothSides->isChecked());
    clickRelation(4);
    // A comma as the decimal mark is taken and stored as "0.250000".
    typeRelation("0,25");
    EXPECT_EQ(relation(3, 4), "0.250000");
    EXPECT_EQ(relation(4, 3), "-0.400000");
    ASSERT_EQ(form().lstMismatches->topLevelItemCount(), 1);
    QTreeWidgetItem* pair = form().lstMismatches->topLevelItem(0);
    EXPECT_EQ(text(pair->text(ostrel::FactionForm::MisThisSide)), "0.250000");
    EXPECT_EQ(text(pair->text(ostrel::FactionForm::MisOtherSide)), "-0.400000");

    // A double click on the pair shows the faction with the relation selected.
    clickFaction(0);
    QTreeWidget* t = form().lstMismatches;
    const QPoint at = t->visualItemRect(pair).center();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(shell->factionEditor().shownFaction(), 3);
    EXPECT_EQ(text(form().txtRelation->text()), "0.250000");
}

TEST_F(FactionEditorTest, TheColourIsPickedInTheDialogAndUndone) {
    openWindow();
    clickFaction(4);
    EXPECT_EQ(text(form().labColourValue->text()), "#3366CC");
    // The queued colour is what the next click of the colour button receives; the window must
    // store it and repaint the label.
    dialogs.colours = {0x123456};
    QTest::mouseClick(form().cmdColour, Qt::LeftButton);
    // The table keeps the colour as the decimal text of the number, while the label shows it as
    // #RRGGBB.
    EXPECT_EQ(factions().gFactions[4].colour, std::to_string(0x123456));
    EXPECT_EQ(text(form().labColourValue->text()), "#123456");
    dialogs.colours.clear(); // cancelled: nothing changes
    QTest::mouseClick(form().cmdColour, Qt::LeftButton);
    EXPECT_EQ(factions().gFactions[4].colour, std::to_string(0x123456));
    // One undo brings back the first colour, so the cancelled pick recorded no step of its own.
    QTest::keyClick(form().lstFactions, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(factions().gFactions[4].colour, std::to_string(0x3366CC));
    EXPECT_EQ(text(form().labColourValue->text()), "#3366CC");
}

TEST_F(FactionEditorTest, TheFilterNarrowsTheListAndARefusedRelationChangesNothing) {
    openWindow();
    // Upper case still matches the two kingdom ids, so the filter ignores case.
    QTest::keyClicks(form().txtFilter, "KINGDOM"); // by id, number or name, any case
    ASSERT_EQ(form().lstFactions->count(), 2);
    clickFaction(1);
    EXPECT_EQ(text(form().txtId->text()), "fac_kingdom_2");
    clickRelation(3);
    // "2" and "-1.5" lie outside the accepted range, and "x" is not a number. Each must leave both
    // the stored text and the box at -0.400000, and `<< bad` names the value in a failure.
    for (const char* bad : {"2", "-1.5", "x"}) {
        typeRelation(bad);
        EXPECT_EQ(relation(4, 3), "-0.400000") << bad;
        EXPECT_EQ(text(form().txtRelation->text()), "-0.400000") << bad;
    }
    EXPECT_FALSE(shell->session().canUndo());
    EXPECT_FALSE(form().isWindowModified());
}

TEST_F(FactionEditorTest, AModuleWithoutFactionsSaysSo) {
    // The file is removed before start, so the module is opened through the panel's Open button
    // rather than startDemoAndOpen.
    copyDemo();
    fs::remove(moduleDir() / "factions.txt");
    writeSettings();
    start();
    shell->form2().Cmd_Open->click();
    QTest::mouseClick(&shell->factionsButton(), Qt::LeftButton);
    EXPECT_EQ(form().lstFactions->count(), 0);
    EXPECT_FALSE(form().txtId->isEnabled());
    EXPECT_FALSE(text(form().labStatus->text()).empty());
}

// Every language: every caption of the window is set, English shows no Chinese, and the
// panel's button follows. Pictures for a look by eye when OSTREL_SCREENSHOT_DIR names a folder.
TEST_F(FactionEditorTest, EveryCaptionInEveryLanguage) {
    openWindow();
    clickFaction(3);
    clickRelation(4);
    const char* out = std::getenv("OSTREL_SCREENSHOT_DIR");
    const char* names[] = {"cns", "eng", "cnt"};
    // The order 1, 2, 0 indexes names, so lang 1 is English, and each language is checked after a
    // switch from another one.
    for (int lang : {1, 2, 0}) {
        QTest::mouseClick(shell->form2().cmdLanguage[static_cast<std::size_t>(lang)], Qt::LeftButton);
        SCOPED_TRACE(names[lang]);
        for (QWidget* c : form().controls()) {
            // Controls of kind Other, and the labels whose text is data (status, display name,
            // colour value and swatch), are passed over; all the rest must have a non-empty
            // caption.
            if (ostrel::KindOf(c) == ostrel::ControlKind::Other || c == form().labStatus ||
                c == form().labDispNameValue || c == form().labColourValue || c == form().labColourSwatch)
                continue;
            const QString caption = ostrel::CaptionOf(c);
            EXPECT_FALSE(caption.isEmpty()) << c->objectName().toStdString();
            if (lang == 1) {
                // Every UTF-16 code unit of an English caption must be below 0x2E80.
                for (QChar ch : caption) {
                    EXPECT_LT(ch.unicode(), 0x2E80) << c->objectName().toStdString() << " " << text(caption);
                }
            }
        }
        for (int col = 0; col < ostrel::FactionForm::MismatchColumns; ++col)
            EXPECT_FALSE(form().lstMismatches->headerItem()->text(col).isEmpty());
        if (lang == 1) {
            EXPECT_EQ(text(shell->factionsButton().text()), "Factions");
            EXPECT_EQ(text(form().lstRelations->headerItem()->text(ostrel::FactionForm::RelValue)), "Relation");
        }
        // Pictures are taken only when the variable is set and non-empty. processEvents lets the
        // window repaint with the new language before the grab.
        if (out && *out) {
            form().show();
            QApplication::processEvents();
            EXPECT_TRUE(form().grab().save(QString::fromStdString(std::string(out) + "/factions_" + names[lang] + ".png")));
            EXPECT_TRUE(shell->form2().grab().save(QString::fromStdString(std::string(out) + "/panel_" + names[lang] + ".png")));
        }
    }
}

} // namespace
} // namespace ostrel_test
