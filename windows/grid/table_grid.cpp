/*
 * Shows one table of the session as a spreadsheet and runs the window's events. SheetModel wraps a
 * sheet built from the session and keeps two lists of record numbers: all_, every record in the
 * sort order, and rows_, the part of all_ that passes the filter. Every grid row maps to a record
 * through rows_, so sorting and filtering never touch the sheet. GridForm only lays out the
 * controls. TableGrid sets one model and one selection on two views, a frozen id view and the cell
 * view, and keeps their scrolling in step. It restores the remembered column order and hiding
 * after each model reset, and it routes typed cells, pasted blocks, imports and exports through
 * the sheet's checks.
 */
#include "windows/grid/table_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <map>
#include <tuple>

#include "core/foundation/files.h"
#include "core/module/messages.h"
#include "core/table_sheet/sheet_files.h"
#include "windows/kit/pointer.h"

namespace ostrel {

namespace {

// The explicit length keeps every byte of the string, including any embedded zero bytes.
QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string utf8(const QString& s) { return s.toUtf8().toStdString(); }

// Only ASCII A-Z are folded, so "SWA" matches "swadian" but accented letters must match exactly;
// an empty needle matches any text.
bool containsNoCase(std::string_view hay, std::string_view needle) {
    if (needle.empty()) return true;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != hay.end();
}

// A numeric cell's value for sorting: whole numbers up to 64 bits, an empty cell first.
long double sortValue(const std::string& text) {
    // An empty cell gets -1e30, so it comes before every real number when ascending and after them
    // when descending.
    if (text.empty()) return -1e30L;
    long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must parse, so "12abc" fails here and falls through.
    if (ec == std::errc() && end == text.data() + text.size()) return static_cast<long double>(v);
    // Values above the signed range, such as 18446744073709551615, fail the signed parse but fit
    // here.
    unsigned long long u = 0;
    const auto [uend, uec] = std::from_chars(text.data(), text.data() + text.size(), u);
    if (uec == std::errc() && uend == text.data() + text.size()) return static_cast<long double>(u);
    // Anything else, such as "2.5", goes through strtold; text with no number in front reads as 0,
    // so it sorts beside a real 0.
    return std::strtold(text.c_str(), nullptr);
}

// The settings INI's section of the columns each table's grid shows: the key is the table's
// name, the value the column keys in the order shown, a hidden one with a leading '-'. Column
// keys come from the descriptions, never from the user, so no typed text reaches the line.
constexpr char kColumnsSection[] = "GridColumns";
// 65536 characters at most are read back from the INI value.
constexpr int kColumnsValueMax = 1 << 16; // a troop's hundreds of columns


} // namespace

// --- the model --------------------------------------------------------------------------------

SheetModel::SheetModel(EditorSession& session, TableKind table, const TextLookup& texts, QObject* parent)
    : QAbstractTableModel(parent), session_(session), table_(table), texts_(texts) {
    // Order matters: the bit words need the sheet's columns, and applyOrder needs its row count to
    // fill all_ and rows_.
    sheet_ = sheet::MakeSheet(session_, table_, texts_);
    nameBitWords();
    applyOrder();
}

void SheetModel::nameBitWords() {
    // words_ has one entry per sheet column, so shownCell and cellFromUser can index it by column;
    // with no sheet it stays empty.
    words_.clear();
    if (!sheet_) return;
    for (const auto& c : sheet_->columns()) words_.push_back(sheet::BitWordsOf(table_, c.key, texts_));
}

// For example, a bit-word column whose cell holds "5" is shown as the words for bits 1 and 4. Text
// that is not a whole unsigned number is shown unchanged.
std::string SheetModel::shownCell(std::size_t record, int column) const {
    std::string text = sheet_->cell(record, static_cast<std::size_t>(column));
    const auto& words = words_[static_cast<std::size_t>(column)];
    if (!words || text.empty()) return text;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return text; // not a number: as it stands
    return sheet::WordsOf(value, *words);
}

std::optional<std::string> SheetModel::cellFromUser(int column, const std::string& text, std::string* error) const {
    const auto& words = words_[static_cast<std::size_t>(column)];
    // Columns without words, and empty text, go to the sheet untouched.
    if (!words || text.empty()) return text;
    // Digits alone go to the sheet as typed, so its own check of the number applies.
    if (text.find_first_not_of("0123456789") == std::string::npos) return text;
    // Words that name no bit give nullopt, with the reason in *error for the caller to show.
    const auto value = sheet::ValueOfWords(text, *words, error);
    if (!value) return std::nullopt;
    return std::to_string(*value);
}

// The sort order survives a reload. applyOrder keeps all_ only if the record count is unchanged,
// and the sort is then run again after endResetModel, because sort opens its own reset and resets
// must not nest.
void SheetModel::reload() {
    beginResetModel();
    sheet_ = sheet::MakeSheet(session_, table_, texts_);
    nameBitWords();
    applyOrder();
    if (sortColumn_ >= 0 && sheet_ && sortColumn_ < static_cast<int>(sheet_->columns().size())) {
        endResetModel();
        sort(sortColumn_, sortOrder_);
        return;
    }
    endResetModel();
}

// The count is of filtered rows, not of the sheet's records.
int SheetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SheetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !sheet_ ? 0 : static_cast<int>(sheet_->columns().size());
}

