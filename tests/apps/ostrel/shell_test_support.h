#pragma once
// The editor on Qt's offscreen platform, in a program folder of its own: the shipped language
// and help files and a copy of the demo game are copied into a fresh temporary folder, so no
// test writes into the source tree. Dialogs are answered from a script.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

#include "apps/ostrel/editor_shell.h"
#include "windows/control_panel/form2.h"
#include "windows/kit/ostrel_window.h"
#include "tests/core/foundation/temp_dir.h"
#include "tests/apps/ostrel/scripted_dialogs.h"

// fontconfig keeps its caches for the life of the process; under LeakSanitizer that is not
// a leak of ours.
#if defined(__SANITIZE_ADDRESS__)
extern "C" inline const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}
#endif

namespace ostrel_test {

namespace fs = std::filesystem;

class ShellTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char arg0[] = "shell_ui_test";
            static char* argv[] = {arg0, nullptr};
            new QApplication(argc, argv);
        }
    }

    ShellTest() {
        for (const auto& e : fs::directory_iterator(fs::path(OSTREL_SOURCE_DIR) / "lang"))
            if (e.path().extension() == ".ini") fs::copy_file(e.path(), dir.path() / e.path().filename());
    }
    ~ShellTest() override { shell.reset(); }

    fs::path programFile() const { return dir.path() / "ostrel"; }
    fs::path settingsIni() const { return dir.path() / "ostrel.ini"; }
    fs::path gameDir() const { return dir.path() / "Game"; }
    fs::path moduleDir() const { return gameDir() / "Modules" / "Demo"; }
    // A folder as the program shows and stores it: its path and the platform's separator.
    static std::string folderText(const fs::path& p) { return (p / "").string(); }
    std::string modPath() const { return folderText(moduleDir()); }

    // A copy of the demo game beside the program.
    void copyDemo() {
        fs::copy(fs::path(OSTREL_SOURCE_DIR) / "demo", gameDir(), fs::copy_options::recursive);
    }
    // A settings INI pointing at the demo module, with further lines of its own.
    void writeSettings(const std::string& extra = "") {
        foundation_test::writeBytes(settingsIni(), "[Modules]\r\nModDir=" + modPath() + "\r\n" + extra);
    }
    std::string setting(const std::string& section, const std::string& key) {
        return shell->session().ini.ReadString(settingsIni().string(), section, key);
    }

    ostrel::EditorShell& start() {
        ostrel::ShellOptions options;
        options.programFile = programFile();
        options.dialogs = &dialogs;
        options.clock = &clock;
        options.progressPumpIntervalMs = pumpIntervalMs;
        shell = std::make_unique<ostrel::EditorShell>(options);
        shell->start();
        return *shell;
    }
    // Start-up on the demo module and an open of it.
    ostrel::EditorShell& startDemoAndOpen() {
        copyDemo();
        writeSettings();
        start();
        shell->form2().Cmd_Open->click();
        return *shell;
    }

    // The panel's re-open, with unsaved edits discarded when it asks.
    void reopenDiscarding() {
        dialogs.threeWayAnswers = {foundation::Dialogs::Answer::Second};
        QTest::mouseClick(shell->form2().Cmd_Open, Qt::LeftButton);
        dialogs.threeWayAnswers.clear();
    }

    static std::string text(const QString& s) { return s.toStdString(); }
    // A window's title as the program sets it, without the "[*]" where Qt shows the unsaved mark.
    static std::string title(const QWidget& w) {
        QString t = w.windowTitle();
        t.remove(QStringLiteral(" [*]"));
        return t.toStdString();
    }

    // As a user: the box's text replaced by keys typed into it, then Return (the box is left).
    static void typeInto(QLineEdit* box, const QString& typed, Qt::Key leave = Qt::Key_Return) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        // Keys for Latin text; other scripts come through an input method, as insert does.
        bool latin = true;
        for (QChar c : typed) latin = latin && c.unicode() < 128;
        if (latin) QTest::keyClicks(box, typed);
        else box->insert(typed);
        QTest::keyClick(box, leave);
    }
    // As a user: a mouse press on the line's rectangle in the list's viewport.
    static void clickLine(QListWidget* list, int row) {
        QListWidgetItem* item = list->item(row);
        ASSERT_NE(item, nullptr) << "no line " << row;
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
    }
    static std::string caption(const QWidget* w) { return ostrel::CaptionOf(w).toStdString(); }

    foundation_test::TempDir dir;
    ScriptedDialogs dialogs;
    int pumpIntervalMs = 40; // how often long loops let window events run
    foundation::FixedClock clock{std::chrono::system_clock::from_time_t(1700000000)};
    std::unique_ptr<ostrel::EditorShell> shell;
};

} // namespace ostrel_test
