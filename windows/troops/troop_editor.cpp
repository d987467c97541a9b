/*
 * Binds Form1's troop controls to the session's troop table and keeps the list, fields and caption
 * in step with it. connectControls wires every control once, the open steps (itemsLoaded,
 * troopsLoaded) fill the item picker and troop list, a selection sets shown_, and render fills the
 * fields. Edits are checked while typed and stored through session().editTroop only when a box is
 * left. Four pieces of state work together: troopLines_ and troopSearch_ run in parallel,
 * troopRows_ maps shown rows to indices into them, and shown_ holds the troop number shown (-1 for
 * none). While gNewTroopPending is set, the pending new troop lives in the scratch entry at index
 * gTroopCount.
 */
#include "windows/troops/troop_editor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalBlocker>

#include <algorithm>

#include "core/foundation/token_stream.h"
#include "core/foundation/u64.h"
#include "core/items/item_names.h"
#include "windows/kit/box_checks.h"
#include "windows/kit/pointer.h"
#include "core/troops/troop_names.h"
#include "core/troops/troop_txt.h"
#include "windows/troops/form1.h"

namespace ostrel {

// Every connection is made here and nowhere else in this code, so the Form1 passed in must already
// hold all its built controls.
TroopEditor::TroopEditor(Form1& form, EditorServices& services) : form_(form), services_(services) {
    connectControls();
}

void TroopEditor::connectControls() {
    Form1& f = form_;
    // Every list reacts to its selection, which a click, the keys and code all set.
    connect(f.tpslist, &QListWidget::itemSelectionChanged, this, [this] { tpslist_Click(); });
    for (int i = 0; i < 2; ++i)
        connect(f.cmdSortTroopsList[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { cmdSortTroopsList_Click(i); });
    // tabBarClicked fires even on a click on the tab already current, where currentChanged would
    // not, so the about box opens on any click.
    connect(f.TabStrip1, &QTabBar::tabBarClicked, this, [this](int) { TabStrip1_Click(); });
    // currentChanged is used so that TabStrip2_Click can put the index back under a blocker when
    // no troop may be edited.
    connect(f.TabStrip2, &QTabBar::currentChanged, this, [this](int t) { TabStrip2_Click(t); });
    connect(f.cmdTXT2Clipboard, &QPushButton::clicked, this, [this] { cmdTXT2Clipboard_Click(); });
    // Each box is checked as typed and stored when it is left (Return, Tab, a click
    // elsewhere): a value typed key by key never stores its first keys, and a refused value
    // leaves the field as it was. The list line follows the stored name at once.
    QLineEdit* texts[3] = {f.tpsID, f.tpsName, f.tpsPName};
    // Typing only checks the text; Leaving also stores it. This is why partial input such as the
    // first letters of an id never reaches the table.
    for (int i = 0; i < 3; ++i) {
        connect(texts[i], &QLineEdit::textChanged, this, [this, i] { baseTextChanged(i, BoxStep::Typing); });
        connect(texts[i], &QLineEdit::editingFinished, this, [this, i] { baseTextChanged(i, BoxStep::Leaving); });
    }
    QLineEdit* numbers[5] = {f.txtStr, f.txtAgi, f.txtInt, f.txtCha, f.txtLevel};
    for (int i = 0; i < 5; ++i) {
        connect(numbers[i], &QLineEdit::textChanged, this, [this, i] { numberChanged(i, BoxStep::Typing); });
        connect(numbers[i], &QLineEdit::editingFinished, this, [this, i] { numberChanged(i, BoxStep::Leaving); });
    }
    QLineEdit* upgrades[2] = {f.upgrade1Text, f.upgrade2Text};
    for (int i = 0; i < 2; ++i) {
        connect(upgrades[i], &QLineEdit::textChanged, this, [this, i] { upgradeChanged(i, BoxStep::Typing); });
        connect(upgrades[i], &QLineEdit::editingFinished, this, [this, i] { upgradeChanged(i, BoxStep::Leaving); });
    }
    connect(f.itmadd, &QPushButton::clicked, this, [this] { itmadd_Click(); });
    connect(f.itmdel, &QPushButton::clicked, this, [this] { itmdel_Click(); });
    connect(f.cmdClearTrpsAllItem, &QPushButton::clicked, this, [this] { cmdClearTrpsAllItem_Click(); });
    for (int i = 0; i < 2; ++i)
        connect(f.cmdCopyTroopItems[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { cmdCopyTroopItems_Click(i); });
    connect(f.TrpItmlst, &QListWidget::itemSelectionChanged, this, [this] { TrpItmlst_Click(); });
    connect(f.itmTypeList, &QListWidget::itemSelectionChanged, this, [this] { itmTypeList_Click(); });
    // i is captured by value, so each of the 42 lambdas passes its own slider number.
    for (int i = 0; i < 42; ++i)
        connect(f.Sld_skl[static_cast<std::size_t>(i)], &QSlider::valueChanged, this,
                [this, i] { Sld_skl_Change(i); });
    for (int i = 0; i < 3; ++i)
        connect(f.cmdSetSkillTo10[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { cmdSetSkillTo10_Click(i); });
    connect(f.cmdSkillBT, &QPushButton::clicked, this, [this] { cmdSkillBT_Click(); });
    for (int i = 0; i < 7; ++i) {
        const auto k = static_cast<std::size_t>(i);
        connect(f.Sldwp[k], &QSlider::valueChanged, this, [this, i] { Sldwp_Click(i); });
        connect(f.txtWP[k], &QLineEdit::textChanged, this, [this, i] { wpTextChanged(i); });
        // A proficiency is stored when its box is left, while textChanged only follows the typed
        // text.
        connect(f.txtWP[k], &QLineEdit::editingFinished, this, [this, i] { storeProficiency(i); });
        connect(f.cmdWP1[k], &QPushButton::clicked, this, [this, i] { cmdWP1_Click(i); });
        connect(f.cmdWPAdd[k], &QPushButton::clicked, this, [this, i] { cmdWPAdd_Click(i); });
    }
    connect(f.cmdSaveSkillWP, &QPushButton::clicked, this, [this] { cmdSaveSkillWP_Click(); });
    // clicked is emitted for user clicks but not by setChecked, so code that fills the flag boxes
    // does not store flags again.
    for (int i = 0; i < 64; ++i)
        connect(f.troopsFlagChkBox[static_cast<std::size_t>(i)], &QCheckBox::clicked, this,
                [this, i] { troopsFlagChkBox_Click(i); });
    connect(f.cmdCopyForNewTroop, &QPushButton::clicked, this, [this] { cmdCopyForNewTroop_Click(); });
    connect(f.cmdDelNewTroop, &QPushButton::clicked, this, [this] { cmdDelNewTroop_Click(); });
    // Each key in the filter box refilters at once; showTroopRows keeps the shown troop selected
    // while its line still matches.
    connect(f.txtTroopFilter, &QLineEdit::textChanged, this, [this] { showTroopRows(); });
    connect(f.txtItemFilter, &QLineEdit::textChanged, this, [this] { showPickerRows(); });
}

void TroopEditor::report(const char* procedure, int number, const std::string& text) {
    foundation::logErr(services_.reporter(), "Form1", procedure, number, text);
}

// Returns the window to its empty state: no troop editable, no pending new troop, no edit frame
// (0), and sort mode 0. The proficiency boxes stay disabled until render enables them for a troop.
void TroopEditor::prepareOnLoad() {
    form_.enableEdit(false);
    form_.labEdit->clear();
    gNewTroopPending = false;
    form_.cmdDelNewTroop->hide();
    form_.edittabsFrame = 0;
    for (auto* b : form_.txtWP)
        b->setEnabled(false);
    gTroopsSortMode = 0;
}

// --- lists ------------------------------------------------------------------------------

void TroopEditor::itemsLoaded() {
    const ItemTable& items = services_.session().items;
    pickerItems_.clear();
    // The loop is bounded by both the count and the vector size. For example, gItemCount 900 with
    // 850 records gives picker entries 0..849.
    for (int i = 0; i < items.gItemCount && i < static_cast<int>(items.gItems.size()); ++i)
        pickerItems_.push_back(i); // InitItmPicker: a line's position is the item number
    {
        // The blocker keeps the cleared type selection from running itmTypeList_Click before the
        // picker is refilled.
        const QSignalBlocker block(form_.itmTypeList);
        form_.itmTypeList->setCurrentRow(-1);
    }
    showPickerRows();
}

QStringList TroopEditor::troopsLoaded() {
    // A new troop still pending belongs to the table just replaced: drop it with its line.
    if (gNewTroopPending) {
        gNewTroopPending = false;
        form_.cmdCopyForNewTroop->setText(Qs(services_.message(0)));
        form_.cmdDelNewTroop->hide();
    }
    const auto built = TroopListLines(services_.session().troops, 0, form_.CheckShowMode->isChecked());
    QStringList lines;
    lines.reserve(static_cast<int>(built.size()));
    for (const auto& l : built)
        lines << Qs(l);
    // The open lists by number whatever the mode; the selection reads the leading numbers.
    troopLines_ = built;
    troopSearch_.clear();
    const TroopTable& t = services_.session().troops;
    // Index i of troopSearch_ pairs with line i and adds the troop's id and display name, so the
    // filter also matches names the line may not show. This needs gTroops to hold at least as many
    // records as there are lines.
    for (std::size_t i = 0; i < built.size(); ++i)
        troopSearch_.push_back(built[i] + " " + t.gTroops[i].id + " " + t.gTroops[i].dispName);
    // A new table: the rows shown before belong to the old one, so no selection carries over,
    // and no field shows a troop of the old table until a troop is selected.
    troopRows_.clear();
    // shown_ is reset before showTroopRows, so no row of the new list is reselected for a troop of
    // the old table.
    shown_ = -1;
    {
        // The filter and scroll position belong to the module before.
        const QSignalBlocker block(form_.txtTroopFilter);
        // Muted so the filter clear does not run showTroopRows itself; it runs once, explicitly,
        // below.
        form_.txtTroopFilter->clear();
    }
    showTroopRows();
    form_.tpslist->scrollToTop();
    clearFields();
    form_.labEdit->clear();
    form_.setWindowTitle(Qs(services_.message(9)));
    form_.showEditFrame(1);
    return lines;
}

// Builds the lines in the current sort order, whereas troopsLoaded always builds them in mode 0.
void TroopEditor::rebuildTroopList() {
    const TroopTable& t = services_.session().troops;
    const bool showMode = form_.CheckShowMode->isChecked();
    troopLines_ = TroopListLines(t, gTroopsSortMode, showMode);
    troopSearch_.clear();
    troopSearch_.reserve(troopLines_.size() + 1);
    for (const auto& l : troopLines_) {
        // Each line is turned into its troop number by computeListID with mode 1, whatever
        // gTroopsSortMode is, so the search text gets that troop's id and display name.
        const int n = computeListID(0, l, 1);
        const TroopRecord& r = t.gTroops[static_cast<std::size_t>(n)];
        troopSearch_.push_back(l + " " + r.id + " " + r.dispName);
    }
    // The pending new troop keeps its line, so that accept and drop act on the troop shown.
    if (gNewTroopPending) {
        // The scratch entry sits just past the counted troops, so gTroops must be longer than
        // gTroopCount while a new troop is pending. Its search text carries the id only.
        const TroopRecord& n = t.gTroops[static_cast<std::size_t>(t.gTroopCount)];
        troopLines_.push_back(NewTroopListLine(n, t.gTroopCount));
        troopSearch_.push_back(troopLines_.back() + " " + n.id);
    }
}

void TroopEditor::showTroopRows() {
    const int before = shown_;
    troopRows_ = FilterRows(troopSearch_, Ss(form_.txtTroopFilter->text()));
    QStringList shown;
    shown.reserve(static_cast<int>(troopRows_.size()));
    for (int r : troopRows_)
        shown << Qs(troopLines_[static_cast<std::size_t>(r)]);
    // Refilling and reselecting are both muted, so shown_ and the fields stay as they were. If the
    // shown troop is filtered out, nothing is selected, but its fields remain.
    const QSignalBlocker block(form_.tpslist);
    FillList(form_.tpslist, shown);
    // A filter keeps the selected troop selected while its line stays shown.
    if (before >= 0)
        for (std::size_t row = 0; row < troopRows_.size(); ++row)
            if (computeListID(troopRows_[row], troopLines_[static_cast<std::size_t>(troopRows_[row])],
                              gTroopsSortMode) == before) {
                form_.tpslist->setCurrentRow(static_cast<int>(row));
                break;
            }
}

// Goes from the list row to the line index through troopRows_, then to the troop number. Any
// out-of-range step yields -1.
int TroopEditor::selectedTroop() const {
    const int row = SelectedRow(form_.tpslist);
    if (row < 0 || static_cast<std::size_t>(row) >= troopRows_.size())
        return -1;
    const int full = troopRows_[static_cast<std::size_t>(row)];
    if (full < 0 || static_cast<std::size_t>(full) >= troopLines_.size()) return -1;
    return computeListID(full, troopLines_[static_cast<std::size_t>(full)], gTroopsSortMode);
}

// Returns false when the troop has no shown row, for example because the filter hides it. The
// selection is not muted, so selecting a new row renders that troop.
bool TroopEditor::selectTroop(int t) {
    for (std::size_t row = 0; row < troopRows_.size(); ++row) {
        const int full = troopRows_[row];
        if (computeListID(full, troopLines_[static_cast<std::size_t>(full)], gTroopsSortMode) == t) {
            if (SelectedRow(form_.tpslist) != static_cast<int>(row)) form_.tpslist->setCurrentRow(static_cast<int>(row));
            return true;
        }
    }
    return false;
}

// Only the pending troop may lie at or past gTroopCount; any other number out of range changes
// nothing.
void TroopEditor::refreshTroopLine(int t) {
    const TroopTable& table = services_.session().troops;
    const bool pending = gNewTroopPending && t == table.gTroopCount;
    if (t < 0 || (t >= table.gTroopCount && !pending) || static_cast<std::size_t>(t) >= table.gTroops.size()) return;
    for (std::size_t i = 0; i < troopLines_.size(); ++i) {
        // The pending new troop's line is the last one, whatever the order.
        const bool found = pending ? i + 1 == troopLines_.size()
                                   : computeListID(static_cast<int>(i), troopLines_[i], gTroopsSortMode) == t;
        if (!found) continue;
        const TroopRecord& r = table.gTroops[static_cast<std::size_t>(t)];
        // The line shows the new name, id and level at once; the order waits for a re-sort.
        troopLines_[i] = pending ? NewTroopListLine(r, t) : TroopListLine(r, t, form_.CheckShowMode->isChecked());
        troopSearch_[i] = troopLines_[i] + " " + r.id + " " + r.dispName;
        // A line index appears in troopRows_ at most once, so at most one list row is rewritten.
        for (std::size_t row = 0; row < troopRows_.size(); ++row)
            if (troopRows_[row] == static_cast<int>(i))
                if (auto* item = form_.tpslist->item(static_cast<int>(row))) item->setText(Qs(troopLines_[i]));
        return;
    }
}

// Choosing the mode already in use does nothing. The button of the active mode is disabled at the
// end, so only the other button can be clicked.
void TroopEditor::cmdSortTroopsList_Click(int index) {
    if (gTroopsSortMode == index) return;
    const BusyPointer pointer;
    form_.enableEdit(false);
    for (auto* b : form_.cmdSortTroopsList)
        b->setEnabled(false);
    gTroopsSortMode = index;
    rebuildTroopList();
    {
        const QSignalBlocker block(form_.tpslist);
        form_.tpslist->clearSelection();
        form_.tpslist->setCurrentRow(-1);
    }
    // After a re-sort the old row indices no longer match troopLines_, so the rows are recomputed
    // under a blocker, and the selection and shown troop are dropped.
    troopRows_.clear();
    {
        // After the rebuild no line is selected; the user selects a troop again.
        const QSignalBlocker block(form_.tpslist);
        troopRows_ = FilterRows(troopSearch_, Ss(form_.txtTroopFilter->text()));
        QStringList shown;
        for (int r : troopRows_)
            shown << Qs(troopLines_[static_cast<std::size_t>(r)]);
        FillList(form_.tpslist, shown);
        form_.tpslist->setCurrentRow(-1);
    }
    // No line selected: no troop shown.
    shown_ = -1;
    // With shown_ at -1, render clears the fields and leaves editing disabled.
    render();
    for (auto* b : form_.cmdSortTroopsList)
        b->setEnabled(true);
    form_.cmdSortTroopsList[static_cast<std::size_t>(index)]->setEnabled(false);
}

void TroopEditor::edited(const Edit& edit) {
    if (edit.table != TableKind::Troops) return;
    // addTrpsEditFlag: only a troop that became edited changes the caption.
    const auto* before = std::get_if<TroopRecord>(&edit.before);
    const auto* after = std::get_if<TroopRecord>(&edit.after);
    const EditorSession& s = services_.session();
    // The scratch entry (a pending new troop) is not counted.
    if (edit.index >= s.troops.gTroopCount) return;
    if (edit.appended || !before || !after || before->edited || !after->edited) return;
    form_.setWindowTitle(Qs(services_.message(9) + " *" + std::to_string(s.gTroopEditCount)));
    form_.labEdit->setText(Qs(services_.message(36)));
}

// --- selection and base fields -----------------------------------------------------------

bool TroopEditor::checkEnable() {
    const int selected = selectedTroop();
    if (selected < 0) {
        shown_ = -1;
        form_.enableEdit(false);
        services_.SetDebugMessage(services_.message(33));
        return false;
    }
    const bool same = selected == shown_;
    form_.enableEdit(same);
    return same;
}

void TroopEditor::tpslist_Click() {
    services_.SetDebugMessage("");
    showSelectedTroop();
}

void TroopEditor::showSelectedTroop() {
    shown_ = selectedTroop();
    if (!current()) services_.SetStatusText("");
    render();
}

// Valid numbers are 0..gTroopCount-1, plus gTroopCount itself while a new troop is pending. The
// pointer refers into the session table.
const TroopRecord* TroopEditor::current() const {
    const TroopTable& t = services_.session().troops;
    // A troop of the table, or the pending new troop in the scratch entry.
    const bool pending = gNewTroopPending && shown_ == t.gTroopCount;
    if (shown_ < 0 || (shown_ >= t.gTroopCount && !pending) || static_cast<std::size_t>(shown_) >= t.gTroops.size())
        return nullptr;
    return &t.gTroops[static_cast<std::size_t>(shown_)];
}

void TroopEditor::render() {
    const BusyPointer pointer;
    // While fillingTroop is set, the setText calls below fire textChanged into the box handlers,
    // which return at once, so filling never stores or marks anything.
    fillingTroop = true;
    const TroopTable& table = services_.session().troops;
    // Everything is disabled first and re-enabled only at the end, after a troop has been fully
    // shown. With no troop, the early return leaves editing off.
    form_.enableEdit(false);
    form_.cmdSaveSkillWP->setEnabled(false);
    for (auto* b : form_.txtWP) b->setEnabled(false);
    if (!current()) {
        shown_ = -1;
        clearFields();
        fillingTroop = false;
        return;
    }
    const int n = shown_;
    updateTroopsFlag();
    updateTrpSklPro();
    const TroopRecord& r = table.gTroops[static_cast<std::size_t>(n)];
    // Earlier check marks are cleared before the stored values are written.
    for (QLineEdit* box : checkedBoxes())
        MarkAccepted(box);
    form_.tpsID->setText(Qs(r.id));
    form_.tpsName->setText(Qs(r.name));
    form_.tpsPName->setText(Qs(r.pluralName));
    form_.txtLevel->setText(QString::number(r.level));
    form_.txtStr->setText(QString::number(r.strength));
    form_.txtAgi->setText(QString::number(r.agility));
    form_.txtInt->setText(QString::number(r.intelligence));
    form_.txtCha->setText(QString::number(r.charisma));
    for (std::size_t i = 0; i < 7; ++i)
        form_.txtWP[i]->setText(Qs(r.wp[i]));
    showProficiencySliders();
    form_.upgrade1Text->setText(Qs(r.upgrade1));
    form_.upgrade2Text->setText(Qs(r.upgrade2));
    showUpgradeName(0);
    showUpgradeName(1);
    Trpitmlst_Refresh();
    // The status text reads, for example, "Troop:12:" followed by the shown name of troop 12.
    services_.SetStatusText("Troop:" + std::to_string(n) + ":" + TroopShownName(r));
    form_.AttribFrame->setTitle(Qs(std::to_string(n) + ":" + TroopShownName(r)).trimmed());
    services_.ShowHexId(std::to_string(n));
    form_.txtItemTxtID->setText(Qs(getTXTID(5, n)));
    form_.enableEdit(true);
    form_.cmdSaveSkillWP->setEnabled(true);
    // A proficiency is typed like every other number: the box takes keys while a troop is shown.
    for (auto* b : form_.txtWP) b->setEnabled(true);
    fillingTroop = false;
}

// The upgrade text is read as an integer. A value that does not parse, is 0 or less, or is
// gTroopCount or more clears the label. For example, "15" in a table of 20 troops shows troop 15's
// name.
void TroopEditor::showUpgradeName(int which) {
    const TroopTable& t = services_.session().troops;
    QLabel* label = which == 0 ? form_.labUpgrade1Name : form_.labUpgrade2Name;
    const TroopRecord* r = shown_ >= 0 && static_cast<std::size_t>(shown_) < t.gTroops.size()
                               ? &t.gTroops[static_cast<std::size_t>(shown_)]
                               : nullptr;
    const int target = r ? foundation::IntegerToken(which == 0 ? r->upgrade1 : r->upgrade2).value_or(0) : 0;
    if (target <= 0 || target >= t.gTroopCount) {
        label->clear();
        return;
    }
    const TroopRecord& u = t.gTroops[static_cast<std::size_t>(target)];
    label->setText(Qs(TroopShownName(u)));
    label->setToolTip(label->text()); // the whole name, should a long one wrap
}

void TroopEditor::clearFields() {
    // Each box is blocked while it is cleared, so clearing never runs the check or store handlers.
    const QSignalBlocker blockId(form_.tpsID);
    for (QLineEdit* e : checkedBoxes()) {
        const QSignalBlocker block(e);
        e->clear();
        MarkAccepted(e);
    }
    form_.txtItemTxtID->clear();
    form_.labUpgrade1Name->clear();
    form_.labUpgrade2Name->clear();
    form_.AttribFrame->setTitle(QString());
    FillList(form_.TrpItmlst, {});
    form_.enableEdit(false);
    form_.cmdSaveSkillWP->setEnabled(false);
}

// Ten fixed boxes plus the seven proficiency boxes make 17. These are the boxes whose marks render
// and clearFields reset.
std::vector<QLineEdit*> TroopEditor::checkedBoxes() const {
    std::vector<QLineEdit*> boxes = {form_.tpsID,  form_.tpsName, form_.tpsPName, form_.txtLevel,     form_.txtStr,
                                     form_.txtAgi, form_.txtInt,  form_.txtCha,   form_.upgrade1Text, form_.upgrade2Text};
    boxes.insert(boxes.end(), form_.txtWP.begin(), form_.txtWP.end());
    return boxes;
}

void TroopEditor::baseTextChanged(int field, BoxStep step) {
    TroopTable& t = services_.session().troops;
    if (shown_ < 0 || fillingTroop || static_cast<std::size_t>(shown_) >= t.gTroops.size()) return;
    QLineEdit* boxes[3] = {form_.tpsID, form_.tpsName, form_.tpsPName};
    const char* what[3] = {"id", "name", "pluralName"};
    const int n = shown_;
    const TroopRecord& r = t.gTroops[static_cast<std::size_t>(n)];
    const std::string& stored = field == 0 ? r.id : field == 1 ? r.name : r.pluralName;
    // On Typing, the call only checks and marks the box. A refused value, or any step other than
    // Leaving, returns before storing.
    if (!CheckTokenBox(services_, boxes[field], stored, step) || step != BoxStep::Leaving) return;
    const std::string text = Ss(boxes[field]->text());
    // The lambda returns false when the text matches the stored one, so leaving an unchanged box
    // records no edit.
    const bool changed = services_.session().editTroop(n, what[field], [&](TroopRecord& rec) {
        std::string& target = field == 0 ? rec.id : field == 1 ? rec.name : rec.pluralName;
        if (target == text) return false;
        target = text;
        return true;
    });
    if (changed) refreshTroopLine(n);
    if (field == 0 && step == BoxStep::Leaving) {
        // A second troop of the same id is allowed (the file can hold it) but the user hears of it.
        const int other = OtherTroopWithId(t, n, text);
        if (other >= 0)
            services_.SetDebugMessage(BoxMessage(services_, "duplicateId", "%1: the id \"%2\" is also the id of number %3; ids should differ.",
                                                 {Ss(boxes[0]->objectName()), text, std::to_string(other)}));
    }
}

void TroopEditor::numberChanged(int field, BoxStep step) {
    TroopTable& t = services_.session().troops;
    if (shown_ < 0 || fillingTroop || static_cast<std::size_t>(shown_) >= t.gTroops.size()) return;
    // Field 4 is the level, the only one of these numbers that changes the list line.
    QLineEdit* boxes[5] = {form_.txtStr, form_.txtAgi, form_.txtInt, form_.txtCha, form_.txtLevel};
    const char* what[5] = {"strength", "agility", "intelligence", "charisma", "level"};
    const int n = shown_;
    const TroopRecord& r = t.gTroops[static_cast<std::size_t>(n)];
    const std::int16_t stored[5] = {r.strength, r.agility, r.intelligence, r.charisma, r.level};
    const auto value = CheckNumberBox(services_, boxes[field], kAttributeRange, std::to_string(stored[field]), step);
    if (!value || step != BoxStep::Leaving) return;
    const bool changed = services_.session().editTroop(n, what[field], [&](TroopRecord& rec) {
        std::int16_t* targets[5] = {&rec.strength, &rec.agility, &rec.intelligence, &rec.charisma, &rec.level};
        if (*targets[field] == *value) return false;
        *targets[field] = static_cast<std::int16_t>(*value);
        return true;
    });
    // The box shows the number as stored ("007" becomes "7").
    {
        // Muted so the rewritten text does not start another check.
        const QSignalBlocker block(boxes[field]);
        boxes[field]->setText(QString::number(*value));
    }
    if (changed && field == 4) refreshTroopLine(n);
}

void TroopEditor::upgradeChanged(int which, BoxStep step) {
    TroopTable& t = services_.session().troops;
    if (shown_ < 0 || fillingTroop || static_cast<std::size_t>(shown_) >= t.gTroops.size()) return;
    QLineEdit* box = which == 0 ? form_.upgrade1Text : form_.upgrade2Text;
    const TroopRecord& r = t.gTroops[static_cast<std::size_t>(shown_)];
    const std::string stored = which == 0 ? r.upgrade1 : r.upgrade2;
    // The valid range depends on the current table through UpgradeRange.
    const auto value = CheckNumberBox(services_, box, UpgradeRange(t), stored, step);
    if (!value || step != BoxStep::Leaving) return;
    const std::string text = std::to_string(*value);
    services_.session().editTroop(shown_, which == 0 ? "upgrade1" : "upgrade2", [&](TroopRecord& rec) {
        std::string& target = which == 0 ? rec.upgrade1 : rec.upgrade2;
        // The stored text is compared after UpgradeFromText, so stored text that reads as the same
        // number counts as unchanged and is kept as it is.
        if (UpgradeFromText(target) == text) return false;
        target = text;
        return true;
    });
    {
        const QSignalBlocker block(box);
        box->setText(Qs(text));
    }
    // The label follows the stored value, so a refused entry keeps the previous name.
    showUpgradeName(which);
}

void TroopEditor::cmdTXT2Clipboard_Click() {
    const TroopRecord* r = current();
    if (!r) return;
    const auto& t = services_.session().troops;
    // The clipboard is cleared first, then given the troop's text in the form of the file's
    // edition, which is read from the table header.
    QGuiApplication::clipboard()->clear();
    QGuiApplication::clipboard()->setText(Qs(TroopClipboardText(*r, TroopEditionOf(t.gTroopHeader))));
}

void TroopEditor::TabStrip1_Click() {
    form_.setWindowTitle(Qs(services_.message(9)));
    // The about box opens only from the troop frame. frmAbout is shown for the duration of the
    // messageBox call, then the troop frame returns.
    if (!form_.frmTrps->isVisible()) return;
    form_.frmTrps->hide();
    form_.frmAbout->show();
    // Each line comes from the Form1_Messages language section under keys about1..about5, with a
    // built-in default for each.
    auto text = [this](const char* key, const char* dflt) {
        return services_.languageText("Form1_Messages", key, dflt);
    };
    const std::string about = text("about1", "Tarvo兵种编辑器") + "\n" +
                              text("about2", "编辑 troops.txt、item_kinds1.txt 与 party_templates.txt。") + "\n" +
                              text("about3", "感谢所有提供测试模组与建议的玩家。") + "\n\n" +
                              text("about4", "另:请把本文件copy到item_kinds1.txt所在目录再运行.") + "\n\n" +
                              text("about5", "安全起见，每次保存时都会自动生成备份文件");
    services_.dialogs().messageBox(about, "About");
    form_.frmTrps->show();
    form_.frmAbout->hide();
}

void TroopEditor::TabStrip2_Click(int tab) {
    // With no troop editable, the tab index is put back silently. For example, with edittabsFrame
    // 3 the index goes back to 2, and with no frame yet (0) it goes to 0.
    if (!checkEnable()) {
        services_.SetDebugMessage(services_.message(33));
        const QSignalBlocker block(form_.TabStrip2);
        form_.TabStrip2->setCurrentIndex(std::max(0, form_.edittabsFrame - 1));
        return;
    }
    // Tab indices count from 0, while edit frames count from 1.
    const int t = tab + 1;
    if (t == form_.edittabsFrame) return;
    form_.showEditFrame(t);
}

bool TroopEditor::showField(int t, const std::string& field) {
    if (!selectTroop(t)) {
        // Clearing the filter is not muted, so the list is refilled before the second try. False
        // means the troop has no line at all.
        form_.txtTroopFilter->clear(); // the filter may hide the troop
        if (!selectTroop(t)) return false;
    }
    form_.showEditFrame(1); // id, upgrades and inventory are on the base frame
    QWidget* box = form_.tpsID;
    // Only upgrade1, upgrade2 and inventory fields have their own control; any other field name
    // focuses the id box.
    if (field == "upgrade1") box = form_.upgrade1Text;
    if (field == "upgrade2") box = form_.upgrade2Text;
    // A slot naming no item has no line: the inventory list itself is shown.
    if (field.rfind("inventory(", 0) == 0) box = form_.TrpItmlst;
    FocusControl(box);
    return true;
}

} // namespace ostrel

namespace ostrel {

// --- the editor's view of this window ----------------------------------------------------

OstrelWindow& TroopEditor::window() {
    return form_;
}

// The lines returned by troopsLoaded are not used here. Open steps other than these two are
// ignored.
void TroopEditor::openStepDone(OpenStep step) {
    if (step == OpenStep::ItemsLoaded) itemsLoaded();
    if (step == OpenStep::TroopsLoaded) troopsLoaded();
}

// Turns the window back on once the whole open sequence is done.
void TroopEditor::openDone() {
    form_.setWindowTitle(Qs(services_.message(9)));
    form_.frmTrps->setEnabled(true);
    form_.setEnabled(true);
}

// Reads the id of the scratch entry at gTroopCount, which exists only while the new troop is
// pending.
std::optional<PendingRecord> TroopEditor::pendingNewRecord() const {
    if (!gNewTroopPending) return std::nullopt;
    const TroopTable& t = services_.session().troops;
    return PendingRecord{t.gTroops[static_cast<std::size_t>(t.gTroopCount)].id, "newTroop",
                         "a new troop not yet accepted", "pendingTroop", "The new troop is not accepted yet:"};
}

// Accepting runs the same handler as the copy-for-new-troop button, and dropping runs the delete
// button's handler, so both paths act exactly as the buttons do.
void TroopEditor::settleNewRecord(bool accept) {
    if (accept) cmdCopyForNewTroop_Click();
    else cmdDelNewTroop_Click();
}

} // namespace ostrel