QVariant SheetModel::data(const QModelIndex& index, int role) const {
    // The edit role returns the shown text too, so an editor opens on the words rather than the
    // stored number.
    if (!sheet_ || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return qs(shownCell(recordOf(index.row()), index.column()));
}

QVariant SheetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (!sheet_) return {};
    // The vertical header shows the record number, not the row's position, so it stays right after
    // a sort or filter.
    if (o == Qt::Vertical) return role == Qt::DisplayRole ? QVariant(static_cast<qulonglong>(recordOf(section))) : QVariant();
    const auto& c = sheet_->columns()[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole) return qs(c.caption);
    // The column key as tooltip lets the user see which field a translated caption stands for.
    if (role == Qt::ToolTipRole) return qs(c.key);
    return {};
}

Qt::ItemFlags SheetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (sheet_ && index.isValid() && sheet_->columns()[static_cast<std::size_t>(index.column())].editable)
        f |= Qt::ItemIsEditable;
    return f;
}

// The typed text is converted and then checked with tryRow before anything is stored. Only a
// clean, changing edit reaches applyRow, which is labelled with the column's key.
bool SheetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!sheet_ || !index.isValid() || role != Qt::EditRole) return false;
    const std::size_t record = recordOf(index.row());
    // Cleared first so the closeEditor handler sees only this edit's refusal.
    lastRefusal_.clear();
    const auto typed = cellFromUser(index.column(), utf8(value.toString()), &lastRefusal_);
    if (!typed) return false;
    const std::vector<sheet::CellEdit> cells{{static_cast<std::size_t>(index.column()), *typed}};
    const sheet::RowOutcome out = sheet_->tryRow(record, cells);
    // A record-wide refusal overwrites a cell refusal, so the record's reason is the one shown.
    if (!out.refused.empty()) lastRefusal_ = out.refused.front().reason;
    if (!out.recordRefusal.empty()) lastRefusal_ = out.recordRefusal;
    // An unchanged value returns false with no refusal, and the closeEditor handler then stays
    // silent.
    if (!lastRefusal_.empty() || out.changed.empty()) return false;
    const auto& column = sheet_->columns()[static_cast<std::size_t>(index.column())];
    if (!sheet_->applyRow(record, cells, column.key)) return false;
    // The whole row is signalled, not only the edited cell, so other cells of the record shown in
    // that row are drawn again too.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

// The column and order are kept so reload can apply them again. all_ is rebuilt from 0..n-1 before
// sorting, so a filter is then applied to the new order by applyOrder.
void SheetModel::sort(int column, Qt::SortOrder order) {
    if (!sheet_ || column < 0 || column >= columnCount()) return;
    sortColumn_ = column;
    sortOrder_ = order;
    const auto c = static_cast<std::size_t>(column);
    const bool numeric = sheet_->columns()[c].numeric;
    // One pass over the column, then a sort of the record numbers by it.
    std::vector<std::string> texts(sheet_->rows());
    // Numbers are parsed once per record here, not once per comparison.
    std::vector<long double> numbers(numeric ? sheet_->rows() : 0);
    for (std::size_t r = 0; r < sheet_->rows(); ++r) {
        texts[r] = sheet_->cell(r, c);
        if (numeric) numbers[r] = sortValue(texts[r]);
    }
    all_.resize(sheet_->rows());
    for (std::size_t r = 0; r < all_.size(); ++r) all_[r] = r;
    const bool down = order == Qt::DescendingOrder;
    // The stable sort keeps equal cells in record order. Swapping the comparison for descending
    // keeps that tie order too. For a numeric column holding "", "10" and "3", ascending gives "",
    // 3, 10; as text it would give "", "10", "3".
    std::stable_sort(all_.begin(), all_.end(), [&](std::size_t a, std::size_t b) {
        if (numeric) return down ? numbers[b] < numbers[a] : numbers[a] < numbers[b];
        return down ? texts[b] < texts[a] : texts[a] < texts[b];
    });
    beginResetModel();
    applyOrder();
    endResetModel();
}

