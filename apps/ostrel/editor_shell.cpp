#include "apps/ostrel/editor_shell.h"
#include "apps/ostrel/editor_shell_seams.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>

#include <charconv>
#include <cstdint>
#include <exception>

#include "core/foundation/text.h"
#include "windows/grid/table_grid.h"
#include "windows/check/check_form.h"
#include "windows/check/module_check_window.h"
#include "windows/factions/faction_editor.h"
#include "windows/factions/faction_form.h"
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
#include "windows/kit/standard_texts.h"

namespace ostrel {

namespace {

std::size_t codePoints(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

QStringList toQStringList(const std::vector<std::string>& lines) {
    QStringList out;
    out.reserve(static_cast<int>(lines.size()));
    for (const auto& l : lines)
        out << Qs(l);
    return out;
}

} // namespace

EditorShell::EditorShell(ShellOptions options)
    : options_(std::move(options)), qtDialogs_(options_.dialogs ? nullptr : std::make_unique<ui_common::QtDialogs>()),
      dialogs_(options_.dialogs ? *options_.dialogs : *qtDialogs_),
      clock_(options_.clock ? *options_.clock : systemClock_) {
    form1_ = std::make_unique<Form1>();
    form3_ = std::make_unique<Form3>();
    ptForm_ = std::make_unique<PTForm>();
    modTester_ = std::make_unique<ModTesterForm>();
    debugForm_ = std::make_unique<DebugForm>();
    if (qtDialogs_) qtDialogs_->setOwner(form1_.get());

    // The controllers keep only the services until the start-up: the panel's buttons are made
    // from their list before the session that needs the panel exists.
    troopEditor_ = std::make_unique<TroopEditor>(*form1_, *this);
    itemEditor_ = std::make_unique<ItemEditor>(*form3_, *this);
    ptEditor_ = std::make_unique<PTEditor>(*ptForm_, *this);
    modTesterController_ = std::make_unique<ModTester>(*modTester_, *this);
    factionForm_ = std::make_unique<FactionForm>();
    factionEditor_ = std::make_unique<FactionEditor>(*factionForm_, *this);
    // The list of editing windows: the panel's buttons, in this order.
    editingWindows_ = {troopEditor_.get(), itemEditor_.get(), ptEditor_.get(), modTesterController_.get(),
                       factionEditor_.get()};
    std::vector<Form2::WindowButton> buttons;
    for (const EditingWindow* w : editingWindows_)
        buttons.push_back({w->panelCaptionKey(), QString::fromUtf8(w->panelCaption())});
    form2_ = std::make_unique<Form2>(buttons);

    reporter_ = std::make_unique<PanelReporter>(*this);
    progress_ = std::make_unique<PanelProgress>(*form2_, options_.progressPumpIntervalMs);
    labels_ = std::make_unique<PanelLabelsImpl>(*this);
    session_ = std::make_unique<EditorSession>(*reporter_, *progress_, clock_, dialogs_, *labels_,
                                               options_.programFile);
    language_ = std::make_unique<LanguagePack>(session_->ini, *reporter_,
                                               PathToUtf8(options_.programFile.parent_path()));
    help_ = std::make_unique<HelpBook>(*language_, session_->ini, dialogs_, *reporter_);
    // The chosen language's text, else the design language's (simplified Chinese, as every
    // caption before a language is chosen).
    standardTexts_ = std::make_unique<ui_common::StandardTexts>([this](const char* key, const char* dflt) {
        std::string text = language_->ReadLanguageText("Dialog_Buttons", key, "");
        if (text.empty())
            text = session_->ini.ReadString(language_->AppFolder() + "lang_cns.ini", "Dialog_Buttons", key, 250);
        return text.empty() ? std::string(dflt) : text;
    });
    QCoreApplication::installTranslator(standardTexts_.get());
    helpView_ = std::make_unique<DebugHelpView>(*this);
    factionEditor_->start();

    // New items reach the troop editor's item picker at once: every item, position = number.
    connect(modTesterController_.get(), &ModTester::tablesChanged, this, [this] { showTablesAgain(true); });
    connect(itemEditor_.get(), &ItemEditor::itemsAppended, this, [this] {
        const QSignalBlocker block(form1_->itmTypeList);
        form1_->itmTypeList->setCurrentRow(-1);
        troopEditor_->itemsLoaded();
    });
    session_->onEdited = [this](const Edit& e) {
        for (EditingWindow* w : editingWindows_) w->edited(e);
        showHistory();
    };
    session_->onHistory = [this] {
        showHistory();
        factionEditor_->showTable(); // a save or an open changes what its list marks
    };

    connectEvents();
    // A window closed by its title bar (Alt+F4) gives its panel button back.
    for (EditingWindow* w : editingWindows_) w->window().installEventFilter(this);
    setUpModuleCheck();
    setUpGrids();
    createUndoMenus();
}

bool EditorShell::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) {
        for (EditingWindow* w : editingWindows_)
            if (watched == &w->window()) {
                form2_->cmdChangeForm[static_cast<std::size_t>(w->panelCaptionKey())]->setEnabled(true);
                rememberPlace(w->window());
            }
    }
    return QObject::eventFilter(watched, event);
}

