// The grid of each table on a large synthetic module (10,000 troops, 10,000 items, 3,000
// party templates), offscreen: the grid opened (its columns from every record, the first rows
// shown), a click's sort by a number column, a typed filter and the filter by a column's value.
//
//   bench_table_grid [--troops N] [--items N] [--runs N]
//
// Targets: open, sort and filter each under 100 ms on 10,000 records.

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "apps/ostrel/editor_shell.h"
#include "bench/module_data/bench_program.h"
#include "bench/timing.h"
#include "windows/control_panel/form2.h"
#include "windows/grid/table_grid.h"

int main(int argc, char** argv) {
    ostrel_bench::SyntheticModuleOptions options;
    int runs = 5;
    // Options come in pairs; runs is kept at least 1, and unknown flags are skipped.
    for (int i = 1; i + 1 < argc; i += 2) {
        const int v = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--troops")) options.troops = v;
        else if (!std::strcmp(argv[i], "--items")) options.items = v;
        else if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, v);
    }
    // Runs offscreen unless the caller chose a platform, so no window appears.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const auto program = ostrel_bench::WriteBenchProgram("table_grid", options, QCoreApplication::applicationPid());
    ostrel_bench::QuietDialogs dialogs;
    ostrel::ShellOptions shellOptions;
    shellOptions.programFile = program.root / "ostrel";
    shellOptions.dialogs = &dialogs;
    ostrel::EditorShell shell(shellOptions);
    // The shell is started and its Open command clicked before any grid is timed.
    shell.start();
    shell.form2().Cmd_Open->click();

    // Each table names the column sorted by a click and the column filtered by value, looked up by
    // key below.
    const struct {
        ostrel::TableKind table;
        const char* name;
        const char* sortKey;
        const char* valueKey;
    } tables[] = {{ostrel::TableKind::Troops, "troops", "level", "faction"},
                  {ostrel::TableKind::Items, "items", "price", "abundance"},
                  {ostrel::TableKind::PartyTemplates, "party_templates", "minCount(0)", "faction"}};
    bool met = true;
    for (const auto& t : tables) {
        std::unique_ptr<ostrel::GridForm> form;
        ostrel::TableGrid* grid = nullptr;
        // Each run builds a new form and grid and replaces the previous form; afterwards grid
        // points at the last run's grid.
        const double open = ostrel_bench::timeRuns(runs, [&] {
            form = std::make_unique<ostrel::GridForm>();
            grid = new ostrel::TableGrid(*form, shell, t.table);
            form->show();
            QCoreApplication::processEvents();
        });
        const int rows = grid->model().rowCount();
        // A key with no column falls back to column 1.
        const int sortColumn = static_cast<int>(grid->model().sheet()->columnOf(t.sortKey).value_or(1));
        const int valueColumn = static_cast<int>(grid->model().sheet()->columnOf(t.valueKey).value_or(1));
        bool down = false;
        // down flips on each run, so run 1 sorts descending, run 2 ascending, and consecutive runs
        // sort in opposite directions.
        const double sort = ostrel_bench::timeRuns(runs, [&] {
            form->grdCells->sortByColumn(sortColumn, (down = !down) ? Qt::DescendingOrder : Qt::AscendingOrder);
            QCoreApplication::processEvents();
        });
        int shown = 0;
        // The row count is read while the filter is on, and the text is cleared inside the run, so
        // the next run starts with an empty filter.
        const double filter = ostrel_bench::timeRuns(runs, [&] {
            form->txtFilter->setText(QStringLiteral("1"));
            QCoreApplication::processEvents();
            shown = grid->model().rowCount();
            form->txtFilter->clear();
        });
        const double byValue = ostrel_bench::timeRuns(runs, [&] {
            // The combo index is the column number plus one.
            form->cboColumn->setCurrentIndex(valueColumn + 1);
            form->txtValue->setText(QStringLiteral("2"));
            QCoreApplication::processEvents();
            form->txtValue->clear();
        });
        std::printf("%-16s %6d rows %4d columns: open %7.1f ms, sort %7.1f ms, filter %7.1f ms (%d rows), "
                    "by value %7.1f ms\n",
                    t.name, rows, grid->model().columnCount(), open, sort, filter, shown, byValue);
        // met holds only if all four timings of every table are under 100 ms.
        met = met && open < 100 && sort < 100 && filter < 100 && byValue < 100;
    }
    std::printf("target (each under 100 ms): %s\n", met ? "met" : "NOT met");
    // Returns 0 whether or not the target was met.
    return 0;
}
