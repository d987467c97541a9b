#pragma once
// The module check window's controller: runs the module check over the session, fills
// CheckForm's list (sortable, filtered by the typed text and "errors only"), and on a double
// click hands the finding to openRecord, through which the editor shows the record in its
// editor with the field selected.

#include <QObject>

#include <functional>

#include "core/module_check/module_check.h"
#include "windows/kit/editor_services.h"

class QTreeWidgetItem;

namespace ostrel {

class CheckForm;

class ModuleCheck final : public QObject {
    Q_OBJECT
  public:
    ModuleCheck(CheckForm& form, EditorServices& services);

    // "Check again" (and the control panel's button): the check over the session as it is now,
    // its findings in the list, in the chosen language.
    void cmdCheckAgain_Click();
    // The headers, findings and summary again in the chosen language (the same findings: the
    // module is not checked again).
    void showLanguage();
    // Shows the lines that match the filter box and the "errors only" choice.
    void applyFilter();
    // A double click on a finding's line.
    void lstFindings_DoubleClick(QTreeWidgetItem* line);

    const CheckReport& report() const { return report_; }
    // The finding behind a line of the list, or nullptr.
    const CheckFinding* findingOf(const QTreeWidgetItem* line) const;

    // Shows the finding's record in its editor with its field selected (set by the editor).
    std::function<void(const CheckFinding&)> openRecord;

  private:
    // The list, headers and summary from report_.
    void showReport();
    // The chosen language's keyed texts.
    TextLookup texts() const;

    CheckForm& form_;
    EditorServices& services_;
    CheckReport report_;
    bool checked_ = false; // a check ran and its findings are shown
    bool loaded_ = false;  // that check had a module to check
};

} // namespace ostrel
