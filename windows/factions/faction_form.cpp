/*
 * Builds the factions tool window. A filterable faction list is on the left; on the right are the
 * shown faction's fields, the relations table with its value box and the both-sides tick, and the
 * table of mismatched pairs; the save button and status run along the bottom. Controls are made
 * through the window's helpers under object names, and labels that hold module data are made as
 * plain named labels. FactionEditor fills and drives these members, and this file only lays them
 * out.
 */
#include "windows/factions/faction_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace ostrel {

namespace {

// Gives a tree a flat, single-selection, read-only table style, with the last column stretching to
// the width.
QTreeWidget* setUpTable(QTreeWidget* t, int columns) {
    t->setColumnCount(columns);
    t->setRootIsDecorated(false);
    t->setUniformRowHeights(true);
    t->setAllColumnsShowFocus(true);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->header()->setStretchLastSection(true);
    return t;
}

// Makes a named label with no caption.
QLabel* runtimeLabel(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

} // namespace

FactionForm::FactionForm(QWidget* parent) : OstrelWindow(QStringLiteral("FactionForm"), parent) {
    makeToolWindow();
    setWindowTitle(QStringLiteral("势力编辑器"));

    frmFactions = frame(QStringLiteral("frmFactions"), QStringLiteral("势力列表"));
    labFilter = label(QStringLiteral("labFilter"), QStringLiteral("筛选"));
    txtFilter = text(QStringLiteral("txtFilter"));
    lstFactions = list(QStringLiteral("lstFactions"));
    // The list keeps at least 220 pixels so that its lines stay readable.
    lstFactions->setMinimumWidth(220);

    frmFaction = frame(QStringLiteral("frmFaction"), QStringLiteral("势力"));
    IgnoreTextWidth(frmFaction);
    QLabel* labId = label(QStringLiteral("labId"), QStringLiteral("ID"));
    txtId = text(QStringLiteral("txtId"));
    QLabel* labName = label(QStringLiteral("labName"), QStringLiteral("名称"));
    txtName = text(QStringLiteral("txtName"));
    QLabel* labDispName = label(QStringLiteral("labDispName"), QStringLiteral("显示名称"));
    // Labels of run-time texts (module data, counts, results) are no captions of a language.
    labDispNameValue = runtimeLabel(this, QStringLiteral("labDispNameValue"));
    IgnoreTextWidth(labDispNameValue);
    QLabel* labFlags = label(QStringLiteral("labFlags"), QStringLiteral("标志"));
    txtFlags = text(QStringLiteral("txtFlags"));
    QLabel* labColour = label(QStringLiteral("labColour"), QStringLiteral("颜色"));
    labColourSwatch = runtimeLabel(this, QStringLiteral("labColourSwatch"));
    // The swatch has a fixed size, a box frame and autoFillBackground, so the Window colour that
    // showColour sets in its palette is painted.
    labColourSwatch->setFixedSize(40, 20);
    labColourSwatch->setFrameShape(QFrame::Box);
    labColourSwatch->setAutoFillBackground(true);
    labColourValue = runtimeLabel(this, QStringLiteral("labColourValue"));
    IgnoreTextWidth(labColourValue);
    cmdColour = button(QStringLiteral("cmdColour"), QStringLiteral("选择颜色..."));
    auto* fields = new QGridLayout(frmFaction);
    fields->addWidget(labId, 0, 0);
    fields->addWidget(txtId, 0, 1, 1, 3);
    fields->addWidget(labName, 1, 0);
    fields->addWidget(txtName, 1, 1, 1, 3);
    fields->addWidget(labDispName, 2, 0);
    fields->addWidget(labDispNameValue, 2, 1, 1, 3);
    fields->addWidget(labFlags, 3, 0);
    fields->addWidget(txtFlags, 3, 1, 1, 3);
    fields->addWidget(labColour, 4, 0);
    fields->addWidget(labColourSwatch, 4, 1);
    fields->addWidget(labColourValue, 4, 2);
    fields->addWidget(cmdColour, 4, 3);
    // The colour's text column takes any extra width, so the swatch and button keep their size.
    fields->setColumnStretch(2, 1);

    frmRelations = frame(QStringLiteral("frmRelations"), QStringLiteral("关系（-1 敌对 … 1 友好）"));
    // The number of columns comes from RelationColumns, and the editor addresses them as
    // RelNumber, RelFaction and RelValue.
    lstRelations = setUpTable(add(new QTreeWidget(this), QStringLiteral("lstRelations")), RelationColumns);
    lstRelations->setMinimumSize(360, 260);
    labRelation = label(QStringLiteral("labRelation"), QStringLiteral("关系值"));
    txtRelation = text(QStringLiteral("txtRelation"));
    txtRelation->setMaximumWidth(120);
    chkBothSides = check(QStringLiteral("chkBothSides"), QStringLiteral("双方同时设置"));
    // Ticked at the start, so a relation edit changes both factions until the user unticks it.
    chkBothSides->setChecked(true);
    auto* relBox = new QHBoxLayout;
    relBox->addWidget(labRelation);
    relBox->addWidget(txtRelation);
    relBox->addWidget(chkBothSides);
    relBox->addStretch(1);
    auto* rel = new QVBoxLayout(frmRelations);
    // The relations table takes the frame's extra height, and the value row keeps its own.
    rel->addWidget(lstRelations, 1);
    rel->addLayout(relBox);

    frmMismatches = frame(QStringLiteral("frmMismatches"), QStringLiteral("双方不一致的关系"));
    labMismatches = runtimeLabel(this, QStringLiteral("labMismatches"));
    IgnoreTextWidth(labMismatches);
    lstMismatches = setUpTable(add(new QTreeWidget(this), QStringLiteral("lstMismatches")), MismatchColumns);
    lstMismatches->setMinimumSize(360, 120);
    auto* mis = new QVBoxLayout(frmMismatches);
    mis->addWidget(labMismatches);
    mis->addWidget(lstMismatches, 1);

    cmdSave = button(QStringLiteral("cmdSave"), QStringLiteral("保存 factions.txt"));
    labStatus = runtimeLabel(this, QStringLiteral("labStatus"));
    labStatus->setWordWrap(true);

    auto* left = new QVBoxLayout(frmFactions);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(labFilter);
    filterRow->addWidget(txtFilter, 1);
    left->addLayout(filterRow);
    left->addWidget(lstFactions, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(frmFaction);
    // Of the right column, the relations frame alone stretches in height.
    right->addWidget(frmRelations, 1);
    right->addWidget(frmMismatches);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdSave);
    bottom->addWidget(labStatus, 1);

    // The list sits in column 0 and the right column in column 1, which takes all extra width; the
    // save row spans both columns beneath.
    auto* grid = new QGridLayout(this);
    grid->addWidget(frmFactions, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->addLayout(bottom, 1, 0, 1, 2);
    grid->setColumnStretch(1, 1);
}

} // namespace ostrel
