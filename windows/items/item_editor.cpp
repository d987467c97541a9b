/*
 * Connects the Form3 item editor to the editor session: it fills the item list, shows the selected
 * item's fields, and writes edits back through EditorSession::editItem. shown_ holds the number of
 * the item on display (-1 for none), and every change handler reads the record at that number.
 * showItem sets filling_ while it writes the boxes, so the change handlers ignore those writes;
 * the three *InRef flags do the same for the check box refreshes. Text and number boxes are
 * checked on each keystroke and stored when left. Code words, their 64 check boxes and the type
 * option are kept in step through showCodeBoxes.
 */
#include "windows/items/item_editor.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

#include "core/foundation/token_stream.h"
#include "core/items/item_names.h"
#include "core/items/item_ops.h"
#include "core/items/item_txt.h"
#include "windows/items/form3.h"
#include "windows/kit/box_checks.h"
#include "windows/kit/pointer.h"
#include "core/troops/troop_ops.h"

namespace ostrel {

namespace {

// Uppercase hex digits of n, with no prefix and no leading zeros. They are built lowest digit
// first by inserting at the front, and the do-while yields "0" for 0. Example: 300 = 0x12C yields
// C, then 2, then 1, giving "12C".
std::string upperHex(std::uint32_t n) {
    static const char* const digits = "0123456789ABCDEF";
    std::string out;
    do {
        out.insert(out.begin(), digits[n & 0xF]);
        n >>= 4;
    } while (n != 0);
    return out;
}

} // namespace

// The window's controls already exist, so the signals are wired at once. form_ and services_ are
// held by reference and must outlive the editor.
ItemEditor::ItemEditor(Form3& form, EditorServices& services) : form_(form), services_(services) {
    connectControls();
}

void ItemEditor::connectControls() {
    Form3& f = form_;
    // The lists react to their selection, which a click, the keys and code all set.
    connect(f.itmTypeList, &QListWidget::itemSelectionChanged, this, [this] { itmTypeList_Click(); });
    connect(f.itmlist, &QListWidget::itemSelectionChanged, this, [this] { itmlist_Click(); });
    connect(f.txtItemFilter, &QLineEdit::textChanged, this, [this] { txtItemFilter_Change(); });
    // currentChanged gives a 0-based index; the handlers number tabs from 1.
    connect(f.TabStrip2, &QTabBar::currentChanged, this, [this](int i) { TabStrip2_Click(i + 1); });

    // One entry per string field. The member pointer lets a single textChanged serve every box,
    // and procedure names the box in error reports.
    struct TextField {
        QLineEdit* box;
        std::string ItemRecord::*field;
        const char* procedure;
    };
    const TextField texts[] = {{f.Tdbnm, &ItemRecord::id, "Tdbnm_Change"},
                               {f.Tdisnm, &ItemRecord::name, "Tdisnm_Change"},
                               {f.Ttexnm, &ItemRecord::textureName, "Ttexnm_Change"},
                               {f.Tweight, &ItemRecord::weight, "Tweight_Change"},
                               {f.Titmtype, &ItemRecord::flags, "Titmtype_Change"},
                               {f.TAtt_act, &ItemRecord::attackActions, "TAtt_act_Change"}};
    // Each box reports twice: on every keystroke as Typing, which only checks the text, and on
    // editingFinished as Leaving, which may store it.
    for (const auto& t : texts) {
        connect(t.box, &QLineEdit::textChanged, this,
                [this, t] { textChanged(t.box, t.field, t.procedure, BoxStep::Typing); });
        connect(t.box, &QLineEdit::editingFinished, this,
                [this, t] { textChanged(t.box, t.field, t.procedure, BoxStep::Leaving); });
    }

    struct NumberField {
        QLineEdit* box;
        std::int32_t ItemRecord::*field;
        const char* procedure;
        foundation::BoxRange range = kItemNumberRange;
    };
    // Only the price has its own range; every other number field takes the default
    // kItemNumberRange from the struct.
    const NumberField numbers[] = {{f.Tprice, &ItemRecord::price, "Tprice_Change", BoxRangeOf(item_fields::kPrice)},
                                   {f.Tabundance, &ItemRecord::abundance, "Tabundance_Change"},
                                   {f.THead, &ItemRecord::headArmor, "THead_Change"},
                                   {f.TBody, &ItemRecord::bodyArmor, "TBody_Change"},
                                   {f.TLeg, &ItemRecord::legArmor, "TLeg_Change"},
                                   {f.Treq, &ItemRecord::requirement, "Treq_Change"},
                                   {f.Thp, &ItemRecord::hitPoints, "Thp_Change"},
                                   {f.TSPD, &ItemRecord::speedRating, "TSPD_Change"},
                                   {f.TMissle, &ItemRecord::missileSpeed, "TMissle_Change"},
                                   {f.TRange, &ItemRecord::weaponRange, "TRange_Change"},
                                   {f.Tammo, &ItemRecord::maxAmmo, "Tammo_Change"},
                                   {f.Tthrust, &ItemRecord::thrustDamage, "Tthrust_Change"},
                                   {f.Tswing, &ItemRecord::swingDamage, "Tswing_Change"}};
    // Numbers are stored when the box is left, so a value typed digit by digit never stores
    // its first digits; while typing the box is only checked.
    for (const auto& n : numbers) {
        connect(n.box, &QLineEdit::textChanged, this,
                [this, n] { numberChanged(n.box, n.field, n.procedure, n.range, BoxStep::Typing); });
        connect(n.box, &QLineEdit::editingFinished, this,
                [this, n] { numberChanged(n.box, n.field, n.procedure, n.range, BoxStep::Leaving); });
    }

    // The boxes' own clicks only: a value set by a refresh is not a click (the refresh guards
    // stay for anything that sets a box while the boxes are being refreshed).
    for (int k = 0; k < 64; ++k) {
        connect(f.TypChk[static_cast<std::size_t>(k)], &QCheckBox::clicked, this, [this, k] { TypChk_Click(k); });
        connect(f.AttChk[static_cast<std::size_t>(k)], &QCheckBox::clicked, this, [this, k] { AttChk_Click(k); });
        connect(f.chkPrefix[static_cast<std::size_t>(k)], &QCheckBox::clicked, this,
                [this, k] { chkPrefix_Click(k); });
    }
    // Mesh slot 0 gets no handler; its boxes are hidden.
    for (int i = 1; i < 16; ++i) {
        connect(f.Tmdlnm[static_cast<std::size_t>(i)], &QLineEdit::textChanged, this, [this, i] { Tmdlnm_Change(i); });
        connect(f.Tmdlb[static_cast<std::size_t>(i)], &QLineEdit::textChanged, this, [this, i] { Tmdlb_Change(i); });
    }
    // Typing only checks the prefix mask; leaving the box stores it.
    connect(f.txtPrefix, &QLineEdit::textChanged, this, [this] { txtPrefix_Change(BoxStep::Typing); });
    connect(f.txtPrefix, &QLineEdit::editingFinished, this, [this] { txtPrefix_Change(BoxStep::Leaving); });
    // The mesh count is taken when the user clicks into its box (and when the box is left
    // or Enter pressed), not while typing.
    f.T_mdl->installEventFilter(this);
    connect(f.T_mdl, &QLineEdit::editingFinished, this, [this] { T_mdl_Click(); });
    for (int i = 0; i < 3; ++i)
        connect(f.cmdCopyItem[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { cmdCopyItem_Click(i); });
}

// A mouse press on T_mdl runs T_mdl_Click before the box handles the press. The event is then
// passed on to the base filter, so the box still receives the press.
bool ItemEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_.T_mdl && event->type() == QEvent::MouseButtonPress) T_mdl_Click();
    return QObject::eventFilter(watched, event);
}

