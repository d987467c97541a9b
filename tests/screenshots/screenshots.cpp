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

#include "items/ui/form3.h"
#include "module_tester/ui/mod_tester_form.h"
#include "party_templates/ui/pt_form.h"
#include "shell/ui/editor_shell.h"
#include "shell/ui/form2.h"
#include "tests/shell_ui/scripted_dialogs.h"
#include "troops/ui/form1.h"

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

    const char* languages[3] = {"cns", "en", "cnt"};
    // Window buttons in the order a user meets them: troops, items, party templates, tester.
    const int windows[4] = {1, 2, 0, 3};
    const char* windowNames[4] = {"troops", "items", "party_templates", "module_tester"};
    bool ok = true;
    for (int l = 0; l < 3; ++l) {
        shell.form2().cmdLanguage[l]->click();
        for (int w = 0; w < 4; ++w) {
            shell.form2().cmdChangeForm[windows[w]]->click();
            select(shell.form1().tpslist, 3);
            select(shell.form3().itmlist, 5);
            select(shell.ptForm().ptlist, 1);
            ok = shoot(out / (std::string(languages[l]) + "-" + windowNames[w] + ".png")) && ok;
        }
    }
    shell.form2().cmdQuit->click();
    return ok ? 0 : 1;
}
