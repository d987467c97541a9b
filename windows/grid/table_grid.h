#pragma once
// A table as a grid: SheetModel shows a sheet (core/table_sheet) in rows and columns, sorted
// and filtered by the grid's own row order (one pass over a column, so 10,000 records sort and
// filter at once); GridForm is the window; TableGrid runs its events. A typed cell goes through
// the sheet's checks and the session's edit path (a refusal is shown at the cell and the
// stored value stays); a pasted block of tab-separated cells is one undo step after a question
// naming how many records change; a copy gives tab-separated text.

#include <QAbstractTableModel>
#include <QTableView>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/table_sheet/flag_words.h"
#include "core/table_sheet/sheet.h"
#include "windows/kit/editor_services.h"
#include "windows/kit/ostrel_window.h"

class QComboBox;

namespace ostrel {

class SheetModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    SheetModel(EditorSession& session, TableKind table, const TextLookup& texts, QObject* parent = nullptr);

    sheet::Sheet* sheet() const { return sheet_.get(); }
    // The sheet built again from the session's table (after an open, an undo or a redo).
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Rows whose id, name or display name holds `text` (no case for ASCII letters) and, with a
    // column, whose cell in it holds `value`; "" matches every row.
    void setFilter(const std::string& text, std::optional<int> column, const std::string& value);
    // The record a row of the grid shows.
    std::size_t recordOf(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    // Why the last typed cell was refused ("" when it was stored).
    const std::string& lastRefusal() const { return lastRefusal_; }
    // The cells of rows changed through the session: shown again.
    void refreshCells();
    // A cell as the grid shows it: a bit word with names as its words, else the sheet's text.
    std::string shownCell(std::size_t record, int column) const;
    // What a user typed or pasted into a column, as the sheet takes it (a bit word's words as
    // its number); nullopt with *error when the words name no bit.
    std::optional<std::string> cellFromUser(int column, const std::string& text, std::string* error) const;

  private:
    void applyOrder();
    void nameBitWords();
    EditorSession& session_;
    TableKind table_;
    TextLookup texts_;
    std::unique_ptr<sheet::Sheet> sheet_;
    std::vector<std::optional<sheet::BitWords>> words_; // per column
    std::vector<std::size_t> all_;  // every record, in the sort order
    std::vector<std::size_t> rows_; // the records shown
    std::string filterText_, filterValue_;
    std::optional<int> filterColumn_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    std::string lastRefusal_;
};

class GridForm final : public OstrelWindow {
    Q_OBJECT
  public:
    explicit GridForm(QWidget* parent = nullptr);

    QLabel* labFilter = nullptr;
    QLineEdit* txtFilter = nullptr;
    QComboBox* cboColumn = nullptr;
    QLineEdit* txtValue = nullptr;
    QPushButton* cmdColumns = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdImport = nullptr;
    QLabel* labStatus = nullptr;
    QTableView* idView = nullptr; // the frozen id column
    QTableView* grdCells = nullptr;
};

class TableGrid final : public QObject {
    Q_OBJECT
  public:
    TableGrid(GridForm& form, EditorServices& services, TableKind table);

    SheetModel& model() { return *model_; }
    // The table as it stands now (after an open or a history step).
    void reload();
    // Captions, column headers and messages in the language chosen now.
    void retranslate();
    // Export and import without their file dialogs (the buttons ask for the file first).
    bool exportTo(const std::string& path);
    bool importFrom(const std::string& path);
    // Ctrl+C and Ctrl+V on the grid.
    void copyCells();
    void pasteCells();
    // Shows or hides a column; the choice and the order of the columns are kept per table in
    // the settings INI and restored when a grid of the table opens again.
    void showColumn(int column, bool shown);

    // A double click: the record in its editor (set by the editor).
    std::function<void(TableKind, std::int32_t)> openRecord;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void applyFilter();
    void loadColumns();
    void rememberColumns();
    void restoreColumns();
    void status(const std::string& text);
    std::string gridText(const char* key, const char* dflt) const;
    GridForm& form_;
    EditorServices& services_;
    TableKind table_;
    SheetModel* model_ = nullptr;
    struct ShownColumn {
        std::string key;
        bool hidden = false;
    };
    std::vector<ShownColumn> columns_; // the remembered order, empty while the user chose none
    bool restoring_ = false;
};

} // namespace ostrel