// Every error of this editor is logged under the window name Form3 together with the handler's
// name. Most handlers pass 51 as the number, with the exception text as the description.
void ItemEditor::report(const char* procedure, int number, const std::string& description) {
    foundation::logErr(services_.reporter(), "Form3", procedure, number, description);
}

// The item shown in the fields, or -1 when none is. Every handler checks for a negative value
// before indexing the table.
std::int32_t ItemEditor::gItemIndex() const {
    return shown_;
}

void ItemEditor::formLoad() {
    try {
        // The lookup only forwards to the language file; an exception from Form_Load is logged,
        // not passed on.
        form_.Form_Load([this](const std::string& section, const std::string& key, const std::string& dflt) {
            return services_.languageText(section, key, dflt);
        });
    } catch (const std::exception& e) {
        report("Form_Load", 51, e.what());
    }
}

void ItemEditor::showEveryItem() {
    const EditorSession& s = services_.session();
    QStringList lines;
    // gItemCount can be negative, which other handlers treat as no table loaded. The reserve is
    // therefore clamped at 0, and the loop also stops at gItems.size().
    lines.reserve(std::max(0, s.items.gItemCount));
    for (int i = 0; i < s.items.gItemCount && i < static_cast<int>(s.items.gItems.size()); ++i)
        lines << Qs(ItemListLine(s.items.gItems[static_cast<std::size_t>(i)], i));
    // The scroll position is read before FillList replaces the lines and set back afterwards, so a
    // refill does not jump to the top.
    const int top = form_.itmlist->verticalScrollBar()->value();
    FillList(form_.itmlist, lines);
    // Mode 0 with no filter tells computeListID and showField that a line's row is its item
    // number.
    gItemTypeShowMode = 0;
    listFiltered_ = false;
    // The shown item's line stays selected, and the list where it was scrolled.
    if (shown_ >= 0 && shown_ < form_.itmlist->count()) {
        // Blocked so that selecting the row does not run itmlist_Click and redraw the item already
        // shown.
        const QSignalBlocker block(form_.itmlist);
        form_.itmlist->setCurrentRow(shown_);
    }
    form_.itmlist->verticalScrollBar()->setValue(top);
}

void ItemEditor::troopsLoaded() {
    {
        // Blocked so that clearing the filter does not refill the list through
        // txtItemFilter_Change before the new table is listed.
        const QSignalBlocker blockFilter(form_.txtItemFilter);
        form_.txtItemFilter->clear();
    }
    {
        // A new module: no type chosen, the list from its top.
        const QSignalBlocker blockTypes(form_.itmTypeList);
        form_.itmTypeList->setCurrentRow(-1);
    }
    // A new table: no field shows an item of the old one until an item is selected.
    shown_ = -1;
    showEveryItem();
    form_.itmlist->scrollToTop();
    clearFields();
    form_.labEdit->clear();
    // The title loses any edit count: message 9 is the plain title, and edited appends the count
    // to it.
    form_.setWindowTitle(Qs(services_.message(9)));
    // Every new module starts on the Base page.
    form_.showEditFrame(1);
}