EditorShell::~EditorShell() {
    // A box with focus is left when its window goes: hide every window while the session and
    // the editors that leaving a box stores into still exist.
    for (OstrelWindow* w : captionWindows())
        if (w) w->hide();
    if (debugForm_) debugForm_->hide();
    SetNormalPointer();
    if (standardTexts_) QCoreApplication::removeTranslator(standardTexts_.get());
}

QPushButton& EditorShell::factionsButton() {
    return *form2_->cmdChangeForm[static_cast<std::size_t>(factionEditor_->panelCaptionKey())];
}

foundation::Reporter& EditorShell::reporter() {
    return *reporter_;
}

std::string EditorShell::message(int n) {
    return session_->messages.showLanMsg(n, *reporter_);
}

std::vector<OstrelWindow*> EditorShell::captionWindows() {
    return {form1_.get(),   form2_.get(),     form3_.get(),       modTester_.get(),
            ptForm_.get(),  checkForm_.get(), factionForm_.get()};
}

void EditorShell::connectEvents() {
    Form2& f = *form2_;
    connect(f.Cmd_Open, &QPushButton::clicked, this, [this] { Cmd_Open_Click(); });
    connect(f.cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(f.cmdQuit, &QPushButton::clicked, this, [this] { cmdQuit_Click(); });
    connect(f.cmdHELP, &QPushButton::clicked, this, [this] { showHelp("Form2_Help", 0); });
    connect(f.cmdDebug, &QPushButton::clicked, this, [this] { cmdDebug_Click(); });
    connect(f.cmdClearMsg, &QPushButton::clicked, this, [this] { cmdClearMsg_Click(); });
    // A check box's value set by the program runs its handler as a click would.
    connect(f.CheckBackup, &QCheckBox::toggled, this, [this](bool on) { CheckBackup_Click(on); });
    connect(f.CheckShowAuthorPic, &QCheckBox::toggled, this,
            [this](bool on) { CheckShowAuthorPic_Click(on); });
    for (int i = 0; i < 2; ++i)
        connect(f.cmdSelectMod[i], &QPushButton::clicked, this, [this, i] { cmdSelectMod_Click(i); });
    for (int i = 0; i < 3; ++i)
        connect(f.cmdLanguage[i], &QPushButton::clicked, this, [this, i] { cmdLanguage_Click(i); });
    for (const EditingWindow* w : editingWindows_) {
        const int key = w->panelCaptionKey();
        connect(f.cmdChangeForm[static_cast<std::size_t>(key)], &QPushButton::clicked, this,
                [this, key] { cmdChangeForm_Click(key); });
    }
    connect(&f, &Form2::closeRequested, this, [this] { cmdQuit_Click(); });
    connect(form1_->cmdBuildTroopsTree, &QPushButton::clicked, this, [this] {
        cmdBuildTroopsTree_Click(*form1_, *session_, dialogs_, PathToUtf8(options_.programFile.parent_path()));
    });

    // The HELP buttons of every window.
    for (int i = 0; i < static_cast<int>(form1_->cmdHelp.size()); ++i)
        if (form1_->cmdHelp[i])
            connect(form1_->cmdHelp[i], &QPushButton::clicked, this,
                    [this, i] { showHelp("Form1_Help", i); });
    for (int i = 0; i < static_cast<int>(form3_->cmdHelp.size()); ++i)
        connect(form3_->cmdHelp[i], &QPushButton::clicked, this, [this, i] { showHelp("Form3_Help", i); });
    for (int i = 0; i < static_cast<int>(ptForm_->cmdHELP.size()); ++i)
        connect(ptForm_->cmdHELP[i], &QPushButton::clicked, this, [this, i] { showHelp("PTForm_Help", i); });
    for (int i = 0; i < static_cast<int>(modTester_->cmdModTesterHelp.size()); ++i)
        connect(modTester_->cmdModTesterHelp[i], &QPushButton::clicked, this,
                [this, i] { showHelp("ModTesterForm_help", i); });
}

// ---- start-up ------------------------------------------------------------------------------

void EditorShell::start() {
    loadForm1();
    form2_->setWindowTitle(QStringLiteral("Tarvo EDITOR v%1.%2.0.%3")
                               .arg(options_.versionMajor)
                               .arg(options_.versionMinor)
                               .arg(options_.versionRevision));
    form2_->labDebugMsg->show();
    // Without a remembered place the panel stands at the screen's top left: left to the
    // platform, Windows puts it somewhere of its own once shown, over the editor placed beside
    // where it stood.
    if (!restorePlace(*form2_))
        if (QScreen* screen = QGuiApplication::primaryScreen()) form2_->move(screen->availableGeometry().topLeft());
    form2_->show();
    placeEditor(form1_.get());
    // A report of the start-up opened the debug window before the panel stood anywhere.
    if (debugForm_->isVisible()) placeDebugForm();
}

void EditorShell::loadForm1() {
    // 1. The message catalogue, from the default language file.
    language_->LoadMessages(session_->messages);
    // 2. The troop editor's own controls.
    msgTitle_ = message(9);
    troopEditor_->prepareOnLoad();
    // 3. The reset.
    publicInit();
    // 4. The program-wide initialisation.
    initOnLoad();
    // 5. The module button.
    updateCmdSelectModCaption();
}

void EditorShell::initOnLoad() {
    EditorSession& s = *session_;
    s.ini.ClearIniError();
    s.initModulesInfo();
    ptEditor_->showDreamTeam();
    form1_->buildSkillRows();
    form1_->buildFlagBoxes();
    const std::string& settings = s.workspace.SettingsIniPath;
    // A stored value of exactly two characters ("no") means off.
    form2_->CheckShowAuthorPic->setChecked(codePoints(s.ini.ReadString(settings, "Main", "ShowPic", 250)) !=
                                           2);
    form2_->CheckBackup->setChecked(codePoints(s.ini.ReadString(settings, "Main", "Backup", 250)) != 2);
    ptEditor_->loadSettings();
    const std::string lang = s.ini.ReadString(settings, "Main", "Language", 250);
    if (!lang.empty()) {
        language_->SetLanguage(lang);
        reloadMessages();
        applyCaptionsToAll();
    }
    fillItemTypeLists();
    SetStatusText("");
    labels_->SetModLabel(s.workspace.ModName);
    SetDebugMessage("");
}

void EditorShell::loadFormsOnce() {
    if (formsLoaded_) return;
    formsLoaded_ = true;
    itemEditor_->formLoad();
    ptEditor_->formLoad();
    modTesterController_->formLoad();
}

void EditorShell::publicInit() {
    try {
        session_->publicInit();
        loadFormsOnce();
        ptEditor_->showDreamTeam();
        // The first editing window stands open, disabled until a module is read.
        for (EditingWindow* w : editingWindows_)
            if (w != editingWindows_.front()) w->window().hide();
        editingWindows_.front()->window().show();
        editingWindows_.front()->window().setEnabled(false);
        debugForm_->hide();
        form2_->Inform_lab->clear();
        form2_->LabCurrent->clear(); // no record of the tables dropped is shown any more
        form2_->labDebugMsg->hide();
        SetStatusText("");
    } catch (const std::exception& e) {
        foundation::logErr(*reporter_, "Functions", "publicInit", 51, e.what());
    }
}

void EditorShell::reloadMessages() {
    // The numbered messages follow the chosen language: the default file's catalogue with
    // the chosen file's texts laid over it.
    language_->ReloadMessages(session_->messages);
    msgTitle_ = message(9);
}

void EditorShell::applyCaptionsToAll() {
    for (OstrelWindow* w : captionWindows()) {
        WidgetCaptionWindow cw(*w);
        language_->ApplyCaptions(cw);
        applyToolTips(*w);
    }
    if (factionEditor_) factionEditor_->applyTexts();
}

void EditorShell::applyToolTips(OstrelWindow& window) {
    // Tool tips follow the language too, from the section "<window>_ToolTips": a control by
    // its name, an element of a control array as "name(index)". Controls without a tool tip
    // are left alone, and an absent or empty value keeps the current one.
    const std::string section = Ss(window.formName()) + "_ToolTips";
    for (QWidget* c : window.controls()) {
        try {
            const QString current = c->toolTip();
            if (current.isEmpty()) continue;
            std::string key = Ss(c->objectName());
            const QVariant index = c->property("index");
            if (index.isValid()) key += "(" + std::to_string(index.toInt()) + ")";
            const std::string text = language_->ReadLanguageText(section, key, Ss(current));
            c->setToolTip(Qs(text));
        } catch (const std::exception&) {
            // Like a caption, a tool tip that cannot be read or set is skipped.
        }
    }
}

void EditorShell::fillItemTypeLists() {
    const QStringList entries = toQStringList(
        ItemTypeEntries([this](const std::string& section, const std::string& key, const std::string& dflt) {
            return language_->ReadLanguageText(section, key, dflt);
        }));
    FillList(form1_->itmTypeList, entries);
    FillList(form3_->itmTypeList, entries);
}

// ---- labels -------------------------------------------------------------------------------

std::string EditorShell::languageText(const std::string& section, const std::string& key,
                                      const std::string& dflt) {
    return language_->ReadLanguageText(section, key, dflt);
}

void EditorShell::SetInformText(const std::string& text) {
    form2_->Inform_lab->setText(Qs(text));
}

void EditorShell::SetStatusText(const std::string& text) {
    form2_->labStatusBar->setText(Qs(text));
}

void EditorShell::SetDebugMessage(const std::string& text) {
    form2_->labDebugMsg->setVisible(true);
    form2_->labDebugMsg->setText(Qs(text));
}

bool EditorShell::troopShowMode() {
    return form1_->CheckShowMode->isChecked();
}

void EditorShell::ShowHexId(const std::string& decimalText) {
    try {
        const std::string_view t = foundation::TrimBlanks(decimalText);
        std::int64_t n = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
        if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) return;
        const auto u = static_cast<std::uint32_t>(n);
        form2_->LabCurrent->setText(QStringLiteral("Hex ID:") + QString::number(u, 16).toUpper());
    } catch (...) {
        // ShowHexId ignores every failure.
    }
}