void SheetModel::setFilter(const std::string& text, std::optional<int> column, const std::string& value) {
    beginResetModel();
    filterText_ = text;
    filterColumn_ = column;
    filterValue_ = value;
    applyOrder();
    endResetModel();
}

// Rebuilds rows_ from all_. If the record count changed since the last sort, all_ falls back to
// record order.
void SheetModel::applyOrder() {
    if (!sheet_) {
        all_.clear();
        rows_.clear();
        return;
    }
    if (all_.size() != sheet_->rows()) {
        all_.resize(sheet_->rows());
        for (std::size_t r = 0; r < all_.size(); ++r) all_[r] = r;
    }
    // With no text and no column value, every record is shown in the sort order.
    if (filterText_.empty() && (!filterColumn_ || filterValue_.empty())) {
        rows_ = all_;
        return;
    }
    std::vector<std::size_t> textColumns;
    // Text columns the sheet lacks are skipped; if it has none of them, a text filter keeps no
    // row.
    for (const char* key : {"id", "name", "displayName"})
        if (const auto c = sheet_->columnOf(key)) textColumns.push_back(*c);
    const bool byValue = filterColumn_ && *filterColumn_ >= 0 && *filterColumn_ < columnCount() && !filterValue_.empty();
    rows_.clear();
    for (std::size_t r : all_) {
        // An empty text starts every row as kept, so only the column value decides. For example,
        // text "swa" with column 3 and value "12" keeps a row only if its id, name or display name
        // holds "swa" and its shown cell 3 holds "12".
        bool keep = filterText_.empty();
        for (std::size_t c : textColumns)
            if (!keep && containsNoCase(sheet_->cell(r, c), filterText_)) keep = true;
        // The value is matched against the shown text, so bit-word columns filter by their words.
        if (keep && byValue) keep = containsNoCase(shownCell(r, *filterColumn_), filterValue_);
        if (keep) rows_.push_back(r);
    }
}

