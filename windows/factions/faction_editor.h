#pragma once
// The factions window's controller: connects FactionForm's controls to the faction table
// through the session's edit path, and keeps the window's state (the faction shown, the list's
// filter). A relation set with "both sides" ticked changes the other faction's side in the same
// undo step.

#include <QObject>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "windows/kit/box_checks.h"
#include "windows/kit/editing_window.h"
#include "windows/kit/editor_services.h"

namespace ostrel {

class FactionForm;

class FactionEditor final : public QObject, public EditingWindow {
    Q_OBJECT
  public:
    // Keeps the services only: the shell makes its editing windows before its session.
    FactionEditor(FactionForm& form, EditorServices& services);
    // Once the services' session and language exist: the texts and an empty, disabled form.
    void start();

    // The table as it stands (after an open, an undo, a redo, a save): the list with its filter,
    // the faction shown and the pairs whose sides differ.
    void showTable();
    // The columns' captions and the texts the window writes, in the chosen language.
    void applyTexts();
    // showField(i, field): faction i with a field of it; "relations(k)" selects the relation
    // with faction k.
    // The faction shown; -1 when none.
    int shownFaction() const { return shown_; }

    // --- as one of the editor's editing windows ------------------------------------------
    OstrelWindow& window() override;
    int panelCaptionKey() const override { return 4; }
    const char* panelCaption() const override { return "势力编辑器"; }
    std::optional<TableKind> tableKind() const override { return TableKind::Factions; }
    void openStepDone(OpenStep) override {}
    void openDone() override { showTable(); }
    void edited(const Edit&) override {}
    void showAfterUndo(bool) override { showTable(); }
    bool showField(int record, const std::string& field) override;

    // --- handlers ------------------------------------------------------------------------
    void lstFactions_Click();
    void lstRelations_Click();
    void lstMismatches_DoubleClick();
    void cmdColour_Click();
    void cmdSave_Click();

  private:
    std::string text(const char* key, const char* dflt) const;
    void fillList();
    void showFaction(int i);
    void fillRelations();
    void fillMismatches();
    void showColour();
    QString factionLine(int i) const;
    QString shownName(int i) const;
    int relationRow() const; // the other faction of the selected relation line; -1 when none
    void textBoxChanged(QLineEdit* box, BoxStep step);
    void relationTyped(BoxStep step);
    void selectRelation(int other);

    FactionForm& form_;
    EditorServices& services_;
    int shown_ = -1;
    std::vector<int> listed_; // faction number of each list line
    bool filling_ = false;
};

} // namespace ostrel