void ItemEditor::edited(const Edit& edit) {
    if (edit.table != TableKind::Items) return;
    // addEditFlag: only an item that became edited changes the caption.
    const auto* before = std::get_if<ItemRecord>(&edit.before);
    const auto* after = std::get_if<ItemRecord>(&edit.after);
    // Appended records, and edits that leave the edited mark as it was, leave the title alone, so
    // the caption changes once per item that becomes edited. Example: a second edit on an already
    // edited item returns here.
    if (edit.appended || !before || !after || before->edited || !after->edited) return;
    form_.setWindowTitle(Qs(services_.message(9) + " *" + std::to_string(services_.session().gItemEditCount)));
    form_.labEdit->setText(Qs(services_.message(36)));
}

// ---- the item list --------------------------------------------------------------------------

void ItemEditor::showItemListByType() {
    const ItemTable& table = services_.session().items;
    const int row = SelectedRow(form_.itmTypeList);
    // No selection and row 0 both pass type 0 to ItemsOfType.
    const int type = row > 0 ? row : 0;
    const std::string filter = Ss(form_.txtItemFilter->text());
    const std::vector<std::int32_t> numbers = ItemsOfType(table, type, filter);
    QStringList lines;
    lines.reserve(static_cast<int>(numbers.size()));
    for (std::int32_t n : numbers)
        lines << Qs(ItemEntryText(table.gItems[static_cast<std::size_t>(n)], n));
    // Set for every list built here, even type 0 with an empty filter, because these lines lead
    // with the item number. computeListID then reads the number from the text.
    listFiltered_ = true;
    FillList(form_.itmlist, lines);
}

void ItemEditor::itmTypeList_Click() {
    const int row = SelectedRow(form_.itmTypeList);
    // A cleared selection, or no table loaded (negative count), does nothing.
    if (row < 0 || services_.session().items.gItemCount < 0) return;
    const BusyPointer pointer;
    try {
        // Mode 1 for a chosen type and 0 for row 0; showItemListByType sets listFiltered_ either
        // way.
        gItemTypeShowMode = row > 0 ? 1 : 0;
        showItemListByType();
    } catch (const std::exception& e) {
        report("itmTypeList_Click", 51, e.what());
    }
}

void ItemEditor::txtItemFilter_Change() {
    // Runs on every keystroke in the filter; with no table loaded there is nothing to filter.
    if (services_.session().items.gItemCount < 0) return;
    try {
        showItemListByType();
    } catch (const std::exception& e) {
        report("txtItemFilter_Change", 51, e.what());
    }
}

std::int32_t ItemEditor::computeListID() const {
    const int row = SelectedRow(form_.itmlist);
    const QListWidgetItem* line = form_.itmlist->item(row);
    // No selection gives -1, which every caller treats as no item.
    if (!line || row < 0) return -1;
    // Every item in number order: the line's position is the item number. Any filtered list
    // leads each line with its item's number.
    if (gItemTypeShowMode == 0 && !listFiltered_) return row;
    return ItemNumberOfLine(Ss(line->text()));
}

void ItemEditor::itmlist_Click() {
    const std::int32_t index = computeListID();
    const ItemTable& table = services_.session().items;
    // The number must index both the counted records and the stored ones; a line naming an item
    // past either count is ignored.
    if (index < 0 || index >= table.gItemCount || static_cast<std::size_t>(index) >= table.gItems.size()) return;
    const BusyPointer pointer;
    try {
        showItem(index);
    } catch (const std::exception& e) {
        report("itmlist_Click", 51, e.what());
    }
}

void ItemEditor::showItem(std::int32_t index) {
    EditorSession& s = services_.session();
    shown_ = index;
    const ItemRecord& it = s.items.gItems[static_cast<std::size_t>(index)];
    Form3& f = form_;
    // Filling sets filling_ for the whole fill and clears it on every exit, an exception included.
    // The setText calls below therefore never reach the change handlers as edits.
    struct Filling {
        explicit Filling(bool& flag) : flag_(flag) { flag_ = true; }
        ~Filling() { flag_ = false; }
        bool& flag_;
    } filling(filling_);

    // Every checked box is marked accepted first, so a refusal shown while the previous item was
    // on display does not stay on this one.
    for (QLineEdit* box : checkedBoxes())
        MarkAccepted(box);
    // clearFields disables the pages; showing an item enables them again.
    for (auto* page : f.edittabs)
        page->setEnabled(true);
    // The item number in hex: item 300 shows id:12C.
    f.Id_hex->setText(Qs("id:" + upperHex(static_cast<std::uint32_t>(index))));
    f.Tdbnm->setText(Qs(it.id));
    f.Tdisnm->setText(Qs(it.name));
    f.Ttexnm->setText(Qs(it.textureName));
    // Meshes: every slot from this item, an empty one empty (never the previous item's text).
    f.T_mdl->setText(QString::number(it.meshCount));
    // Box i shows record slot i-1, because box 0 is hidden.
    for (int i = 1; i < 16; ++i) {
        f.Tmdlnm[static_cast<std::size_t>(i)]->setText(Qs(it.meshNames[static_cast<std::size_t>(i - 1)]));
        f.Tmdlb[static_cast<std::size_t>(i)]->setText(Qs(it.meshFlags[static_cast<std::size_t>(i - 1)]));
    }
    // Each code box is filled before its Ref call, because the Ref functions read the box text,
    // not the record.
    f.Titmtype->setText(Qs(it.flags));
    RefTyChks();
    f.TAtt_act->setText(Qs(it.attackActions));
    RefAtChks();
    f.txtPrefix->setText(Qs(it.prefixMask));
    RefPrefixChks();
    const int code = ItemTypeCode(it.flags);
    // A code above the last option selects the hidden option 0, so no visible one is chosen.
    f.typeopt[static_cast<std::size_t>(code < static_cast<int>(f.typeopt.size()) ? code : 0)]->setChecked(true);

    f.Tprice->setText(QString::number(it.price));
    f.Tweight->setText(Qs(it.weight));
    f.Tabundance->setText(QString::number(it.abundance));
    f.THead->setText(QString::number(it.headArmor));
    f.TBody->setText(QString::number(it.bodyArmor));
    f.TLeg->setText(QString::number(it.legArmor));
    f.Treq->setText(QString::number(it.requirement));
    f.Thp->setText(QString::number(it.hitPoints));
    f.TSPD->setText(QString::number(it.speedRating));
    f.TMissle->setText(QString::number(it.missileSpeed));
    f.TRange->setText(QString::number(it.weaponRange));
    f.Tammo->setText(QString::number(it.maxAmmo));
    f.Tthrust->setText(QString::number(it.thrustDamage));
    f.Tswing->setText(QString::number(it.swingDamage));

    // The damage labels carry the kind; their words follow the language.
    const std::string blunt = services_.languageText("Form3_Texts", "Blunt", "钝");
    auto damage = [&](const char* key, const char* dflt, std::int32_t v) {
        return DamageLabel(services_.languageText("Form3", key, dflt), v, blunt);
    };
    f.LabThrustDamage->setText(Qs(damage("LabThrustDamage", "刺伤害", it.thrustDamage)));
    f.LabSwingDamage->setText(Qs(damage("LabSwingDamage", "挥伤害", it.swingDamage)));
    // The caption uses the display name when the item has one, and the name otherwise.
    f.labItemCsvName->setText(Qs(std::to_string(index) + " " + shownName(it)));
    f.labEdit->setText(it.edited ? Qs(services_.message(36)) : QString());
    f.txtItemTxtID->setText(Qs(getTXTID(4, index)));
    services_.SetStatusText("Item:" + std::to_string(index) + " " + shownName(it));
    services_.ShowHexId(std::to_string(index));
}