// A change of data without a reset, so the sort and filter are not run again after an import or
// paste.
void SheetModel::refreshCells() {
    if (rowCount() == 0 || columnCount() == 0) return;
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// --- the window -------------------------------------------------------------------------------

GridForm::GridForm(QWidget* parent) : OstrelWindow(QStringLiteral("GridForm"), parent) {
    setWindowTitle(QStringLiteral("Table"));
    auto* top = new QHBoxLayout;
    labFilter = label(QStringLiteral("labFilter"), QStringLiteral("Filter:"));
    txtFilter = text(QStringLiteral("txtFilter"));
    cboColumn = add(new QComboBox(this), QStringLiteral("cboColumn"));
    txtValue = text(QStringLiteral("txtValue"));
    cmdColumns = button(QStringLiteral("cmdColumns"), QStringLiteral("Columns..."));
    cmdExport = button(QStringLiteral("cmdExport"), QStringLiteral("Export..."));
    cmdImport = button(QStringLiteral("cmdImport"), QStringLiteral("Import..."));
    for (QWidget* w : std::initializer_list<QWidget*>{labFilter, txtFilter, cboColumn, txtValue, cmdColumns, cmdExport, cmdImport})
        top->addWidget(w);
    auto* views = new QHBoxLayout;
    // No spacing, so the id view and the cell view read as one table; the cell view takes the
    // spare width.
    views->setSpacing(0);
    idView = add(new QTableView(this), QStringLiteral("idView"));
    grdCells = add(new QTableView(this), QStringLiteral("grdCells"));
    views->addWidget(idView);
    views->addWidget(grdCells, 1);
    labStatus = label(QStringLiteral("labStatus"), QString());
    labStatus->setWordWrap(true);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(views, 1);
    all->addWidget(labStatus);
    resize(900, 600);
}

// --- the controller ---------------------------------------------------------------------------

TableGrid::TableGrid(GridForm& form, EditorServices& services, TableKind table)
    : QObject(&form), form_(form), services_(services), table_(table) {
    const TextLookup texts = [&services](std::string_view section, std::string_view key, std::string_view dflt) {
        return services.languageText(std::string(section), std::string(key), std::string(dflt));
    };
    // The model is built before loadColumns, which needs the sheet's name as its INI key.
    model_ = new SheetModel(services.session(), table, texts, this);
    loadColumns();
    for (QTableView* v : {form_.idView, form_.grdCells}) {
        v->setModel(model_);
        v->setSortingEnabled(true);
        // Double click is not an edit trigger, because it opens the record's editor instead.
        v->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
        v->setSelectionMode(QAbstractItemView::ExtendedSelection);
        v->installEventFilter(this);
        connect(v, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
            // openRecord may be unset; it receives the record number, not the row.
            if (openRecord && i.isValid()) openRecord(table_, static_cast<std::int32_t>(model_->recordOf(i.row())));
        });
    }
    // The id view shares the cell view's selection, so picking rows in either view marks both.
    form_.idView->setSelectionModel(form_.grdCells->selectionModel());
    form_.idView->verticalHeader()->hide();
    // The id column's width from the rows in view, not from every record.
    form_.idView->horizontalHeader()->setResizeContentsPrecision(64);
    // The id view never scrolls by itself; it follows the cell view through the connections below.
    form_.idView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    form_.idView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    form_.grdCells->verticalHeader()->hide();
    form_.grdCells->horizontalHeader()->setSectionsMovable(true);
    // The two-way link does not loop, because a scroll bar emits valueChanged only when its value
    // actually changes.
    connect(form_.grdCells->verticalScrollBar(), &QScrollBar::valueChanged, form_.idView->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(form_.idView->verticalScrollBar(), &QScrollBar::valueChanged, form_.grdCells->verticalScrollBar(),
            &QScrollBar::setValue);
    // Moves made by restoreColumns itself are not saved, or the half-restored order would
    // overwrite the remembered one.
    connect(form_.grdCells->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        if (!restoring_) rememberColumns();
    });
    // Each reset (reload, sort, filter) shows every column again, so the hiding and order are
    // applied anew.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { restoreColumns(); });
    connect(form_.txtFilter, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    connect(form_.txtValue, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    connect(form_.cboColumn, &QComboBox::currentIndexChanged, this, [this] { applyFilter(); });
    connect(form_.cmdColumns, &QPushButton::clicked, this, [this] {
        QMenu menu;
        // Starts at 1: the id column is not offered, since it lives in its own view.
        for (int c = 1; c < model_->columnCount(); ++c) {
            QAction* a = menu.addAction(model_->headerData(c, Qt::Horizontal).toString());
            a->setCheckable(true);
            a->setChecked(!form_.grdCells->isColumnHidden(c));
            connect(a, &QAction::toggled, this, [this, c](bool on) { showColumn(c, on); });
        }
        menu.exec(form_.cmdColumns->mapToGlobal(QPoint(0, form_.cmdColumns->height())));
    });
    connect(form_.cmdExport, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(&form_, form_.cmdExport->text(), {},
                                                          QStringLiteral("Excel (*.xlsx);;CSV (*.csv)"));
        if (!path.isEmpty()) exportTo(utf8(path));
    });
    connect(form_.cmdImport, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(&form_, form_.cmdImport->text(), {},
                                                          QStringLiteral("Sheets (*.xlsx *.csv *.txt)"));
        if (!path.isEmpty()) importFrom(utf8(path));
    });
    // A typed cell that was refused: the reason at the cell; the box shows the stored value again.
    connect(form_.grdCells->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        if (model_->lastRefusal().empty()) return;
        const QModelIndex at = form_.grdCells->currentIndex();
        const std::string key = at.isValid() ? model_->sheet()->columns()[static_cast<std::size_t>(at.column())].key : "";
        status(key + ": " + model_->lastRefusal());
        QToolTip::showText(form_.grdCells->viewport()->mapToGlobal(form_.grdCells->visualRect(at).center()),
                           form_.labStatus->text(), form_.grdCells);
    });
    retranslate();
}

std::string TableGrid::gridText(const char* key, const char* dflt) const {
    return services_.languageText("GridForm_Messages", key, dflt);
}

