// Every caption of every control of the five windows fits its control in every shipped
// language: the real editor on the demo, each window shown page by page, each caption measured
// with the control's own font metrics against the room the layout gave it.

#include <QCoreApplication>
#include <QListWidget>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>

#include <QTextLayout>

#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <vector>

#include "windows/items/form3.h"
#include "windows/module_tester/mod_tester_form.h"
#include "windows/party_templates/pt_form.h"
#include "windows/control_panel/form2.h"
#include "tests/apps/ostrel/shell_test_support.h"
#include "windows/troops/form1.h"

namespace ostrel_test {
namespace {

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Width and height a text takes on one line per line break, in the widget's font.
QSize textSize(const QWidget* w, const QString& text) {
    return w->fontMetrics().size(Qt::TextShowMnemonic | Qt::TextExpandTabs, text);
}

// Size of a text wrapped to width at word boundaries or, for a longer word, anywhere; a line
// break of the text (a CR before it being no character) starts a new paragraph.
QSize wrappedAnywhere(const QFont& font, const QString& text, int width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qreal height = 0;
    qreal widest = 0;
    for (QString paragraph : text.split(QLatin1Char('\n'))) {
        if (paragraph.endsWith(QLatin1Char('\r'))) paragraph.chop(1);
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            height += line.height();
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout.endLayout();
    }
    return {static_cast<int>(std::ceil(widest)), static_cast<int>(std::ceil(height))};
}

std::string describe(const ostrel::OstrelWindow* window, const QWidget* c, const std::string& what,
                     const QString& text, QSize needed, QSize given) {
    std::ostringstream out;
    out << window->formName().toStdString() << "." << c->objectName().toStdString();
    if (c->property("index").isValid()) out << "(" << c->property("index").toInt() << ")";
    out << " " << what << " \"" << text.toStdString() << "\" needs " << needed.width() << "x" << needed.height()
        << ", has " << given.width() << "x" << given.height();
    return out.str();
}

// Room a caption needs beside the style's own parts, and the room the control has; empty when
// it fits.
std::string misfit(const ostrel::OstrelWindow* window, QWidget* c) {
    const QStyle* style = c->style();
    if (auto* tabs = qobject_cast<QTabBar*>(c)) {
        std::string out;
        const int space = style->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect r = tabs->tabRect(i);
            const QSize need(textSize(tabs, tabs->tabText(i)).width() + space, r.height());
            if (need.width() > r.width() || r.right() >= tabs->width())
                out += describe(window, c, "tab " + std::to_string(i), tabs->tabText(i), need,
                                QSize(std::min(r.width(), tabs->width() - r.left()), r.height())) +
                       "\n";
        }
        return out;
    }
    const QString text = ostrel::CaptionOf(c);
    if (text.isEmpty()) return {};
    const QSize t = textSize(c, text);
    QSize need = t;
    QSize given = c->size();
    switch (ostrel::KindOf(c)) {
    case ostrel::ControlKind::CommandButton:
        need.rwidth() += style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, c) +
                         2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, c);
        break;
    case ostrel::ControlKind::CheckBox:
        need.rwidth() += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, c) +
                         style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, c);
        break;
    case ostrel::ControlKind::OptionButton:
        need.rwidth() += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, c) +
                         style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, c);
        break;
    case ostrel::ControlKind::Frame: {
        auto* g = qobject_cast<QGroupBox*>(c);
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = text;
        opt.textAlignment = g->alignment();
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label = style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        need = QSize(label.left() + t.width(), t.height());
        break;
    }
    case ostrel::ControlKind::Label: {
        auto* l = qobject_cast<QLabel*>(c);
        const int m = l->margin() + std::max(l->indent(), 0);
        given = l->contentsRect().size() - QSize(2 * m, 2 * m);
        if (qobject_cast<ostrel::MessageLabel*>(l)) {
            need = wrappedAnywhere(l->font(), text, given.width());
        } else if (l->wordWrap()) {
            const QRect r = l->fontMetrics().boundingRect(QRect(0, 0, given.width(), 1 << 20),
                                                          Qt::TextWordWrap | Qt::TextExpandTabs, text);
            need = r.size();
        }
        break;
    }
    default:
        return {};
    }
    if (need.width() <= given.width() && need.height() <= given.height()) return {};
    return describe(window, c, "caption", text, need, given) + "\n";
}