void EditorShell::OutAsDebugTex(const std::string& text) {
    if (text.empty()) return;
    try {
        showDebugForm("DEBUG MSG");
        // The log grows by what AppendDebugLog adds after the current text.
        debugForm_->append(
            debugForm_->isEmpty() ? text : foundation::AppendDebugLog("x", text, clock_.now()).substr(1));
    } catch (const std::exception& e) {
        foundation::logErr(*reporter_, "public", "OutAsDebugTex", 51, e.what());
    }
}

void EditorShell::showHelp(const std::string& section, int page) {
    help_->showHelp(*helpView_, clock_, section, static_cast<std::int16_t>(page));
}

void EditorShell::updateCmdSelectModCaption() {
    try {
        QPushButton* b = form2_->cmdSelectMod[0];
        const auto c = ModuleButtonCaption(Ss(b->text()), Ss(b->toolTip()), session_->workspace);
        b->setText(Qs(c.caption));
        b->setToolTip(Qs(c.toolTip));
    } catch (const std::exception& e) {
        foundation::logErr(*reporter_, "Functions", "updateCmdSelectModCaption", 51, e.what());
    }
}

// ---- open and save ------------------------------------------------------------------------

bool EditorShell::openEnded() {
    // A loader found an empty TXT file and ended the program (a test's dialogs return).
    return session_->programEnded();
}