// ---- base fields ----------------------------------------------------------------------------

const std::string& ItemEditor::shownName(const ItemRecord& it) { return it.dispName.empty() ? it.name : it.dispName; }

// The 20 boxes that carry accept or refuse marks. The mesh name and flag boxes and txtPrefix are
// not among them, so clearFields clears those separately.
std::vector<QLineEdit*> ItemEditor::checkedBoxes() const {
    const Form3& f = form_;
    return {f.Tdbnm,  f.Tdisnm, f.Ttexnm, f.Tweight, f.Titmtype, f.TAtt_act, f.Tprice,   f.Tabundance, f.THead,
            f.TBody,  f.TLeg,   f.Treq,   f.Thp,     f.TSPD,     f.TMissle,  f.TRange,   f.Tammo,      f.Tthrust,
            f.Tswing, f.T_mdl};
}

// Redraws the shown item from the session. If its number no longer fits the table, for example
// after the table shrank, the fields are cleared and nothing is shown.
void ItemEditor::render() {
    const ItemTable& t = services_.session().items;
    if (shown_ >= 0 && shown_ < t.gItemCount && static_cast<std::size_t>(shown_) < t.gItems.size()) {
        showItem(shown_);
        return;
    }
    shown_ = -1;
    clearFields();
}

void ItemEditor::clearFields() {
    for (QLineEdit* box : checkedBoxes()) {
        // Blocked so that clearing is not taken for typing into the shown item.
        const QSignalBlocker block(box);
        box->clear();
        MarkAccepted(box);
    }
    for (int i = 1; i < 16; ++i)
        for (QLineEdit* box : {form_.Tmdlnm[static_cast<std::size_t>(i)], form_.Tmdlb[static_cast<std::size_t>(i)]}) {
            const QSignalBlocker block(box);
            box->clear();
        }
    {
        const QSignalBlocker block(form_.txtPrefix);
        form_.txtPrefix->clear();
    }
    // The check boxes are refreshed after the code boxes are cleared, so they follow the cleared
    // boxes rather than the old item.
    RefTyChks();
    RefAtChks();
    RefPrefixChks();
    form_.labItemCsvName->clear();
    form_.LabThrustDamage->clear();
    form_.LabSwingDamage->clear();
    form_.labEdit->clear();
    form_.txtItemTxtID->clear();
    form_.Id_hex->clear();
    // Disabled until showItem enables them, so no box can be edited without an item.
    for (auto* page : form_.edittabs)
        page->setEnabled(false);
}

void ItemEditor::refreshItemLine(std::int32_t index) {
    // The selected line shows the item whose id or name was just typed: it follows at once.
    const int row = SelectedRow(form_.itmlist);
    QListWidgetItem* line = form_.itmlist->item(row);
    // Acts only when the selected line belongs to that item; a line of another item, or no
    // selection, is left as it is.
    if (!line || computeListID() != index) return;
    const ItemRecord& it = services_.session().items.gItems[static_cast<std::size_t>(index)];
    // Uses the format the list was built with: number-order lines in mode 0 unfiltered, entry text
    // otherwise.
    line->setText(Qs(gItemTypeShowMode == 0 && !listFiltered_ ? ItemListLine(it, index) : ItemEntryText(it, index)));
}

