#pragma once
// CheckForm, the module check window: the findings of the module check in a list that sorts
// by any column and filters by a typed text and by severity, "check again" and a summary. The
// window holds the controls; ModuleCheck runs their events.

#include <QTreeWidget>

#include "windows/kit/ostrel_window.h"

namespace ostrel {

class CheckForm final : public OstrelWindow {
    Q_OBJECT
  public:
    explicit CheckForm(QWidget* parent = nullptr);

    // Columns of lstFindings.
    enum Column { ColSeverity, ColFile, ColRecord, ColId, ColField, ColValue, ColText, ColumnCount };

    QPushButton* cmdCheckAgain = nullptr;
    QCheckBox* chkErrorsOnly = nullptr;
    QLabel* labFilter = nullptr;
    QLineEdit* txtFilter = nullptr;
    QLabel* labSummary = nullptr;
    QTreeWidget* lstFindings = nullptr;
};

} // namespace ostrel
