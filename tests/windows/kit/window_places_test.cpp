// Where the editing windows open (beside the control panel, or where the user left them) and
// how the progress bar ends after a save.

#include <QApplication>
#include <QFont>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <optional>

#include "windows/items/form3.h"
#include "windows/module_tester/mod_tester_form.h"
#include "windows/party_templates/pt_form.h"
#include "windows/control_panel/debug_form.h"
#include "windows/control_panel/form2.h"
#include "windows/kit/window_places.h"
#include "tests/apps/ostrel/shell_test_support.h"
#include "windows/troops/form1.h"

namespace ostrel_test {
namespace {

using ostrel::ParsePlace;
using ostrel::PlaceBeside;
using ostrel::PlaceIsOnScreen;

TEST(WindowPlaces, EditorsOpenBesideThePanelInsideTheScreen) {
    const QRect screen(0, 0, 1600, 1000);
    struct Case {
        const char* what;
        QRect panel;
        QSize window;
        std::optional<QPoint> expected; // nullopt: only "inside, not over the panel" is checked
    };
    const Case cases[] = {
        {"fits right of the panel", {0, 0, 590, 285}, {920, 800}, QPoint(598, 0)},
        {"too wide for the right: below", {0, 0, 590, 285}, {1265, 640}, QPoint(0, 293)},
        {"panel on the right: left of it", {1000, 0, 590, 285}, {920, 800}, QPoint(72, 0)},
        {"panel low on the screen: above", {0, 700, 590, 285}, {1265, 640}, QPoint(0, 52)},
        {"right, pulled back to the screen's top", {10, 600, 590, 285}, {920, 800}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint p = PlaceBeside(c.panel, c.window, screen);
        const QRect placed(p, c.window);
        EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y();
        EXPECT_FALSE(placed.intersects(c.panel)) << placed.x() << "," << placed.y();
        if (c.expected) {
            EXPECT_EQ(p, *c.expected);
        }
    }
}

TEST(WindowPlaces, AWindowThatFitsNowhereCoversAsLittleOfThePanelAsItCan) {
    const QRect screen(0, 0, 1600, 1000);
    const QRect panel(0, 0, 590, 285);
    const QSize big(1500, 900);
    const QRect placed(PlaceBeside(panel, big, screen), big);
    EXPECT_TRUE(screen.contains(placed));
    // Diagonally off the panel, pushed back into the screen: only its corner covers the panel.
    EXPECT_EQ(placed.topLeft(), QPoint(100, 100));
}

TEST(WindowPlaces, APlaceCountsOnlyWhenAScreenShowsItsTitleBar) {
    const QList<QRect> screens = {QRect(0, 0, 1600, 1000), QRect(-1280, 0, 1280, 1024)};
    struct Case {
        QRect frame;
        bool onScreen;
    };
    const Case cases[] = {
        {{100, 100, 900, 700}, true},
        {{-1000, 50, 900, 700}, true},    // on the monitor left of the main one
        {{1550, 100, 900, 700}, false},   // only 50 px of the title bar on the screen
        {{5000, 5000, 900, 700}, false},  // a monitor that is gone
        {{100, -200, 900, 700}, false},   // title bar above every screen
        {{100, 990, 900, 700}, true},     // the title bar's top 10 px can still be dragged
        {{-2200, 100, 900, 700}, false},  // left of the left monitor
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceIsOnScreen(c.frame, screens), c.onScreen) << c.frame.x() << "," << c.frame.y();
}

TEST(WindowPlaces, PlaceTextsReadBackOrAreRefused) {
    EXPECT_EQ(ParsePlace(ostrel::PlaceText(QPoint(-35, 120))), QPoint(-35, 120));
    EXPECT_EQ(ParsePlace(" 10 , 20 "), QPoint(10, 20));
    for (const char* bad : {"", "10", "a,b", "10,", ",5", "1,2,3", "99999999999,0", "200000,0", "0,-200000"})
        EXPECT_FALSE(ParsePlace(bad).has_value()) << bad;
}

class WindowPlacesShellTest : public ShellTest {};

TEST_F(WindowPlacesShellTest, AMovedEditorOpensWhereTheUserLeftItAtTheNextStart) {
    // A small font makes the control panel and the module tester small enough to stand side
    // by side on the offscreen screen (800 x 800).
    const QFont normal = QApplication::font();
    struct RestoreFont {
        QFont font;
        ~RestoreFont() { QApplication::setFont(font); }
    } restoreFont{normal};
    QFont small = normal;
    small.setPixelSize(4);
    QApplication::setFont(small);

    startDemoAndOpen();
    ostrel::Form2& panel = shell->form2();
    panel.cmdChangeForm[3]->click();
    ostrel::ModTesterForm* tester = &shell->modTesterForm();
    ASSERT_TRUE(tester->isVisible());
    // Below the panel or, where the screen is too low for that, right of it at the bottom:
    // inside the screen, off the panel, and not where the tester was put.
    const QRect screen = panel.screen()->availableGeometry();
    const QRect put = tester->frameGeometry();
    const QRect& bar = panel.frameGeometry();
    std::optional<QPoint> chosen;
    for (const QPoint at : {QPoint(3, bar.bottom() + 25), QPoint(bar.right() + 25, screen.bottom() + 1 - put.height())}) {
        const QRect moved(at, put.size());
        if (screen.contains(moved) && !moved.intersects(bar) && at != put.topLeft()) {
            chosen = at;
            break;
        }
    }
    ASSERT_TRUE(chosen) << "the screen has no room for the tester beside the panel";
    const QPoint left = *chosen;
    tester->move(left);
    ASSERT_FALSE(tester->frameGeometry().intersects(panel.frameGeometry()));
    panel.cmdChangeForm[1]->click(); // hiding the module tester stores its place
    EXPECT_EQ(setting("Windows", "ModTesterForm"), ostrel::PlaceText(left));

    shell.reset();
    start();
    shell->form2().Cmd_Open->click();
    shell->form2().cmdChangeForm[3]->click();
    EXPECT_EQ(shell->modTesterForm().pos(), left);

    // A remembered place over the panel is not used: the tester goes beside the panel.
    shell.reset();
    foundation_test::writeBytes(settingsIni(), "[Modules]\r\nModDir=" + modPath() +
                                                  "\r\n[Windows]\r\nModTesterForm=3,0\r\n");
    start();
    shell->form2().Cmd_Open->click();
    shell->form2().cmdChangeForm[3]->click();
    tester = &shell->modTesterForm();
    EXPECT_NE(tester->pos(), QPoint(3, 0));
    EXPECT_FALSE(tester->frameGeometry().intersects(shell->form2().frameGeometry()));
}

TEST_F(WindowPlacesShellTest, APlaceNoScreenShowsIsNotUsed) {
    copyDemo();
    writeSettings("[Windows]\r\nForm3=5000,5000\r\nPTForm=oops\r\n");
    start();
    shell->form2().Cmd_Open->click();
    for (int button : {2, 0}) {
        shell->form2().cmdChangeForm[button]->click();
        QWidget& w = button == 2 ? static_cast<QWidget&>(shell->form3()) : shell->ptForm();
        SCOPED_TRACE(button);
        EXPECT_TRUE(PlaceIsOnScreen(w.frameGeometry(), QList<QRect>{w.screen()->availableGeometry()}));
        EXPECT_NE(w.pos(), QPoint(5000, 5000));
    }
}

TEST_F(WindowPlacesShellTest, TheDebugWindowOpensBesideThePanelAndKeepsItsPlace) {
    // An open without display names reports and opens the debug window by itself.
    copyDemo();
    fs::remove_all(gameDir() / "languages");
    writeSettings();
    start();
    ostrel::Form2& panel = shell->form2();
    panel.Cmd_Open->click();
    ostrel::DebugForm& debug = shell->debugForm();
    ASSERT_TRUE(debug.isVisible());
    EXPECT_FALSE(debug.frameGeometry().intersects(panel.frameGeometry()));

    // Hidden and shown again by the DEBUG button: where the user left it.
    debug.move(debug.pos() + QPoint(10, 20));
    const QPoint left = debug.pos();
    panel.cmdDebug->click();
    EXPECT_FALSE(debug.isVisible());
    EXPECT_EQ(setting("Windows", "DebugForm"), ostrel::PlaceText(left));
    panel.cmdDebug->click();
    EXPECT_TRUE(debug.isVisible());
    EXPECT_EQ(debug.pos(), left);
}

TEST_F(WindowPlacesShellTest, QuittingStoresThePlacesOfTheShownWindows) {
    startDemoAndOpen();
    shell->form2().move(12, 14);
    shell->form1().move(300, 20);
    shell->form2().cmdQuit->click();
    EXPECT_EQ(setting("Windows", "Form2"), "12,14");
    EXPECT_EQ(setting("Windows", "Form1"), "300,20");
    EXPECT_EQ(setting("Windows", "Form3"), ""); // never shown: nothing to remember

    shell.reset();
    start();
    EXPECT_EQ(shell->form2().pos(), QPoint(12, 14));
}

TEST_F(WindowPlacesShellTest, TheProgressBarEndsFullAfterASaveAndEmptyAfterAFailedOne) {
    startDemoAndOpen();
    QProgressBar* bar = shell->form2().MainProgBar;
    shell->form2().cmdSave->click();
    EXPECT_EQ(bar->value(), bar->maximum());

    // troops.txt turned into a folder: that save fails, and the bar says nothing is running.
    fs::remove(moduleDir() / "troops.txt");
    fs::create_directory(moduleDir() / "troops.txt");
    shell->form2().cmdSave->click();
    EXPECT_EQ(bar->value(), bar->minimum());
}

} // namespace
} // namespace ostrel_test