void ItemEditor::textChanged(QLineEdit* box, std::string ItemRecord::*field, const char* procedure, BoxStep step) {
    // Writes made by showItem, and any change with no item shown, are ignored.
    if (filling_ || gItemIndex() < 0) return;
    try {
        const std::string text = Ss(box->text());
        const std::int32_t index = gItemIndex();
        const ItemRecord& shown = services_.session().items.gItems[static_cast<std::size_t>(index)];
        const std::string& stored = shown.*field;
        if (field == &ItemRecord::weight) {
            // A text equal to the stored one passes, so a stored weight that the check would
            // refuse can still be shown and left.
            if (text != stored && !IsStorableWeight(text)) {
                // The writer writes the weight with six decimals: a text that is not a number
                // the game reads as a weight is refused here, so the file never meets it.
                const std::string message = SectionMessage(
                    services_, "Value_Messages", "weight",
                    "%1: \"%2\" is not a number from 0 to 3.4e38 (the game reads the weight as a float); the box "
                    "shows the stored value %3.",
                    {"item " + std::to_string(index) + " " + Ss(box->objectName()), text, stored});
                // Logged only when the box is left, not on each keystroke.
                if (step == BoxStep::Leaving) report(procedure, foundation::err::TypeMismatch, message);
                RefuseBox(services_, box, message, stored, step);
                return;
            }
            MarkAccepted(box);
            // A good weight is stored only when the box is left.
            if (step == BoxStep::Typing) return;
        } else if (field == &ItemRecord::flags || field == &ItemRecord::attackActions) {
            // A word typed digit by digit is stored when the box is left (the check boxes
            // store theirs at once); the boxes then show what is stored, refused or not.
            const bool good = CheckWordBox(services_, box, stored, step);
            if (step == BoxStep::Typing) return;
            if (!good) {
                showCodeBoxes(box);
                return;
            }
        } else if (!CheckTokenBox(services_, box, stored, step) || step != BoxStep::Leaving) {
            return; // stored when the box is left, like every checked box
        }
        const bool changed = services_.session().editItem(index, Ss(box->objectName()), [&](ItemRecord& it) {
            // The setter reports whether the field really changed; an unchanged text records no
            // edit.
            if (it.*field == text) return false;
            it.*field = text;
            return true;
        });
        // Only the id and the name appear in list lines.
        if (changed && (field == &ItemRecord::id || field == &ItemRecord::name)) refreshItemLine(index);
        // After storing, the code box and its check boxes show the stored word again.
        // sayCodeKeptAsTyped warns when the typed text differs from what its bits would write.
        if (field == &ItemRecord::flags || field == &ItemRecord::attackActions) {
            showCodeBoxes(box);
            if (changed) sayCodeKeptAsTyped(box, text);
        }
        if (field == &ItemRecord::id && step == BoxStep::Leaving) {
            // A duplicate id is only reported; the new id is already stored.
            const int other = OtherItemWithId(services_.session().items, index, text);
            if (other >= 0)
                services_.SetDebugMessage(BoxMessage(services_, "duplicateId",
                                                     "%1: the id \"%2\" is also the id of number %3; ids should differ.",
                                                     {Ss(box->objectName()), text, std::to_string(other)}));
        }
    } catch (const std::exception& e) {
        report(procedure, 51, e.what());
    }
}

void ItemEditor::numberChanged(QLineEdit* box, std::int32_t ItemRecord::*field, const char* procedure,
                               foundation::BoxRange range, BoxStep step) {
    if (filling_ || gItemIndex() < 0) return;
    try {
        const std::int32_t current = services_.session().items.gItems[static_cast<std::size_t>(gItemIndex())].*field;
        const auto value = CheckNumberBox(services_, box, range, std::to_string(current), step);
        // An empty result means the text was refused; while typing nothing is stored either way.
        if (!value || step != BoxStep::Leaving) return;
        {
            // Blocked so that rewriting the box does not run this handler again as typing.
            const QSignalBlocker block(box);
            box->setText(QString::number(*value)); // as stored: "007" shows 7
        }
        // Example: "07" over a stored 7 only rewrites the box, and no edit is recorded.
        if (*value == current) return;
        services_.session().editItem(gItemIndex(), Ss(box->objectName()), [&](ItemRecord& it) {
            it.*field = static_cast<std::int32_t>(*value);
            return true;
        });
    } catch (const std::exception& e) {
        report(procedure, 51, e.what());
    }
}

void ItemEditor::TabStrip2_Click(int tab) {
    try {
        // Tab numbers run 1..5; reselecting the page already shown does nothing.
        if (tab == form_.edittabsFrame || tab < 1 || tab > 5) return;
        form_.showEditFrame(tab);
    } catch (const std::exception& e) {
        report("TabStrip2_Click", 51, e.what());
    }
}

// ---- type flags, attack actions, prefix limits -----------------------------------------------

void ItemEditor::RefTyChks() {
    try {
        const auto bits = WordBits(Ss(form_.Titmtype->text()));
        // The flag is raised only after WordBits succeeds and is also cleared in the catch, so an
        // exception cannot leave TypChk_Click blocked.
        typChkInRef = true;
        for (int k = 0; k < 64; ++k)
            form_.TypChk[static_cast<std::size_t>(k)]->setChecked(bits[static_cast<std::size_t>(k)]);
        typChkInRef = false;
    } catch (const std::exception& e) {
        typChkInRef = false;
        report("RefTyChks", 51, e.what());
    }
}

void ItemEditor::RefAtChks() {
    try {
        const auto bits = WordBits(Ss(form_.TAtt_act->text()));
        attChkInRef = true;
        for (int k = 0; k < 64; ++k)
            form_.AttChk[static_cast<std::size_t>(k)]->setChecked(bits[static_cast<std::size_t>(k)]);
        attChkInRef = false;
    } catch (const std::exception& e) {
        attChkInRef = false;
        report("RefAtChks", 51, e.what());
    }
}