void EditorShell::openStepDone(OpenStep step) {
    if (step == OpenStep::CsvChecked) {
        QCoreApplication::processEvents();
        form2_->labDebugMsg->clear();
    }
    for (EditingWindow* w : editingWindows_) w->openStepDone(step);
}

void EditorShell::Cmd_Open_Click() {
    if (busy_) return;
    if (!askBeforeLosing("reopenDrops", "Reading the files again drops them.")) return;
    const CommandScope command(busy_);
    // The arrow again however the open ends (a loader that ended the program returns here when
    // the end is only recorded).
    const BusyPointer pointer;
    try {
        EditorSession& s = *session_;
        publicInit(); // the windows; the open resets the session again as its first step
        const OpenResult opened = s.open(this);
        if (openEnded()) return;

        QCoreApplication::processEvents();
        SetDebugMessage(Ss(form2_->labMsg->text()));
        for (auto* b : form2_->cmdChangeForm)
            b->setEnabled(true);
        form2_->cmdSave->setEnabled(true);

        if (form2_->cmdOpenTag.isEmpty()) form2_->cmdOpenTag = form2_->Cmd_Open->text();
        form2_->Cmd_Open->setText(QStringLiteral("Re") + form2_->cmdOpenTag);
        for (EditingWindow* w : editingWindows_) w->openDone();

        if (s.gCsvMissing) {
            foundation::logErr(*reporter_, "Form2", "Cmd_Open_Click", "0", "");
            // The report above says nothing a user can act on; this says where names were sought.
            OutAsDebugTex(opened.displayNamesReport);
        } else
            SetNormalPointer();
    } catch (const std::exception& e) {
        foundation::logErr(*reporter_, "Form2", "Cmd_Open_Click", 51, e.what());
    }
}

