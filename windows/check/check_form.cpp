/*
 * Creates the module check window's controls and lays them out: a top row of command, severity
 * checkbox and filter box, then the summary line and the findings list, which can sort by any
 * column.
 */
#include "windows/check/check_form.h"

#include <QHeaderView>
#include <QVBoxLayout>

namespace ostrel {

CheckForm::CheckForm(QWidget* parent) : OstrelWindow(QStringLiteral("CheckForm"), parent) {
    // Makes it a separate top-level window even when given a parent.
    setWindowFlags(Qt::Window);
    setWindowTitle(QStringLiteral("模组检查"));
    cmdCheckAgain = button(QStringLiteral("cmdCheckAgain"), QStringLiteral("重新检查"));
    chkErrorsOnly = check(QStringLiteral("chkErrorsOnly"), QStringLiteral("只显示错误"));
    labFilter = label(QStringLiteral("labFilter"), QStringLiteral("筛选"));
    txtFilter = text(QStringLiteral("txtFilter"));
    labSummary = label(QStringLiteral("labSummary"), QString());
    IgnoreTextWidth(labSummary);
    lstFindings = add(new QTreeWidget(this), QStringLiteral("lstFindings"));
    // One column per Column value before ColumnCount, so ColumnCount is 7.
    lstFindings->setColumnCount(ColumnCount);
    lstFindings->setRootIsDecorated(false);
    lstFindings->setUniformRowHeights(true);
    lstFindings->setAllColumnsShowFocus(true);
    lstFindings->setSelectionMode(QAbstractItemView::SingleSelection);
    lstFindings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstFindings->setSortingEnabled(true);
    lstFindings->sortByColumn(-1, Qt::AscendingOrder); // check order until a header is clicked
    lstFindings->header()->setStretchLastSection(true);
    lstFindings->setMinimumSize(720, 320);

    auto* top = new QHBoxLayout;
    top->addWidget(cmdCheckAgain);
    top->addWidget(chkErrorsOnly);
    top->addWidget(labFilter);
    // Stretch factor 1 gives the filter box the row's spare width, and the list below takes the
    // spare height.
    top->addWidget(txtFilter, 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(labSummary);
    v->addWidget(lstFindings, 1);
}

} // namespace ostrel