void TableGrid::retranslate() {
    // Each entry pairs a control with its language key and default; the casts pick the label or
    // button setter.
    for (auto [control, key, dflt] : {std::tuple<QWidget*, const char*, const char*>{form_.labFilter, "labFilter", "Filter:"},
                                      {form_.cmdColumns, "cmdColumns", "Columns..."},
                                      {form_.cmdExport, "cmdExport", "Export..."},
                                      {form_.cmdImport, "cmdImport", "Import..."}}) {
        const QString caption = qs(services_.languageText("GridForm", key, dflt));
        if (auto* l = qobject_cast<QLabel*>(control)) l->setText(caption);
        if (auto* b = qobject_cast<QPushButton*>(control)) b->setText(caption);
    }
    // The title template defaults to "%1" and is filled with the table's file name.
    form_.setWindowTitle(qs(FillIn(gridText("title", "%1"), std::string(sheet::TableFile(table_)))));
    // The column captions are the sheet's: built again in the chosen language.
    reload();
}

void TableGrid::reload() {
    model_->reload();
    // The blocker stops the clear and refill of the combo from firing applyFilter with a wrong
    // column.
    const QSignalBlocker block(form_.cboColumn);
    // The index is read before clear, which would otherwise lose it; index 0 is "(any column)".
    const int picked = form_.cboColumn->currentIndex();
    form_.cboColumn->clear();
    form_.cboColumn->addItem(qs(gridText("anyColumn", "(any column)")));
    for (int c = 0; c < model_->columnCount(); ++c) form_.cboColumn->addItem(model_->headerData(c, Qt::Horizontal).toString());
    // The filter's column stays the one picked (the model still filters by it).
    form_.cboColumn->setCurrentIndex(picked > 0 && picked < form_.cboColumn->count() ? picked : 0);
    restoreColumns();
}

// Splits the stored value at commas. For example, "name,-flags,,x" gives name shown, flags hidden
// and x shown; empty pieces are dropped. With no settings INI path, columns_ stays empty and the
// sheet's own order is used.
void TableGrid::loadColumns() {
    const EditorSession& s = services_.session();
    const sheet::Sheet* sheet = model_->sheet();
    if (!sheet || s.workspace.SettingsIniPath.empty()) return;
    const std::string value = services_.session().ini.ReadString(s.workspace.SettingsIniPath, kColumnsSection,
                                                                 sheet->name(), kColumnsValueMax);
    columns_.clear();
    std::size_t at = 0;
    while (at < value.size()) {
        std::size_t end = value.find(',', at);
        if (end == std::string::npos) end = value.size();
        std::string key = value.substr(at, end - at);
        at = end + 1;
        const bool hidden = !key.empty() && key.front() == '-';
        if (hidden) key.erase(0, 1);
        if (!key.empty()) columns_.push_back({key, hidden});
    }
}

void TableGrid::restoreColumns() {
    QHeaderView* h = form_.grdCells->horizontalHeader();
    const sheet::Sheet* sheet = model_->sheet();
    if (sheet && !columns_.empty()) {
        // The remembered columns first, in their order; a column the list does not name (a
        // field of another file edition) keeps its place after them, shown.
        restoring_ = true;
        // Visual place 0 is left to column 0, which is hidden here; remembered columns fill from
        // place 1.
        int place = 1;
        for (const auto& [key, hidden] : columns_) {
            const auto c = sheet->columnOf(key);
            // Unknown keys and the id column are skipped; the key is compared again so a column
            // found by another match is not taken.
            if (!c || *c == 0 || sheet->columns()[*c].key != key) continue;
            const int logical = static_cast<int>(*c);
            const int from = h->visualIndex(logical);
            // For example, with columns_ = [b, -a], where a is logical 1 and b is logical 2, b
            // moves to place 1 and a to place 2, hidden. A second b is then found before place 3
            // and skipped.
            if (from < place) continue; // named twice
            if (from != place) h->moveSection(from, place);
            form_.grdCells->setColumnHidden(logical, hidden);
            ++place;
        }
        restoring_ = false;
    }
    // The id stands in its own frozen view, left of the others.
    form_.grdCells->setColumnHidden(0, true);
    // The id view hides every column but 0, so each view shows its own part of the same model.
    for (int c = 1; c < model_->columnCount(); ++c) form_.idView->setColumnHidden(c, true);
    form_.idView->setColumnHidden(0, false);
    form_.idView->resizeColumnToContents(0);
    // Fixed to the id column's width plus 4 pixels, so the id view never takes extra room.
    form_.idView->setFixedWidth(form_.idView->columnWidth(0) + 4);
}

