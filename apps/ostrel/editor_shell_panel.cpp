// EditorShell, the control panel's buttons and boxes: where the editing windows open and are
// remembered, the language buttons, the module choice and the check boxes.
#include "apps/ostrel/editor_shell.h"
#include "apps/ostrel/editor_shell_seams.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>

#include <charconv>
#include <cstdint>
#include <exception>

#include "core/foundation/text.h"
#include "core/foundation/u64.h"
#include "windows/check/module_check_window.h"
#include "windows/items/form3.h"
#include "windows/items/item_editor.h"
#include "core/items/item_names.h"
#include "windows/module_tester/mod_tester.h"
#include "windows/module_tester/mod_tester_form.h"
#include "windows/party_templates/pt_editor.h"
#include "windows/party_templates/pt_form.h"
#include "core/shell/module_select.h"
#include "windows/control_panel/debug_form.h"
#include "windows/control_panel/form2.h"
#include "windows/kit/editing_window.h"
#include "windows/kit/pointer.h"
#include "windows/kit/window_places.h"
#include "windows/troops/form1.h"
#include "core/troops/troop_names.h"
#include "windows/troops/troop_editor.h"
#include "windows/troops/troop_tree_command.h"
#include "windows/kit/qt_dialogs.h"

namespace ostrel {

namespace {
constexpr char kPlacesSection[] = "Windows";

QList<QRect> screenAreas() {
    QList<QRect> areas;
    for (QScreen* screen : QGuiApplication::screens()) areas.push_back(screen->availableGeometry());
    return areas;
}

// The frame size a window will have: a window never shown has no frame yet, so it is taken to
// get the same frame as the control panel.
QSize frameSize(const QWidget& window, const QWidget& panel) {
    if (window.isVisible() || window.testAttribute(Qt::WA_WState_Created))
        if (window.frameGeometry().size() != window.size()) return window.frameGeometry().size();
    return window.size() + (panel.frameGeometry().size() - panel.size());
}
} // namespace

bool EditorShell::restorePlace(OstrelWindow& window) {
    const auto saved = ParsePlace(session_->ini.ReadString(session_->workspace.SettingsIniPath, kPlacesSection,
                                                          Ss(window.formName()), 250));
    if (!saved) return false;
    if (!PlaceIsOnScreen(QRect(*saved, frameSize(window, *form2_)), screenAreas())) return false;
    window.move(*saved);
    return true;
}

void EditorShell::placeEditor(OstrelWindow* window) {
    if (!window || !form2_->isVisible()) return;
    // The size the window shows at: its layout fixes it only when activated, and a window
    // not yet shown still has Qt's default size.
    if (window->layout()) window->layout()->activate();
    const auto coversPanel = [&] {
        return QRect(window->pos(), frameSize(*window, *form2_)).intersects(form2_->frameGeometry());
    };
    const bool first = !window->property("placed").toBool();
    window->setProperty("placed", true);
    // The remembered place at the first show, else where it stood; either one only while it
    // leaves the panel free (a window grows with a language's longer captions).
    const bool hasPlace = first ? restorePlace(*window) : true;
    if (hasPlace && !coversPanel()) return;
    QRect area;
    if (QScreen* screen = form2_->screen()) area = screen->availableGeometry();
    window->move(PlaceBeside(form2_->frameGeometry(), frameSize(*window, *form2_), area));
}

void EditorShell::rememberPlace(OstrelWindow& window) {
    if (!window.isVisible()) return;
    const std::string& settings = session_->workspace.SettingsIniPath;
    const std::string key = Ss(window.formName());
    const std::string place = PlaceText(window.pos());
    // Only a changed place is written: the INI file is rewritten on every write.
    if (session_->ini.ReadString(settings, kPlacesSection, key, 250) != place)
        session_->ini.WriteString(settings, kPlacesSection, key, place);
}

void EditorShell::rememberPlaces() {
    for (OstrelWindow* w : captionWindows()) rememberPlace(*w);
    rememberPlace(*debugForm_);
}

void EditorShell::placeDebugForm() {
    // Beside the control panel and away from the open editors: a report never covers the
    // fields being edited, nor takes a keystroke meant for them.
    if (!form2_->isVisible()) return;
    if (debugForm_->layout()) debugForm_->layout()->activate();
    QList<QRect> editors;
    for (EditingWindow* w : editingWindows_)
        if (w->window().isVisible()) editors.push_back(w->window().frameGeometry());
    const QSize size = frameSize(*debugForm_, *form2_);
    const auto clear = [&](const QPoint& at) {
        const QRect r(at, size);
        if (r.intersects(form2_->frameGeometry())) return false;
        for (const QRect& e : editors)
            if (r.intersects(e)) return false;
        return true;
    };
    const bool first = !debugForm_->property("placed").toBool();
    debugForm_->setProperty("placed", true);
    if (first && restorePlace(*debugForm_) && clear(debugForm_->pos())) return;
    if (!first && clear(debugForm_->pos())) return;
    QRect area;
    if (QScreen* screen = form2_->screen()) area = screen->availableGeometry();
    debugForm_->move(PlaceBesideAvoiding(form2_->frameGeometry(), size, area, editors));
}

void EditorShell::showDebugForm(const std::string& caption) {
    // Reports and help pages open beside the control panel too, never over its buttons.
    if (!debugForm_->isVisible()) placeDebugForm();
    debugForm_->showWith(caption);
}

EditingWindow* EditorShell::editingWindowByKey(int key) const {
    for (EditingWindow* w : editingWindows_)
        if (w->panelCaptionKey() == key) return w;
    return nullptr;
}

void EditorShell::cmdChangeForm_Click(int index) {
    EditingWindow* shown = editingWindowByKey(index);
    if (busy_ || !shown) return;
    const BusyPointer pointer;
    try {
        if (session_->dreamTeam.gDreamTeamCount == 0) {
            session_->LoadDreamTeam();
            ptEditor_->showDreamTeam();
        }
        for (EditingWindow* w : editingWindows_) {
            rememberPlace(w->window());
            w->window().hide();
        }
        for (auto* b : form2_->cmdChangeForm)
            b->setEnabled(true);
        placeEditor(&shown->window());
        shown->window().show();
        if (debugForm_->isVisible()) placeDebugForm(); // off the editor just shown
        form2_->cmdChangeForm[static_cast<std::size_t>(index)]->setEnabled(false);
    } catch (const std::exception& e) {
        foundation::logErr(*reporter_, "Form2", "cmdChangeForm_Click", 51, e.what());
    }
}

void EditorShell::cmdLanguage_Click(int index) {
    if (busy_ || index < 0 || index > 2) return;
    const BusyPointer pointer;
    try {
        const std::string code(LanguageButtonCode(index));
        // English shows the names of the TXT files; the Chinese buttons bring the display
        // names of the CSV files back (emptied by an English before).
        const bool namesBack = index != 1 && language_->gLanguageFile == language_->AppFolder() + "lang_eng.ini";
        if (index == 1) session_->ClearDisplayNames();
        const std::string path = language_->SwitchLanguage(code);
        if (!path.empty()) {
            session_->ini.WriteString(session_->workspace.SettingsIniPath, "Main", "Language", code);
            reloadMessages();
            applyCaptionsToAll();
            // An edited record's mark is a message: it says it again in the new language.
            for (QLabel* mark : {form1_->labEdit, form3_->labEdit})
                if (!mark->text().isEmpty()) mark->setText(Qs(message(36)));
            updateCmdSelectModCaption(); // the applied caption has no version mark
            // After an open the button keeps its re-open mark, now on the new caption.
            if (!form2_->cmdOpenTag.isEmpty()) {
                form2_->cmdOpenTag = form2_->Cmd_Open->text();
                form2_->Cmd_Open->setText(QStringLiteral("Re") + form2_->cmdOpenTag);
            }
            SetDebugMessage("Current Language FileName:\n" + language_->AppFolder() + "\n" +
                            foundation::TrimPath(path));
            fillItemTypeLists();
            // A window grown with the language's captions moves off the panel, and the debug
            // window off the editors.
            for (EditingWindow* w : editingWindows_)
                if (w->window().isVisible()) placeEditor(&w->window());
            if (debugForm_->isVisible()) placeDebugForm();
            // Emptied display names: every list shows the names from the TXT files at once.
            // (The windows keep the captions just applied: no count changes here.)
            if (namesBack) session_->ReloadDisplayNames();
            if (index == 1 || namesBack) {
                const QString troopTitle = form1_->windowTitle();
                const QString itemTitle = form3_->windowTitle();
                showTablesAgain(true);
                form1_->setWindowTitle(troopTitle);
                form3_->setWindowTitle(itemTitle);
            }
            // The check window's findings in the new language.
            moduleCheck_->showLanguage();
        }
        if (index == 0) {
            std::vector<WidgetCaptionWindow> adapters;
            const auto windows = captionWindows();
            adapters.reserve(windows.size());
            std::vector<CaptionWindow*> targets;
            for (OstrelWindow* w : windows) {
                adapters.emplace_back(*w);
                targets.push_back(&adapters.back());
            }
            language_->CreateNewLanguageTemplate(targets);
        }
    } catch (const std::exception& e) {
        foundation::logErr(*reporter_, "Form2", "cmdLanguage_Click", 51, e.what());
    }
}

void EditorShell::cmdSelectMod_Click(int index) {
    if (busy_) return;
    if (!askBeforeLosing("moduleDrops", "Changing the module drops them.")) return;
    const CommandScope command(busy_);
    ModuleSelectEnv env{session_->workspace, session_->ini,         dialogs_, session_->messages, *labels_,
                        *reporter_,          language_->AppFolder()};
    SelectHost host(*this);
    ostrel::cmdSelectMod_Click(env, host, index);
}

void EditorShell::CheckBackup_Click(bool checked) {
    try {
        const std::string& settings = session_->workspace.SettingsIniPath;
        if (checked) {
            session_->ini.WriteString(settings, "Main", "Backup", "yes");
            return;
        }
        // Backups are made by every save whatever the box says; the question only stores it.
        if (dialogs_.askOkCancel(message(5) + "\r\n" + message(6) + "\r\n" + message(7), msgTitle_))
            session_->ini.WriteString(settings, "Main", "Backup", "no");
    } catch (const std::exception& e) {
        foundation::logErr(*reporter_, "Form2", "CheckBackup_Click", 51, e.what());
    }
}

void EditorShell::CheckShowAuthorPic_Click(bool checked) {
    try {
        form1_->Image1->setVisible(checked);
        form1_->Image2->setVisible(checked);
        session_->ini.WriteString(session_->workspace.SettingsIniPath, "Main", "ShowPic",
                                  checked ? "yes" : "no");
    } catch (const std::exception& e) {
        foundation::logErr(*reporter_, "Form2", "CheckShowAuthorPic_Click", 51, e.what());
    }
}

void EditorShell::cmdDebug_Click() {
    if (debugForm_->isVisible()) {
        rememberPlace(*debugForm_);
        debugForm_->hide();
    } else {
        // Shown again by the user: where he left it; placed only the first time.
        if (!debugForm_->property("placed").toBool()) placeDebugForm();
        debugForm_->show();
    }
}

void EditorShell::cmdClearMsg_Click() {
    SetDebugMessage("");
}

void EditorShell::cmdQuit_Click() {
    if (!askBeforeLosing("quitDrops", "Quitting drops them.")) return;
    try {
        rememberPlaces();
    } catch (const std::exception& e) {
        foundation::logErr(*reporter_, "Form2", "cmdQuit_Click", 51, e.what());
    }
    dialogs_.endProgram();
}

} // namespace ostrel
