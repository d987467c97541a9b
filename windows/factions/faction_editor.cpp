/*
 * Wires FactionForm's controls to the session's faction table and keeps the window's view of it in
 * step. Refills (list, relations, mismatches) run with the widget's signals blocked, and
 * showFaction raises filling_, so text the code sets is never taken for typing. listed_ maps list
 * rows to faction numbers, and tree items carry their faction numbers under kNumberRole, so
 * filtering or skipping rows never changes which faction a row means. Writes go through
 * session.editFaction, and edits.seal() closes an undo step; a relation set on both sides is held
 * in one StepScope, so one undo takes back both sides.
 */
#include "windows/factions/faction_editor.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>

#include "core/factions/faction_ops.h"
#include "core/factions/faction_txt.h"
#include "core/foundation/report.h"
#include "windows/factions/faction_form.h"
#include "windows/kit/pointer.h"

namespace ostrel {

namespace {

// Faction numbers are stored on tree items under this role, so a selection maps back to a faction
// by its number rather than by its row.
constexpr int kNumberRole = Qt::UserRole;

// Replaces every "%1" in s with a and leaves other markers as they are; for example "%1 pairs"
// with "3" gives "3 pairs".
QString arg(QString s, const QString& a) {
    return s.replace(QStringLiteral("%1"), a);
}

} // namespace

FactionEditor::FactionEditor(FactionForm& form, EditorServices& services) : form_(form), services_(services) {
    // fillList blocks this signal while it refills, so only a selection made by the user (or by
    // showField) reaches the handler.
    connect(form_.lstFactions, &QListWidget::itemSelectionChanged, this, [this] {
        if (SelectedRow(form_.lstFactions) >= 0) lstFactions_Click();
    });
    // Each keystroke in the filter rebuilds the list and listed_.
    connect(form_.txtFilter, &QLineEdit::textChanged, this, [this] { fillList(); });
    connect(form_.lstRelations, &QTreeWidget::itemSelectionChanged, this, [this] { lstRelations_Click(); });
    connect(form_.lstMismatches, &QTreeWidget::itemDoubleClicked, this, [this] { lstMismatches_DoubleClick(); });
    connect(form_.cmdColour, &QPushButton::clicked, this, [this] { cmdColour_Click(); });
    connect(form_.cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    // Id, name and flags are checked on each keystroke (Typing) but written to the table only when
    // the box is left (Leaving).
    for (QLineEdit* box : {form_.txtId, form_.txtName, form_.txtFlags}) {
        connect(box, &QLineEdit::textChanged, this, [this, box] { textBoxChanged(box, BoxStep::Typing); });
        connect(box, &QLineEdit::editingFinished, this, [this, box] { textBoxChanged(box, BoxStep::Leaving); });
    }
    connect(form_.txtRelation, &QLineEdit::textChanged, this, [this] { relationTyped(BoxStep::Typing); });
    connect(form_.txtRelation, &QLineEdit::editingFinished, this, [this] { relationTyped(BoxStep::Leaving); });
}

// showFaction(-1) clears and disables the faction's fields until a table is shown.
void FactionEditor::start() {
    applyTexts();
    showFaction(-1);
}

// Looks up key in the "FactionForm_Messages" section through the services, passing dflt along.
std::string FactionEditor::text(const char* key, const char* dflt) const {
    return services_.languageText("FactionForm_Messages", key, dflt);
}

OstrelWindow& FactionEditor::window() {
    return form_;
}

void FactionEditor::applyTexts() {
    form_.lstRelations->setHeaderLabels({Qs(text("colNumber", "No.")), Qs(text("colFaction", "Faction")),
                                         Qs(text("colRelation", "Relation"))});
    form_.lstMismatches->setHeaderLabels({Qs(text("colFaction", "Faction")), Qs(text("colOther", "Other faction")),
                                          Qs(text("colThisSide", "Its side")),
                                          Qs(text("colOtherSide", "Other side"))});
    // The mismatch label's text comes from text(), so it is rebuilt with the new language.
    fillMismatches();
}

QString FactionEditor::shownName(int i) const {
    const FactionTable& t = services_.session().factions;
    // An out-of-range number gives an empty name instead of touching gFactions.
    if (i < 0 || i >= t.gFactionCount) return {};
    return Qs(FactionShownName(t.gFactions[static_cast<std::size_t>(i)]));
}

// Builds the list line "number  shown name  [id]"; for faction 3 with id fac_x this is "3  <name>
// [fac_x]". The filter matches against the whole line, so a number, a name or an id all find it. i
// must be within the table.
QString FactionEditor::factionLine(int i) const {
    const FactionRecord& f = services_.session().factions.gFactions[static_cast<std::size_t>(i)];
    return QStringLiteral("%1  %2  [%3]").arg(i).arg(Qs(FactionShownName(f)), Qs(f.id));
}

void FactionEditor::showTable() {
    const FactionTable& t = services_.session().factions;
    // After an open or an undo the table may have fewer factions, so a shown number past the end
    // falls back to none.
    if (shown_ >= t.gFactionCount) shown_ = -1;
    fillList();
    showFaction(shown_);
    fillMismatches();
    // A negative count means there is no table; incomplete tells a failed read apart from a module
    // without the file.
    if (t.gFactionCount < 0)
        form_.labStatus->setText(Qs(t.incomplete ? text("notRead", "factions.txt could not be read: see the report.")
                                                 : text("none", "This module has no factions.txt.")));
    else if (!services_.session().unsaved(TableKind::Factions))
        form_.labStatus->clear();
}

void FactionEditor::fillList() {
    const FactionTable& t = services_.session().factions;
    const QString filter = form_.txtFilter->text().trimmed();
    QStringList lines;
    listed_.clear();
    // std::max turns the negative count of a missing table into an empty list.
    for (int i = 0; i < std::max(t.gFactionCount, 0); ++i) {
        const QString line = factionLine(i);
        if (!filter.isEmpty() && !line.contains(filter, Qt::CaseInsensitive)) continue;
        listed_.push_back(i);
        lines << line;
    }
    // Without the blocker, refilling would fire lstFactions_Click, which seals the edit steps and
    // shows the faction again.
    const QSignalBlocker block(form_.lstFactions);
    FillList(form_.lstFactions, lines);
    // Reselects the shown faction's line if it passes the filter; if the filter hides it, no line
    // is selected but the faction stays shown.
    for (std::size_t row = 0; row < listed_.size(); ++row)
        if (listed_[row] == shown_) form_.lstFactions->setCurrentRow(static_cast<int>(row));
}

void FactionEditor::lstFactions_Click() {
    const int row = SelectedRow(form_.lstFactions);
    // The row is turned into a faction number through listed_, because the filter hides lines.
    if (row < 0 || static_cast<std::size_t>(row) >= listed_.size()) return;
    // Each faction's changes are steps of their own.
    services_.session().edits.seal();
    showFaction(listed_[static_cast<std::size_t>(row)]);
}

void FactionEditor::showFaction(int i) {
    const FactionTable& t = services_.session().factions;
    // While filling_ is set, the setText calls below raise textChanged, and textBoxChanged and
    // relationTyped ignore it.
    filling_ = true;
    // Any number outside the table becomes -1, the "none shown" state.
    shown_ = i >= 0 && i < t.gFactionCount ? i : -1;
    const bool on = shown_ >= 0;
    // These controls are enabled only while a faction is shown; the display name is a label and is
    // never edited.
    for (QWidget* w : std::initializer_list<QWidget*>{form_.txtId, form_.txtName, form_.txtFlags, form_.cmdColour,
                                                      form_.txtRelation, form_.lstRelations})
        w->setEnabled(on);
    if (on) {
        const FactionRecord& f = t.gFactions[static_cast<std::size_t>(shown_)];
        form_.txtId->setText(Qs(f.id));
        form_.txtName->setText(Qs(f.name));
        form_.labDispNameValue->setText(Qs(f.dispName));
        form_.txtFlags->setText(Qs(f.flags));
        form_.frmFaction->setTitle(QStringLiteral("%1  %2").arg(shown_).arg(Qs(FactionShownName(f))));
    } else {
        for (QLineEdit* b : {form_.txtId, form_.txtName, form_.txtFlags, form_.txtRelation}) b->clear();
        form_.labDispNameValue->clear();
    }
    // Each box is marked accepted for its new text, so a refusal left from the previous faction
    // does not remain.
    for (QLineEdit* b : {form_.txtId, form_.txtName, form_.txtFlags}) MarkAccepted(b);
    showColour();
    fillRelations();
    filling_ = false;
}

// ColourRgb yields a value only when the stored colour can be read as RGB. Otherwise the swatch
// takes the window's own background, and the raw text is shown through QuoteForReport with 40.
void FactionEditor::showColour() {
    const FactionTable& t = services_.session().factions;
    QPalette p = form_.labColourSwatch->palette();
    if (shown_ < 0) {
        p.setColor(QPalette::Window, form_.palette().color(QPalette::Window));
        form_.labColourSwatch->setPalette(p);
        form_.labColourValue->clear();
        return;
    }
    const std::string& colour = t.gFactions[static_cast<std::size_t>(shown_)].colour;
    const auto rgb = ColourRgb(colour);
    p.setColor(QPalette::Window, rgb ? QColor::fromRgb(*rgb) : form_.palette().color(QPalette::Window));
    form_.labColourSwatch->setPalette(p);
    // Six hex digits, zero-padded and upper case: 0x00ff00 shows as "#00FF00".
    form_.labColourValue->setText(rgb ? QStringLiteral("#%1").arg(*rgb, 6, 16, QLatin1Char('0')).toUpper()
                                      : Qs(foundation::QuoteForReport(colour, 40)));
}

// The stored faction number is read rather than the row, because the shown faction has no row of
// its own: with faction 2 shown, row 2 holds faction 3.
int FactionEditor::relationRow() const {
    const QTreeWidgetItem* item = form_.lstRelations->currentItem();
    if (!item || !item->isSelected()) return -1;
    return item->data(FactionForm::RelNumber, kNumberRole).toInt();
}

void FactionEditor::fillRelations() {
    const FactionTable& t = services_.session().factions;
    // The selected other faction is noted before the clear, so the same relation can be reselected
    // by number afterwards.
    const int keep = relationRow();
    const QSignalBlocker block(form_.lstRelations);
    form_.lstRelations->clear();
    if (shown_ < 0) return;
    const auto& row = t.gFactions[static_cast<std::size_t>(shown_)].relations;
    QList<QTreeWidgetItem*> items;
    QTreeWidgetItem* selected = nullptr;
    // One row for each other faction. If the shown faction's relations row is shorter than the
    // table, the missing values show "-".
    for (int k = 0; k < t.gFactionCount; ++k) {
        if (k == shown_) continue;
        auto* item = new QTreeWidgetItem;
        item->setText(FactionForm::RelNumber, QString::number(k));
        item->setData(FactionForm::RelNumber, kNumberRole, k);
        item->setText(FactionForm::RelFaction, shownName(k));
        item->setText(FactionForm::RelValue,
                      static_cast<std::size_t>(k) < row.size() ? Qs(row[static_cast<std::size_t>(k)]) : QStringLiteral("-"));
        items << item;
        if (k == keep) selected = item;
    }
    form_.lstRelations->addTopLevelItems(items);
    form_.lstRelations->resizeColumnToContents(FactionForm::RelNumber);
    form_.lstRelations->resizeColumnToContents(FactionForm::RelFaction);
    if (selected) {
        form_.lstRelations->setCurrentItem(selected);
        selected->setSelected(true);
    }
    // Blocked so that loading the selected value does not run relationTyped as if it had been
    // typed.
    const QSignalBlocker blockBox(form_.txtRelation);
    const int other = relationRow();
    form_.txtRelation->setText(other >= 0 && static_cast<std::size_t>(other) < row.size()
                                   ? Qs(row[static_cast<std::size_t>(other)])
                                   : QString());
    MarkAccepted(form_.txtRelation);
}

void FactionEditor::lstRelations_Click() {
    const FactionTable& t = services_.session().factions;
    const int other = relationRow();
    if (shown_ < 0 || other < 0) return;
    // Sealing here makes changes to different relations separate undo steps.
    services_.session().edits.seal();
    const auto& row = t.gFactions[static_cast<std::size_t>(shown_)].relations;
    const QSignalBlocker block(form_.txtRelation);
    form_.txtRelation->setText(static_cast<std::size_t>(other) < row.size() ? Qs(row[static_cast<std::size_t>(other)])
                                                                             : QString());
    MarkAccepted(form_.txtRelation);
}

void FactionEditor::selectRelation(int other) {
    // Linear search by stored number; if no row matches, the selection is left as it is.
    for (int r = 0; r < form_.lstRelations->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = form_.lstRelations->topLevelItem(r);
        if (item->data(FactionForm::RelNumber, kNumberRole).toInt() != other) continue;
        form_.lstRelations->setCurrentItem(item);
        item->setSelected(true);
        form_.lstRelations->scrollToItem(item);
        return;
    }
}

void FactionEditor::relationTyped(BoxStep step) {
    // Nothing happens while the form is being filled, or with no faction or no relation selected,
    // or when faction b has no slot in the shown faction's row.
    if (filling_ || shown_ < 0) return;
    EditorSession& s = services_.session();
    const int a = shown_;
    const int b = relationRow();
    if (b < 0) return;
    const auto& rowA = s.factions.gFactions[static_cast<std::size_t>(a)].relations;
    if (static_cast<std::size_t>(b) >= rowA.size()) return;
    const std::string stored = rowA[static_cast<std::size_t>(b)];
    const std::string typed = Ss(form_.txtRelation->text());
    // Text equal to the stored value is no edit, so nothing is written.
    if (typed == stored) {
        MarkAccepted(form_.txtRelation);
        return;
    }
    // A value the parser refuses is reported with both the typed and the stored text, through
    // RefuseBox.
    const auto value = ParseTypedRelation(typed);
    if (!value) {
        QString message = Qs(text("relationRefused", "Relation: \"%1\" is no number from -1 to 1; the box shows "
                                                     "the stored value %2."));
        message.replace(QStringLiteral("%1"), Qs(typed)).replace(QStringLiteral("%2"), Qs(stored));
        RefuseBox(services_, form_.txtRelation, Ss(message), stored, step);
        return;
    }
    MarkAccepted(form_.txtRelation);
    // While typing, the box is only checked; the value is written when the box is left.
    if (step != BoxStep::Leaving) return;
    // The table gets RelationText's form of the parsed value, not the raw typed text.
    const std::string written = *RelationText(*value);
    const bool both = form_.chkBothSides->isChecked();
    // set(k) builds an edit of slot k. It returns false when the slot is missing or already holds
    // the value, so editFaction is told that nothing changed.
    const auto set = [&written](std::size_t k) {
        return [k, &written](FactionRecord& f) {
            if (k >= f.relations.size() || f.relations[k] == written) return false;
            f.relations[k] = written;
            return true;
        };
    };
    {
        const FactionRecord& fa = s.factions.gFactions[static_cast<std::size_t>(a)];
        const FactionRecord& fb = s.factions.gFactions[static_cast<std::size_t>(b)];
        // One StepScope around both edits makes a "both sides" change a single undo step, named
        // for example "relation of a and b".
        EditorSession::StepScope one(s, "relation of " + fa.id + (both ? " and " + fb.id : " towards " + fb.id));
        s.editFaction(a, "relation", set(static_cast<std::size_t>(b)));
        if (both) s.editFaction(b, "relation", set(static_cast<std::size_t>(a)));
    }
    s.edits.seal();
    // Both views are rebuilt, since the value and possibly the mismatch pairs have changed.
    fillRelations();
    fillMismatches();
}

void FactionEditor::textBoxChanged(QLineEdit* box, BoxStep step) {
    if (filling_ || shown_ < 0) return;
    EditorSession& s = services_.session();
    const FactionRecord& f = s.factions.gFactions[static_cast<std::size_t>(shown_)];
    // Flags are checked as words by CheckWordBox, and id and name as tokens by CheckTokenBox, each
    // against the stored value.
    const bool flags = box == form_.txtFlags;
    const std::string& stored = box == form_.txtId ? f.id : box == form_.txtName ? f.name : f.flags;
    const bool ok = flags ? CheckWordBox(services_, box, stored, step) : CheckTokenBox(services_, box, stored, step);
    // Only a value that passed the check is written, and only when the box is left.
    if (!ok || step != BoxStep::Leaving) return;
    const std::string value = Ss(box->text());
    const char* what = box == form_.txtId ? "id" : box == form_.txtName ? "name" : "flags";
    const bool changed = s.editFaction(shown_, what, [&](FactionRecord& r) {
        std::string& field = box == form_.txtId ? r.id : box == form_.txtName ? r.name : r.flags;
        if (field == value) return false;
        field = value;
        return true;
    });
    // The list line shows the name and the id but not the flags, so only those two changes rewrite
    // the faction's line.
    if (changed && box != form_.txtFlags) {
        for (std::size_t row = 0; row < listed_.size(); ++row)
            if (listed_[row] == shown_)
                if (QListWidgetItem* line = form_.lstFactions->item(static_cast<int>(row)))
                    line->setText(factionLine(shown_));
    }
}

void FactionEditor::cmdColour_Click() {
    if (shown_ < 0) return;
    EditorSession& s = services_.session();
    const FactionRecord& f = s.factions.gFactions[static_cast<std::size_t>(shown_)];
    const auto rgb = ColourRgb(f.colour);
    // The picker starts from the stored colour's RGB, or from 0 when the stored colour cannot be
    // read.
    const auto picked =
        services_.dialogs().pickColour(rgb.value_or(0), text("colourTitle", "Colour of") + " " + FactionShownName(f));
    if (!picked) return;
    // An empty stored colour is passed as "0".
    const auto colour = ColourWithRgb(f.colour.empty() ? "0" : f.colour, *picked);
    if (!colour) {
        services_.SetDebugMessage(text("colourBad", "The colour in the file is no whole number: it is left as it is."));
        return;
    }
    // Sealing before and after makes the colour change an undo step of its own.
    s.edits.seal();
    s.editFaction(shown_, "colour", [&](FactionRecord& r) {
        if (r.colour == *colour) return false;
        r.colour = *colour;
        return true;
    });
    s.edits.seal();
    showColour();
}

void FactionEditor::fillMismatches() {
    const FactionTable& t = services_.session().factions;
    // An incomplete table is not checked for mismatches, and the list is left empty.
    const auto pairs = t.incomplete ? std::vector<RelationMismatch>{} : RelationMismatches(t);
    form_.lstMismatches->clear();
    QList<QTreeWidgetItem*> items;
    for (const RelationMismatch& m : pairs) {
        auto* item = new QTreeWidgetItem;
        item->setText(FactionForm::MisFaction, QStringLiteral("%1  %2").arg(m.a).arg(shownName(m.a)));
        item->setData(FactionForm::MisFaction, kNumberRole, m.a);
        item->setText(FactionForm::MisOther, QStringLiteral("%1  %2").arg(m.b).arg(shownName(m.b)));
        item->setData(FactionForm::MisOther, kNumberRole, m.b);
        item->setText(FactionForm::MisThisSide, m.aToB.empty() ? QStringLiteral("-") : Qs(m.aToB));
        item->setText(FactionForm::MisOtherSide, m.bToA.empty() ? QStringLiteral("-") : Qs(m.bToA));
        items << item;
    }
    form_.lstMismatches->addTopLevelItems(items);
    // Every column but the last is fitted to its contents; setUpTable makes the last one stretch.
    for (int c = 0; c < FactionForm::MisOtherSide; ++c) form_.lstMismatches->resizeColumnToContents(c);
    form_.labMismatches->setText(
        pairs.empty() ? Qs(text("noMismatch", "Every relation is the same on both sides."))
                      : arg(Qs(text("mismatches", "%1 pairs of factions see each other differently (double-click "
                                                  "to show one):")),
                            QString::number(pairs.size())));
}

void FactionEditor::lstMismatches_DoubleClick() {
    const QTreeWidgetItem* item = form_.lstMismatches->currentItem();
    if (!item) return;
    // For a row pairing factions 4 and 7 this calls showField(4, "relations(7)").
    showField(item->data(FactionForm::MisFaction, kNumberRole).toInt(),
              "relations(" + std::to_string(item->data(FactionForm::MisOther, kNumberRole).toInt()) + ")");
}

bool FactionEditor::showField(int i, const std::string& field) {
    const FactionTable& t = services_.session().factions;
    if (i < 0 || i >= t.gFactionCount) return false;
    // A faction the filter hides is shown all the same: the filter is emptied.
    if (std::find(listed_.begin(), listed_.end(), i) == listed_.end()) form_.txtFilter->clear();
    for (std::size_t row = 0; row < listed_.size(); ++row)
        if (listed_[row] == i) form_.lstFactions->setCurrentRow(static_cast<int>(row));
    // Shows the faction when no list line led to it.
    if (shown_ != i) showFaction(i);
    if (field.rfind("relations(", 0) == 0) {
        // The offset 10 skips "relations("; atoi stops at ")", so "relations(7)" selects faction
        // 7.
        selectRelation(std::atoi(field.c_str() + 10));
        form_.txtRelation->setFocus();
    } else if (field == "name") {
        form_.txtName->setFocus();
    } else if (field == "flags") {
        form_.txtFlags->setFocus();
    } else {
        form_.txtId->setFocus();
    }
    return true;
}

void FactionEditor::cmdSave_Click() {
    // The busy pointer lasts until the function returns.
    const BusyPointer pointer;
    EditorSession& s = services_.session();
    // With no table there is nothing to save, so only the message is shown.
    if (s.factions.gFactionCount < 0) {
        form_.labStatus->setText(Qs(text("none", "This module has no factions.txt.")));
        return;
    }
    // Only the factions table is saved; saved.factions tells whether it was written.
    const SaveResult saved = s.saveTables({TableKind::Factions});
    form_.labStatus->setText(Qs(saved.factions ? text("saved", "factions.txt saved.")
                                               : text("notSaved", "factions.txt NOT saved: see the report.")));
}

} // namespace ostrel