// Walks the header in visual order and writes keys such as "name,-flags". columns_ is rebuilt too,
// so the next reset restores exactly this order.
void TableGrid::rememberColumns() {
    const sheet::Sheet* sheet = model_->sheet();
    if (!sheet) return;
    QHeaderView* h = form_.grdCells->horizontalHeader();
    columns_.clear();
    std::string value;
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (logical <= 0) continue; // the id has its own view
        const std::string& key = sheet->columns()[static_cast<std::size_t>(logical)].key;
        const bool hidden = form_.grdCells->isColumnHidden(logical);
        columns_.push_back({key, hidden});
        if (!value.empty()) value += ',';
        value += (hidden ? "-" : "") + key;
    }
    EditorSession& s = services_.session();
    if (!s.workspace.SettingsIniPath.empty())
        s.ini.WriteString(s.workspace.SettingsIniPath, kColumnsSection, sheet->name(), value);
}

void TableGrid::showColumn(int column, bool shown) {
    // Column 0 cannot be shown or hidden here; its place is fixed by restoreColumns.
    if (column <= 0) return;
    form_.grdCells->setColumnHidden(column, !shown);
    rememberColumns();
}

void TableGrid::applyFilter() {
    // Combo index 0 is "(any column)", so it becomes -1 and then nullopt; index 3 filters model
    // column 2.
    const int c = form_.cboColumn->currentIndex() - 1;
    model_->setFilter(utf8(form_.txtFilter->text()), c >= 0 ? std::optional<int>(c) : std::nullopt,
                      utf8(form_.txtValue->text()));
}

void TableGrid::status(const std::string& text) { form_.labStatus->setText(qs(text)); }

// The busy pointer is shown for the length of the export, which writes every record, not only the
// filtered rows.
bool TableGrid::exportTo(const std::string& path) {
    if (!model_->sheet()) return false;
    BusyPointer busy;
    const std::string error = sheet::ExportSheet(*model_->sheet(), PathFromUtf8(path));
    if (!error.empty()) {
        status(error);
        return false;
    }
    // The count first: the path is put in last, so a "%1" in it stays as it is.
    std::string done = FillIn(gridText("exported", "%1 records written to %2"), std::to_string(model_->sheet()->rows()));
    // Only the first "%2" is replaced.
    if (const auto at = done.find("%2"); at != std::string::npos) done.replace(at, 2, path);
    status(done);
    return true;
}

bool TableGrid::importFrom(const std::string& path) {
    if (!model_->sheet()) return false;
    std::string error;
    // The file must read before any plan is made; its error is shown after the path.
    const auto data = sheet::ReadSheetFile(PathFromUtf8(path), &error);
    if (!data) {
        status(path + ": " + error);
        return false;
    }
    const sheet::ImportPlan plan = sheet::PlanImport(*model_->sheet(), *data);
    std::string listing = sheet::PlanText(plan);
    // The plan's listing is shown even when the plan fails or is empty, so the user sees why
    // nothing happens.
    status(listing);
    if (!plan.error.empty() || plan.rows.empty()) return false;
    // The question shows the start of a long list; the status line below keeps all of it.
    std::size_t cut = 0;
    // cut ends on the 30th line break, or npos if there are fewer. A 50-line listing is thus asked
    // about as its first 30 lines plus "...".
    for (int lines = 0; cut != std::string::npos && lines < 30; ++lines) cut = listing.find('\n', cut + 1);
    if (cut != std::string::npos) listing = listing.substr(0, cut) + "\n...";
    const std::string question =
        FillIn(gridText("importQuestion", "The sheet changes %1 records:"), std::to_string(plan.rows.size())) + "\n" + listing;
    if (!services_.dialogs().askOkCancel(question, services_.msgTitle())) return false;
    const std::size_t changed =
        sheet::ApplyImport(services_.session(), *model_->sheet(), plan, "Import " + PathToUtf8(PathFromUtf8(path).filename()));
    // The cells are refreshed, not reloaded, so the sort and filter stay as they were.
    model_->refreshCells();
    status(FillIn(gridText("imported", "%1 records changed"), std::to_string(changed)) + "\n" + sheet::PlanText(plan));
    return changed > 0;
}