void ItemEditor::RefPrefixChks() {
    // Unlike the other two refreshes, this one returns at once if a refresh is already running.
    if (prefixChkInRef) return;
    try {
        const auto bits = WordBits(Ss(form_.txtPrefix->text()));
        prefixChkInRef = true;
        for (int k = 0; k < 64; ++k)
            form_.chkPrefix[static_cast<std::size_t>(k)]->setChecked(bits[static_cast<std::size_t>(k)]);
        prefixChkInRef = false;
    } catch (const std::exception& e) {
        prefixChkInRef = false;
        report("RefPrefixChks", 51, e.what());
    }
}

void ItemEditor::TypChk_Click(int k) {
    // Clicks during a refresh, and clicks with no item shown, are ignored.
    if (typChkInRef || gItemIndex() < 0) return;
    try {
        // The stored code with this one bit changed: boxes never disagreeing with the code
        // can never write back a stale bit.
        const ItemRecord& it = services_.session().items.gItems[static_cast<std::size_t>(gItemIndex())];
        form_.Titmtype->setText(Qs(WordWithBit(it.flags, k, form_.TypChk[static_cast<std::size_t>(k)]->isChecked())));
        textChanged(form_.Titmtype, &ItemRecord::flags, "Titmtype_Change", BoxStep::Leaving); // stored at once
    } catch (const std::exception& e) {
        report("TypChk_Click", 51, e.what());
    }
}

void ItemEditor::AttChk_Click(int k) {
    if (attChkInRef || gItemIndex() < 0) return;
    try {
        const ItemRecord& it = services_.session().items.gItems[static_cast<std::size_t>(gItemIndex())];
        form_.TAtt_act->setText(
            Qs(WordWithBit(it.attackActions, k, form_.AttChk[static_cast<std::size_t>(k)]->isChecked())));
        textChanged(form_.TAtt_act, &ItemRecord::attackActions, "TAtt_act_Change", BoxStep::Leaving);
    } catch (const std::exception& e) {
        report("AttChk_Click", 51, e.what());
    }
}

void ItemEditor::chkPrefix_Click(int k) {
    PanelLabels& labels = services_.session().labels;
    // The debug line tells the user why the click did nothing.
    if (prefixChkInRef) {
        labels.SetDebugMessage("waiting");
        return;
    }
    // Needs both a selected list line and a shown item.
    if (SelectedRow(form_.itmlist) < 0 || gItemIndex() < 0) {
        labels.SetDebugMessage("Please Select Item First!");
        return;
    }
    try {
        labels.SetDebugMessage("edit...");
        const ItemRecord& it = services_.session().items.gItems[static_cast<std::size_t>(gItemIndex())];
        form_.txtPrefix->setText(
            Qs(WordWithBit(it.prefixMask, k, form_.chkPrefix[static_cast<std::size_t>(k)]->isChecked())));
        // Stored at once, as if the box had been left.
        txtPrefix_Change(BoxStep::Leaving);
        labels.SetDebugMessage("edit ok.");
    } catch (const std::exception& e) {
        report("chkPrefix_Click", 51, e.what());
    }
}

void ItemEditor::txtPrefix_Change(BoxStep step) {
    if (filling_ || prefixChkInRef || gItemIndex() < 0) return;
    try {
        QLineEdit* box = form_.txtPrefix;
        const std::int32_t index = gItemIndex();
        const std::string stored = services_.session().items.gItems[static_cast<std::size_t>(index)].prefixMask;
        // Checked on each keystroke; the result matters only when the box is left.
        const bool good = CheckWordBox(services_, box, stored, step);
        if (step == BoxStep::Typing) return;
        const std::string text = Ss(box->text());
        // The prefix mask is stored without marking the item edited.
        const bool changed = good && services_.session().editItem(
                                         index, "prefixMask",
                                         [&](ItemRecord& it) {
                                             if (it.prefixMask == text) return false;
                                             it.prefixMask = text;
                                             return true;
                                         },
                                         EditorSession::Mark::No);
        // Runs whether or not the text was stored: a refused text is replaced by the stored mask,
        // and the check boxes follow it.
        showCodeBoxes(box);
        if (changed) sayCodeKeptAsTyped(box, text);
    } catch (const std::exception& e) {
        report("txtPrefix_Change", 51, e.what());
    }
}

// Decodes the stored word into 64 bits, sets or clears bit k only, and encodes the result again.
// The other bits come from the record, not the boxes. k must be 0..63.
std::string ItemEditor::WordWithBit(const std::string& stored, int k, bool set) {
    std::array<bool, 64> bits = WordBits(stored);
    bits[static_cast<std::size_t>(k)] = set;
    return WordFromBits(bits);
}

void ItemEditor::showCodeBoxes(QLineEdit* box) {
    if (gItemIndex() < 0) return;
    const ItemRecord& it = services_.session().items.gItems[static_cast<std::size_t>(gItemIndex())];
    {
        // The box shows the stored code (a refused one comes back), the boxes its bits.
        const QSignalBlocker block(box);
        if (box == form_.Titmtype) box->setText(Qs(it.flags));
        if (box == form_.TAtt_act) box->setText(Qs(it.attackActions));
        if (box == form_.txtPrefix) box->setText(Qs(it.prefixMask));
    }
    // The type option follows the new flags, with its signals blocked. A code of 25 or more checks
    // hidden option 0.
    if (box == form_.Titmtype) {
        RefTyChks();
        const int code = ItemTypeCode(it.flags);
        const std::size_t option = code < static_cast<int>(form_.typeopt.size()) ? static_cast<std::size_t>(code) : 0;
        const QSignalBlocker block(form_.typeopt[option]);
        form_.typeopt[option]->setChecked(true);
    }
    if (box == form_.TAtt_act) RefAtChks();
    if (box == form_.txtPrefix) RefPrefixChks();
}