// Lines of an item type list that the list cuts.
std::string cutLines(const ostrel::OstrelWindow* window, QListWidget* list) {
    std::string out;
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (int i = 0; i < list->count(); ++i) {
        const QRect r = list->visualItemRect(list->item(i));
        const QString text = list->item(i)->text();
        const int need = list->fontMetrics().horizontalAdvance(text) + margin;
        const int given = std::min(r.right(), list->viewport()->width() - 1) - r.left() + 1;
        if (need > given)
            out += describe(window, list, "line " + std::to_string(i), text, QSize(need, r.height()),
                            QSize(given, r.height())) +
                   "\n";
    }
    return out;
}

// The application's point size for a run: the platform's default (0), and larger, so that a
// width fixed for one font shows as a cut caption.
class CaptionFitTest : public ShellTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        if (GetParam() > 0) {
            QFont font = QApplication::font();
            font.setPointSize(GetParam());
            QApplication::setFont(font);
        }
    }
    void TearDown() override {
        shell.reset();
        QApplication::setFont(defaultFont_);
    }

    // The pages of a window a user can bring up: its edit frames one by one.
    std::vector<std::function<void()>> pages(ostrel::OstrelWindow* w) {
        std::vector<std::function<void()>> out;
        if (w == &shell->form1())
            for (int t = 1; t <= 5; ++t) out.push_back([this, t] { shell->form1().showEditFrame(t); });
        else if (w == &shell->form3())
            for (int t = 1; t <= 5; ++t) out.push_back([this, t] { shell->form3().showEditFrame(t); });
        else if (w == &shell->ptForm())
            for (int t : {1, 0}) out.push_back([this, t] { shell->ptForm().TabStrip1->setCurrentIndex(t); });
        else
            out.push_back([] {});
        return out;
    }

    // Measures every control of the window on each of its pages; a control no page shows
    // (hidden until some state, or by design) is measured once shown with its hidden parents.
    std::string walk(ostrel::OstrelWindow* w) {
        std::string out;
        std::set<QWidget*> seen;
        auto measureVisible = [&] {
            for (QWidget* c : w->controls()) {
                if (!c->isVisibleTo(w) || seen.count(c)) continue;
                seen.insert(c);
                out += misfit(w, c);
            }
        };
        w->show();
        for (const auto& page : pages(w)) {
            page();
            settle();
            measureVisible();
        }
        pages(w).front()();
        for (QWidget* c : w->controls()) {
            if (seen.count(c)) continue;
            std::vector<QWidget*> hidden;
            for (QWidget* x = c; x && x != w; x = x->parentWidget())
                if (x->isHidden()) hidden.push_back(x);
            for (QWidget* x : hidden) x->show();
            settle();
            measureVisible();
            for (QWidget* x : hidden) x->hide();
        }
        settle();
        return out;
    }

  private:
    QFont defaultFont_ = QApplication::font();
};

TEST_P(CaptionFitTest, EveryCaptionFitsItsControlInEveryShippedLanguage) {
    startDemoAndOpen();
    const char* languages[3] = {"cns", "en", "cnt"};
    for (int l = 0; l < 3; ++l) {
        shell->form2().cmdLanguage[l]->click();
        for (int b : {1, 2, 0, 3}) shell->form2().cmdChangeForm[b]->click();
        shell->form1().tpslist->setCurrentRow(3);
        shell->form3().itmlist->setCurrentRow(5);
        shell->ptForm().ptlist->setCurrentRow(1);
        // The status a module choice shows: a path longer than the panel is wide.
        shell->SetStatusText("Set ModPath = " + modPath() + "#");
        std::string misfits;
        for (ostrel::OstrelWindow* w : shell->captionWindows()) {
            misfits += walk(w);
            if (w != &shell->form2()) w->hide();
        }
        for (auto* w : {static_cast<ostrel::OstrelWindow*>(&shell->form1()),
                        static_cast<ostrel::OstrelWindow*>(&shell->form3())}) {
            w->show();
            settle();
            misfits += cutLines(w, w->controlAs<QListWidget>(QStringLiteral("itmTypeList")));
            w->hide();
        }
        EXPECT_EQ(misfits, "") << "language " << languages[l] << ", font " << QApplication::font().pointSize() << " pt";
    }
}