void TableGrid::copyCells() {
    const QModelIndexList picked = form_.grdCells->selectionModel()->selectedIndexes();
    if (picked.isEmpty()) return;
    QHeaderView* h = form_.grdCells->horizontalHeader();
    // Keyed by view row and then visual column, so the text follows the order on screen, not the
    // order of selection. The id gets column -1 so it comes first.
    std::map<int, std::map<int, QString>> rows; // view row, visual column, text
    for (const QModelIndex& i : picked) {
        // Hidden columns are left out, except the id, which is hidden only in this view.
        if (form_.grdCells->isColumnHidden(i.column()) && i.column() != 0) continue;
        const int visual = i.column() == 0 ? -1 : h->visualIndex(i.column());
        rows[i.row()][visual] = i.data().toString();
    }
    QString tsv;
    for (const auto& [row, cells] : rows) {
        QStringList line;
        for (const auto& [col, text] : cells) line << text;
        tsv += line.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    QApplication::clipboard()->setText(tsv);
}

void TableGrid::pasteCells() {
    const QModelIndex anchor = form_.grdCells->currentIndex();
    sheet::Sheet* sheet = model_->sheet();
    if (!anchor.isValid() || !sheet) return;
    QString text = QApplication::clipboard()->text();
    // Carriage returns are dropped and one trailing newline is removed, so a block copied from
    // another spreadsheet adds no empty last row.
    text.remove(QLatin1Char('\r'));
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    if (text.isEmpty()) return;
    QHeaderView* h = form_.grdCells->horizontalHeader();
    // The block's columns: the shown columns from the anchor rightwards, in the order shown.
    std::vector<int> columns;
    // Hidden columns are skipped, so pasted cells land on the columns the user sees.
    for (int v = h->visualIndex(anchor.column()); v >= 0 && v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (!form_.grdCells->isColumnHidden(logical)) columns.push_back(logical);
    }
    std::map<std::size_t, std::vector<sheet::CellEdit>> edits;
    std::string wordRefusals;
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Rows past the last shown row, and cells past the last column, are dropped. Rows map to
    // records through the current sort and filter.
    for (int r = 0; r < lines.size() && anchor.row() + r < model_->rowCount(); ++r) {
        const QStringList cells = lines[r].split(QLatin1Char('\t'));
        const std::size_t record = model_->recordOf(anchor.row() + r);
        for (int c = 0; c < cells.size() && c < static_cast<int>(columns.size()); ++c) {
            const int column = columns[static_cast<std::size_t>(c)];
            std::string error;
            // A bit word's words become its number; words naming no bit are refused here.
            if (const auto typed = model_->cellFromUser(column, utf8(cells[c]), &error))
                edits[record].push_back({static_cast<std::size_t>(column), *typed});
            else
                wordRefusals += sheet->id(record) + " " + sheet->columns()[static_cast<std::size_t>(column)].key + ": " + error + "\n";
        }
    }
    std::size_t changing = 0;
    std::string refusals = wordRefusals;
    // Every record is checked before the question. Only records with changes and no record-wide
    // refusal are counted.
    for (const auto& [record, cells] : edits) {
        const sheet::RowOutcome out = sheet->tryRow(record, cells);
        for (const auto& r : out.refused)
            refusals += sheet->id(record) + " " + sheet->columns()[r.column].key + " \"" + r.value + "\": " + r.reason + "\n";
        if (!out.recordRefusal.empty()) refusals += sheet->id(record) + ": " + out.recordRefusal + "\n";
        else if (!out.changed.empty()) ++changing;
    }
    // The refusals are shown even if nothing changes; an empty text clears the status.
    status(refusals);
    if (changing == 0) return;
    const std::string question =
        FillIn(gridText("pasteQuestion", "The pasted cells change %1 records. Go on?"), std::to_string(changing));
    if (!services_.dialogs().askOkCancel(question, services_.msgTitle())) return;
    {
        // The scope makes all the applied rows one undo step named "Paste". It closes before the
        // cells are shown again.
        EditorSession::StepScope step(services_.session(), "Paste");
        for (const auto& [record, cells] : edits) sheet->applyRow(record, cells, "paste");
    }
    model_->refreshCells();
}

bool TableGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == form_.grdCells || watched == form_.idView)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Copy works from either view, since they share a selection; paste only from the cell
        // view, whose current cell is the anchor. Returning true keeps the view's own key handling
        // from running too.
        if (key->matches(QKeySequence::Copy)) {
            copyCells();
            return true;
        }
        if (key->matches(QKeySequence::Paste) && watched == form_.grdCells) {
            pasteCells();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ostrel
