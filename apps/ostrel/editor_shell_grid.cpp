// The grids of the tables: opened from the control panel, following every edit and history
// step, a double click showing the record in its editor.

#include <QMenu>
#include <QPushButton>

#include "apps/ostrel/editor_shell.h"
#include "windows/control_panel/form2.h"
#include "core/table_sheet/sheet.h"
#include "windows/grid/table_grid.h"
#include "windows/kit/editing_window.h"

namespace ostrel {

void EditorShell::setUpGrids() {
    connect(form2_->cmdTableGrid, &QPushButton::clicked, this, [this] {
        if (busy_) return;
        QMenu menu;
        for (const TableKind table : sheet::SheetTables()) {
            const std::string_view file = sheet::TableFile(table);
            QAction* a = menu.addAction(QString::fromUtf8(file.data(), static_cast<qsizetype>(file.size())));
            const TableKind t = table;
            connect(a, &QAction::triggered, this, [this, t] {
                auto& form = gridForms_[t];
                if (!form) {
                    form = std::make_unique<GridForm>();
                    grids_[t] = new TableGrid(*form, *this, t);
                    grids_[t]->openRecord = [this](TableKind k, std::int32_t record) {
                        if (busy_) return;
                        for (EditingWindow* w : editingWindows_)
                            if (w->tableKind() == k) {
                                cmdChangeForm_Click(w->panelCaptionKey());
                                w->showField(record, "id");
                                return;
                            }
                    };
                } else {
                    grids_[t]->reload();
                }
                if (!form->isVisible()) placeEditor(form.get());
                form->show();
                form->raise();
            });
        }
        menu.exec(form2_->cmdTableGrid->mapToGlobal(QPoint(0, form2_->cmdTableGrid->height())));
    });
    // The grids follow a language switch (connected after the panel's own handler, so the
    // language is switched when they read it), shown or not.
    for (QPushButton* b : form2_->cmdLanguage)
        connect(b, &QPushButton::clicked, this, [this] {
            for (auto& [table, grid] : grids_) grid->retranslate();
        });
    // Edits show in the grids; an open, undo or redo builds them again.
    auto edited = session_->onEdited;
    session_->onEdited = [this, edited](const Edit& e) {
        if (edited) edited(e);
        for (auto& [table, grid] : grids_)
            if (table == e.table && gridForms_[table]->isVisible()) grid->model().refreshCells();
    };
    auto history = session_->onHistory;
    session_->onHistory = [this, history] {
        if (history) history();
        for (auto& [table, grid] : grids_)
            if (gridForms_[table]->isVisible()) grid->reload();
    };
}

} // namespace ostrel