void EditorShell::cmdSave_Click() {
    if (busy_) return;
    if (!settlePendingNewRecords()) return;
    const CommandScope command(busy_);
    const BusyPointer pointer;
    try {
        const SaveResult saved = session_->save();
        reportSave(saved);
        // The bar ends full when every file was written, empty when one was not, so it never
        // stops part-way as if something were still running.
        QProgressBar* bar = form2_->MainProgBar;
        bar->setValue(saved.all() ? bar->maximum() : bar->minimum());
        SetNormalPointer();
    } catch (const std::exception& e) {
        foundation::logErr(*reporter_, "Form2", "cmdSave_Click", 51, e.what());
    }
}

void EditorShell::setUpModuleCheck() {
    checkForm_ = std::make_unique<CheckForm>();
    moduleCheck_ = std::make_unique<ModuleCheck>(*checkForm_, *this);
    connect(form2_->cmdCheckModule, &QPushButton::clicked, this, [this] {
        if (busy_) return;
        if (!checkForm_->isVisible()) placeEditor(checkForm_.get());
        checkForm_->show();
        checkForm_->raise();
        moduleCheck_->cmdCheckAgain_Click();
    });
    moduleCheck_->openRecord = [this](const CheckFinding& f) {
        if (busy_) return;
        std::optional<TableKind> table;
        if (f.table == CheckTable::Troops) table = TableKind::Troops;
        if (f.table == CheckTable::Items) table = TableKind::Items;
        if (f.table == CheckTable::PartyTemplates) table = TableKind::PartyTemplates;
        if (f.table == CheckTable::Factions) table = TableKind::Factions;
        if (!table) return; // display names and the registry have no editor
        for (EditingWindow* w : editingWindows_)
            if (w->tableKind() == table) {
                cmdChangeForm_Click(w->panelCaptionKey());
                w->showField(f.record, f.field);
                // The editor comes forward with the keyboard in the field (the field is its
                // focus widget), and the check window stays where it is, behind it.
                w->window().raise();
                w->window().activateWindow();
                return;
            }
    };
}

} // namespace ostrel
