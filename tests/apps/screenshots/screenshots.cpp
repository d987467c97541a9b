// Shots of the editor as a user sees it: the demo module opened, then for each shipped
// language every editing window shown beside the control panel, with a record selected.
// Usage: ostrel_screenshots OUT_DIR   (run under an X server, e.g. scripts/screenshots.sh)

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QListWidget>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "windows/items/form3.h"
#include "windows/module_tester/mod_tester_form.h"
#include "windows/party_templates/pt_form.h"
#include "apps/ostrel/editor_shell.h"
#include "windows/control_panel/form2.h"
#include "tests/apps/ostrel/scripted_dialogs.h"
#include "windows/troops/form1.h"

namespace fs = std::filesystem;

namespace {

void settle(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

bool shoot(const fs::path& file) {
    settle(400);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    const QPixmap shot = screen->grabWindow(0);
    const bool ok = shot.save(QString::fromStdString(file.string()));
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.string().c_str());
    return ok;
}

void select(QListWidget* list, int row) {
    if (list && list->count() > row) list->setCurrentRow(row);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ostrel_screenshots OUT_DIR\n");
        return 2;
    }
    QApplication app(argc, argv);
    const fs::path out = fs::absolute(argv[1]);
    fs::create_directories(out);

    // A program folder of its own, as the tests make one: language files and a demo copy.
    const fs::path program = out / "program";
    fs::remove_all(program);
    fs::create_directories(program);
    for (const auto& e : fs::directory_iterator(fs::path(OSTREL_SOURCE_DIR) / "lang"))
        if (e.path().extension() == ".ini") fs::copy_file(e.path(), program / e.path().filename());
    fs::copy(fs::path(OSTREL_SOURCE_DIR) / "demo", program / "Game", fs::copy_options::recursive);
    {
        std::ofstream ini(program / "ostrel.ini", std::ios::binary);
        ini << "[Modules]\r\nModDir=" << (program / "Game" / "Modules" / "Demo").string() << "/\r\n";
    }

    ostrel_test::ScriptedDialogs dialogs;
    ostrel::ShellOptions options;
    options.programFile = program / "ostrel";
    options.dialogs = &dialogs;
    ostrel::EditorShell shell(options);
    shell.start();
    shell.form2().Cmd_Open->click();
    settle(300);

    bool ok = true;
    auto shot = [&](const std::string& name) { ok = shoot(out / name) && ok; };
    // Every page of a tab strip, one shot each.
    auto tabs = [&](QTabBar* strip, const std::string& prefix) {
        for (int t = 0; strip && t < strip->count(); ++t) {
            strip->setCurrentIndex(t);
            shot(prefix + "-tab" + std::to_string(t) + ".png");
        }
        if (strip) strip->setCurrentIndex(0);
    };
    ostrel::Form2& panel = shell.form2();
    for (const char* language : {"cns", "en", "cnt"}) {
        const std::string l = language;
        panel.cmdLanguage[l == "cns" ? 0 : l == "en" ? 1 : 2]->click();
        // Troop editor: its edit tabs, then the list in id mode (long lines).
        panel.cmdChangeForm[1]->click();
        select(shell.form1().tpslist, 3);
        tabs(shell.form1().TabStrip2, l + "-troops");
        // The show mode takes effect when the list is sorted again.
        shell.form1().CheckShowMode->click();
        shell.form1().cmdSortTroopsList[1]->click();
        shot(l + "-troops-id-mode.png");
        shell.form1().CheckShowMode->click();
        shell.form1().cmdSortTroopsList[0]->click();
        // Item editor: its edit tabs.
        panel.cmdChangeForm[2]->click();
        select(shell.form3().itmlist, 5);
        tabs(shell.form3().TabStrip2, l + "-items");
        // Party template editor: both tabs.
        panel.cmdChangeForm[0]->click();
        select(shell.ptForm().ptlist, 1);
        tabs(shell.ptForm().TabStrip1, l + "-party_templates");
        // Module tester.
        panel.cmdChangeForm[3]->click();
        shot(l + "-module_tester.png");
    }
    shell.form2().cmdQuit->click();
    return ok ? 0 : 1;
}