void ItemEditor::sayCodeKeptAsTyped(QLineEdit* box, const std::string& text) {
    // A text that re-encodes to itself needs no warning.
    if (WordFromBits(WordBits(text)) == text) return;
    // "007": its boxes say 7, which the file would then hold; the code keeps what was typed.
    services_.SetDebugMessage(SectionMessage(services_, "Code_Messages", "keptAsTyped",
                                         "%1: \"%2\" is kept as typed; its boxes show the value %3, which a "
                                         "click on a box would write instead.",
                                         {Ss(box->objectName()), text, WordFromBits(WordBits(text))}));
}

// ---- meshes -----------------------------------------------------------------------------------

void ItemEditor::Tmdlnm_Change(int i) {
    // Mesh name boxes store on every keystroke with no check. Box i writes slot i-1 under the
    // field name meshNames(i-1).
    if (filling_ || gItemIndex() < 0 || i < 1 || i > 15) return;
    try {
        const std::string text = Ss(form_.Tmdlnm[static_cast<std::size_t>(i)]->text());
        services_.session().editItem(gItemIndex(), "meshNames(" + std::to_string(i - 1) + ")", [&](ItemRecord& it) {
            std::string& slot = it.meshNames[static_cast<std::size_t>(i - 1)];
            if (slot == text) return false;
            slot = text;
            return true;
        });
    } catch (const std::exception& e) {
        report("Tmdlnm_Change", 51, e.what());
    }
}

void ItemEditor::Tmdlb_Change(int i) {
    // Works like the name boxes, for the flags of slot i-1.
    if (filling_ || gItemIndex() < 0 || i < 1 || i > 15) return;
    try {
        const std::string text = Ss(form_.Tmdlb[static_cast<std::size_t>(i)]->text());
        services_.session().editItem(gItemIndex(), "meshFlags(" + std::to_string(i - 1) + ")", [&](ItemRecord& it) {
            std::string& slot = it.meshFlags[static_cast<std::size_t>(i - 1)];
            if (slot == text) return false;
            slot = text;
            return true;
        });
    } catch (const std::exception& e) {
        report("Tmdlb_Change", 51, e.what());
    }
}

void ItemEditor::T_mdl_Click() {
    if (filling_ || gItemIndex() < 0) return;
    try {
        const std::string text = Ss(form_.T_mdl->text());
        // The count, or empty for a text that is not a count from 0 to 16.
        const auto count = MeshCountValue(text);
        const ItemRecord& it = services_.session().items.gItems[static_cast<std::size_t>(gItemIndex())];
        // A click into the box as it was filled changes nothing, whatever the file held.
        const auto typed = foundation::IntegerToken16(text);
        if (typed && *typed == it.meshCount) return;
        if (!count) {
            // The record has 16 mesh slots; the writer writes meshCount of them.
            report("T_mdl_Click", foundation::err::SubscriptOutOfRange,
                   "item " + std::to_string(gItemIndex()) + " (" + it.id + "): mesh count \"" + text +
                       "\" is not 0 to 16; the count stays " + std::to_string(it.meshCount));
            return;
        }
        // Each mesh the count takes in needs a name: the writer refuses an empty one at every
        // later save, for all three files. A slot's box may show a name kept from another item:
        // what the user sees is what the count takes in.
        std::vector<std::pair<std::string, std::string>> taken; // name and flags from the boxes
        // Only the slots the new count newly takes in are checked. Raising the count from 2 to 4
        // checks slots 2 and 3, which are shown in boxes 3 and 4; lowering the count checks none.
        for (int m = it.meshCount; m < *count; ++m) {
            const auto slot = static_cast<std::size_t>(m);
            const std::string shownName = Ss(form_.Tmdlnm[slot + 1]->text());
            // A slot that already holds a name needs no box text; an empty slot needs a
            // single-token name in its box.
            if (it.meshNames[slot].empty() && !foundation::IsSingleToken(shownName)) {
                const std::string message = SectionMessage(
                    services_, "Value_Messages", "meshWithoutName",
                    "%1: a count of %2 takes in mesh %3, which has no name; type its name first. The count stays %4.",
                    {"item " + std::to_string(gItemIndex()) + " " + Ss(form_.T_mdl->objectName()), text,
                     std::to_string(m + 1), std::to_string(it.meshCount)});
                RefuseBox(services_, form_.T_mdl, message, std::to_string(it.meshCount), BoxStep::Leaving);
                return;
            }
            // Collected before the edit, so the setter below uses exactly the box texts that were
            // checked.
            taken.emplace_back(shownName, Ss(form_.Tmdlb[slot + 1]->text()));
        }
        MarkAccepted(form_.T_mdl);
        // Stored without marking the item edited, like the prefix mask.
        services_.session().editItem(
            gItemIndex(), "meshCount",
            [&](ItemRecord& r) {
                if (r.meshCount == *count) return false;
                // taken is indexed from the old count, matching the loop above. Slots that already
                // have a name keep their name and flags.
                for (int m = r.meshCount; m < *count; ++m) {
                    const auto slot = static_cast<std::size_t>(m);
                    const auto& [name, flags] = taken[static_cast<std::size_t>(m - r.meshCount)];
                    if (!r.meshNames[slot].empty()) continue;
                    r.meshNames[slot] = name;
                    // Flags are copied only when the box holds a code word; otherwise the slot's
                    // flags stay as they were.
                    if (IsWordText(flags)) r.meshFlags[slot] = flags;
                }
                r.meshCount = *count;
                return true;
            },
            EditorSession::Mark::No);
    } catch (const std::exception& e) {
        report("T_mdl_Click", 51, e.what());
    }
}