// Windows grow with their captions, not with the module's texts: selecting record after
// record, every third one with a long display name, leaves every editor at its size.
TEST_P(CaptionFitTest, SelectingRecordsNeverResizesAWindow) {
    startDemoAndOpen();
    const std::string longName = "奥斯特米尔部落战士奥斯特米尔部落战士奥斯特米尔部落战士";
    auto& s = shell->session();
    for (int i = 0; i < s.troops.gTroopCount; i += 3) s.troops.gTroops[i].dispName = longName;
    for (int i = 0; i < s.items.gItemCount; i += 3) s.items.gItems[i].dispName = longName;
    for (int i = 0; i < s.partyTemplates.gPTCount; i += 3) s.partyTemplates.gPartyTemplates[i].dispName = longName;
    struct Case {
        ostrel::OstrelWindow* window;
        QListWidget* list;
    };
    const Case cases[] = {{&shell->form1(), shell->form1().tpslist},
                          {&shell->form3(), shell->form3().itmlist},
                          {&shell->ptForm(), shell->ptForm().ptlist}};
    for (const Case& c : cases) {
        c.window->show();
        c.list->setCurrentRow(0);
        settle();
        auto sizeOf = [&c] { return std::to_string(c.window->width()) + "x" + std::to_string(c.window->height()); };
        const std::string size = sizeOf();
        for (int row = 1; row < c.list->count(); ++row) {
            c.list->setCurrentRow(row);
            settle();
            EXPECT_EQ(sizeOf(), size) << c.window->formName().toStdString() << " row " << row << " "
                                              << c.list->item(row)->text().toStdString();
        }
        c.window->hide();
    }
}

// A window that grows (the module tester with the English captions, the control panel with a
// long message) against the screen's right or bottom edge moves back onto the screen.
TEST_P(CaptionFitTest, AWindowThatGrowsPastTheScreenEdgeMovesBackOntoIt) {
    startDemoAndOpen();
    shell->form2().cmdLanguage[0]->click();
    ostrel::OstrelWindow& tester = shell->modTesterForm();
    ostrel::OstrelWindow& panel = shell->form2();
    shell->form2().cmdChangeForm[3]->click();
    settle();
    const QRect area = tester.screen()->availableGeometry();
    struct Case {
        const char* what;
        ostrel::OstrelWindow* window;
        QPoint corner; // where the window's frame is put against the edges before it grows
        std::function<void()> grow;
    };
    const Case cases[] = {
        {"module tester, English captions", &tester, QPoint(area.right() - tester.frameGeometry().width() + 1, area.top()),
         [this] { shell->form2().cmdLanguage[1]->click(); }},
        {"control panel, long message", &panel, QPoint(area.left(), area.bottom() - panel.frameGeometry().height() + 1),
         [this] {
             std::string message;
             for (int i = 0; i < 12; ++i) message += "Form1:cmdSave, Err.Number=53 : Error=" + modPath() + "\n";
             shell->SetDebugMessage(message);
         }},
    };
    for (const Case& c : cases) {
        c.window->move(c.corner + (c.window->pos() - c.window->frameGeometry().topLeft()));
        settle();
        const QSize before = c.window->size();
        c.grow();
        settle();
        ASSERT_TRUE(c.window->width() > before.width() || c.window->height() > before.height()) << c.what;
        // Inside the screen; a window larger than the screen starts at its left (top) edge.
        const QRect frame = c.window->frameGeometry();
        auto fits = [](int low, int high, int areaLow, int areaHigh) {
            return high - low > areaHigh - areaLow ? low == areaLow : low >= areaLow && high <= areaHigh;
        };
        EXPECT_TRUE(fits(frame.left(), frame.right(), area.left(), area.right()) &&
                    fits(frame.top(), frame.bottom(), area.top(), area.bottom()))
            << c.what << ": " << frame.x() << "," << frame.y() << " " << frame.width()
                                          << "x" << frame.height() << " on " << area.width() << "x" << area.height();
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, CaptionFitTest, ::testing::Values(0, 12));

} // namespace
} // namespace ostrel_test
