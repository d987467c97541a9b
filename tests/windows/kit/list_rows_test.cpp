// The editor's lists: a row mixing Chinese and Latin text is as tall as both fonts need (the
// underscores of "Sumpter_Horse" stay inside it), and a line cut at the list's edge can still
// be read whole from its tool tip.

#include <QCoreApplication>
#include <QGlyphRun>
#include <QHelpEvent>
#include <QListWidget>
#include <QRawFont>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTest>
#include <QToolTip>

#include <cmath>

#include "windows/control_panel/form2.h"
#include "tests/apps/ostrel/shell_test_support.h"
#include "windows/troops/form1.h"

namespace ostrel_test {
namespace {

// Largest ascent plus largest descent over the fonts the text is drawn with.
int heightOfFontsUsed(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qreal ascent = 0;
    qreal descent = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        ascent = std::max(ascent, run.rawFont().ascent());
        descent = std::max(descent, run.rawFont().descent());
    }
    return static_cast<int>(std::ceil(ascent + descent));
}

// The tool tip a list shows for the mouse resting on a row, as plain text ("" for none).
QString toolTipAt(QListWidget* list, int row) {
    // A tool tip hides after a delay: close the last one and wait until it is gone, so none
    // is read twice. The wait is for the condition: on a loaded machine hiding takes longer
    // than on an idle one, and the generous bound only stops a tip that never hides.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel")) w->close();
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 60000))
        return QStringLiteral("(the last tool tip did not hide)");
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QHelpEvent event(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list->viewport(), &event);
    if (!QToolTip::isVisible()) return {};
    return QTextDocumentFragment::fromHtml(QToolTip::text()).toPlainText();
}

// How far a row's text is from the list's edge (negative: cut), the focus frame's margins
// taken off.
int roomLeft(QListWidget* list, int row) {
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    return list->viewport()->width() - margin - list->fontMetrics().horizontalAdvance(list->item(row)->text());
}

bool isCut(QListWidget* list, int row) {
    return roomLeft(list, row) < 0;
}

// Styles put the text a few pixels in from the row's edge, more or less: a line that fits by
// less than that may be cut in one style and whole in another.
constexpr int kStyleInset = 8;

class ListRowsTest : public ShellTest {
  protected:
    // A list made as the windows make theirs, with the lines given, shown at a fixed width.
    QListWidget* fixtureList(const QStringList& lines, int width, const QFont& font = QApplication::font()) {
        window = std::make_unique<ostrel::OstrelWindow>(QStringLiteral("Fixture"));
        QListWidget* list = window->list(QStringLiteral("lines"));
        if (font != QApplication::font()) list->setFont(font);
        list->setFixedSize(width, 200);
        ostrel::FillList(list, lines);
        window->show();
        QCoreApplication::processEvents();
        return list;
    }
    std::unique_ptr<ostrel::OstrelWindow> window;
};

// The troop editor's item picker, with the demo's lines and then with lines of its own in
// several fonts. Its first line is Latin only: a list whose rows all take the first line's
// height cuts the underscores of the mixed lines below it.
TEST_F(ListRowsTest, MixedRowsAreTallEnoughForTheLatinAndTheChineseFont) {
    startDemoAndOpen();
    QListWidget* picker = shell->form1().itmpicker;
    shell->form1().show();
    QCoreApplication::processEvents();
    ASSERT_GT(picker->count(), 1);
    const QString demoLine = picker->item(1)->text();
    ASSERT_TRUE(demoLine.contains(QLatin1Char('_'))) << demoLine.toStdString();
    EXPECT_GE(picker->visualItemRect(picker->item(1)).height(), heightOfFontsUsed(demoLine, picker->font()));

    const QStringList lines = {QStringLiteral("0 INVALID_ITEM"), QStringLiteral("1 驮马 Sumpter_Horse"),
                               QStringLiteral("2 trp_varen_man_at_arms 瓦伦重骑兵")};
    struct Case {
        const char* what;
        QStringList families; // empty: the application's font
        int pixelSize;        // 0: as the font has it
    };
    const Case cases[] = {
        {"application font", {}, 0},
        {"Latin font with a taller Chinese fallback", {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")}, 0},
        {"large Latin font with the system fallback", {QStringLiteral("DejaVu Sans")}, 24},
    };
    for (const Case& c : cases) {
        QFont font = QApplication::font();
        if (!c.families.isEmpty()) font.setFamilies(c.families);
        if (c.pixelSize > 0) font.setPixelSize(c.pixelSize);
        picker->setFont(font);
        ostrel::FillList(picker, lines);
        QCoreApplication::processEvents();
        for (int row = 1; row < lines.size(); ++row)
            EXPECT_GE(picker->visualItemRect(picker->item(row)).height(), heightOfFontsUsed(lines[row], font))
                << c.what << ": " << lines[row].toStdString();
    }
}

TEST_F(ListRowsTest, ACutLineShowsItsFullTextAsToolTipAndAWholeLineNone) {
    const QString longLine = QStringLiteral("14 Lv10 trp_ostermir_tribal_warrior_of_the_north 奥斯特米尔部落战士.");
    const QString markup = QStringLiteral("15 Lv20 <b>trp_not_bold</b> &amp; a name long enough to be cut 瓦伦");
    QListWidget* list = fixtureList({QStringLiteral("0 Lv00 玩家"), longLine, markup}, 160);
    ASSERT_TRUE(isCut(list, 1));
    EXPECT_EQ(toolTipAt(list, 0).toStdString(), "");
    EXPECT_EQ(toolTipAt(list, 1).toStdString(), longLine.toStdString());
    // A name from a module's file is shown as it is, never read as markup.
    EXPECT_EQ(toolTipAt(list, 2).toStdString(), markup.toStdString());
}

TEST_F(ListRowsTest, EveryCutIdModeTroopLineOfTheDemoCanBeRead) {
    startDemoAndOpen();
    ostrel::Form1& f = shell->form1();
    f.show();
    f.CheckShowMode->click(); // id mode (number, level, id and name) from the next fill on
    f.cmdSortTroopsList[1]->click();
    QCoreApplication::processEvents();
    ASSERT_FALSE(f.CheckShowMode->isChecked());
    int cut = 0;
    for (int row = 0; row < f.tpslist->count(); ++row) {
        const int room = roomLeft(f.tpslist, row);
        if (room >= 0 && room < kStyleInset) continue;
        f.tpslist->scrollToItem(f.tpslist->item(row));
        const std::string expected = room < 0 ? f.tpslist->item(row)->text().toStdString() : "";
        cut += expected.empty() ? 0 : 1;
        EXPECT_EQ(toolTipAt(f.tpslist, row).toStdString(), expected) << "row " << row << ", room " << room;
    }
    EXPECT_GT(cut, 0) << "no id-mode line of the demo is wider than the troop list";
}

} // namespace
} // namespace ostrel_test