// ---- new items ----------------------------------------------------------------------------------

void ItemEditor::cmdCopyItem_Click(int index) {
    EditorSession& s = services_.session();
    const std::int32_t shown = gItemIndex();
    if (shown < 0 || shown >= s.items.gItemCount || index < 0 || index > 2) return;
    const BusyPointer pointer;
    try {
        const ItemRecord source = s.items.gItems[static_cast<std::size_t>(shown)];
        // Button 1 copies the item's entry text to the clipboard and adds nothing to the table.
        if (index == 1) {
            const std::string text = ItemEntryText(source, ItemEditionOf(s.items.gItemHeader));
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(Qs(text));
            return;
        }
        // Button 0 makes one copy and button 2 makes thirty-two.
        const int copies = index == 0 ? 1 : 32;
        int made = 0;
        // The copies of one click are one undo step.
        const EditorSession::StepScope step(s, Ss(form_.cmdCopyItem[static_cast<std::size_t>(index)]->text()) + " " +
                                                   source.id);
        for (int n = 1; n <= copies; ++n) {
            // A full table stops the loop; copies already made stay in the table.
            if (ItemRoomLeft(s.items) <= 0) {
                report("cmdCopyItem_Click", foundation::err::SubscriptOutOfRange,
                       "the item table holds " + std::to_string(kMaxItems) + " items, the most an item number can be");
                break;
            }
            // The suffix argument is empty for a single copy and 1..32 for the batch.
            s.appendItem(NewItemCopy(source, index == 0 ? std::string() : std::to_string(n)),
                         index == 0 ? "copy as new item" : "copy as new item x32");
            ++made;
        }
        if (made > 0) {
            s.labels.SetDebugMessage(services_.languageText("Form3_Messages", "rememberToSave", "别忘记保存"));
            // After 32 copies the list goes back to every item with no filter. Signals are blocked
            // so that the list is rebuilt only once, below.
            if (index == 2) {
                const QSignalBlocker block(form_.itmTypeList);
                const QSignalBlocker blockFilter(form_.txtItemFilter);
                form_.itmTypeList->setCurrentRow(0);
                form_.txtItemFilter->clear();
                gItemTypeShowMode = 0;
            }
            // A chosen type or a filter keeps its own list; otherwise the number-order list is
            // rebuilt.
            if (form_.itmTypeList->currentRow() >= 0 || listFiltered_ || index == 2) showItemListByType();
            else showEveryItem(); // the list by number gets the new lines at once
            emit itemsAppended();
        }
    } catch (const std::exception& e) {
        report("cmdCopyItem_Click", 51, e.what());
    }
}

bool ItemEditor::showField(std::int32_t index, const std::string& field) {
    const auto rowOf = [this, index] {
        for (int row = 0; row < form_.itmlist->count(); ++row) {
            // Rows map to items the same way computeListID reads them: by position in the
            // unfiltered number-order list, and by the line's leading number otherwise.
            const bool byPosition = gItemTypeShowMode == 0 && !listFiltered_;
            if ((byPosition ? row : ItemNumberOfLine(Ss(form_.itmlist->item(row)->text()))) == index) return row;
        }
        return -1;
    };
    int row = rowOf();
    // If the item is not in the current list, the filter is cleared and every item is listed
    // before looking again. These calls fire the list signals.
    if (row < 0) {
        form_.txtItemFilter->clear();
        form_.itmTypeList->setCurrentRow(0); // all items
        itmTypeList_Click();
        row = rowOf();
    }
    if (row < 0) return false;
    // Selecting the row that is already current emits no selection change, so in that case the
    // item is shown by a direct call.
    if (form_.itmlist->currentRow() == row)
        itmlist_Click();
    else
        form_.itmlist->setCurrentRow(row);
    // The Base id box is used unless the field is one of the three named below.
    QWidget* box = form_.Tdbnm;
    if (field == "flags") box = form_.Titmtype;
    if (field == "attackActions") box = form_.TAtt_act;
    if (field == "meshCount") box = form_.T_mdl;
    for (int tab = 0; tab < static_cast<int>(form_.edittabs.size()); ++tab)
        if (form_.edittabs[static_cast<std::size_t>(tab)]->isAncestorOf(box)) form_.TabStrip2->setCurrentIndex(tab);
    FocusControl(box);
    return true;
}

} // namespace ostrel

namespace ostrel {

// --- the editor's view of this window ----------------------------------------------------

OstrelWindow& ItemEditor::window() {
    return form_;
}

void ItemEditor::openStepDone(OpenStep step) {
    // Only the TroopsLoaded step concerns this window.
    if (step == OpenStep::TroopsLoaded) troopsLoaded();
}

void ItemEditor::openDone() {
    // Frame1 has been disabled since construction; it is enabled once opening is done.
    form_.Frame1->setEnabled(true);
}

} // namespace ostrel
