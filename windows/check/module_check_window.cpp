/*
 * Runs the module check over the editor session and shows its findings in CheckForm's tree list.
 * cmdCheckAgain_Click stores the report in report_ and calls showReport, which rebuilds every line
 * and the summary and then calls applyFilter. showLanguage only rewrites each finding's sentence
 * and redraws the same report. Each line carries its finding's index under kFindingRole, and
 * findingOf maps a line back to report_ through that index, so the filter and the double click
 * depend on report_ still holding those findings.
 */
#include "windows/check/module_check_window.h"

#include <QHeaderView>

#include <map>

#include "windows/check/check_form.h"
#include "windows/kit/pointer.h"

namespace ostrel {

namespace {

// A custom data role on the severity column that holds the finding's index in report_.findings.
constexpr int kFindingRole = Qt::UserRole + 1;

// Replaces only the first occurrence of mark, and text without mark comes back unchanged. For
// example, "%1 errors, %2 warnings" with "%1" and "3" gives "3 errors, %2 warnings".
std::string replaceFirst(std::string text, std::string_view mark, std::string_view value) {
    const std::size_t at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), value);
    return text;
}

} // namespace

// The filter box and the "errors only" box both re-run applyFilter over the lines already in the
// list; they never check the module again.
ModuleCheck::ModuleCheck(CheckForm& form, EditorServices& services) : form_(form), services_(services) {
    connect(form_.cmdCheckAgain, &QPushButton::clicked, this, [this] { cmdCheckAgain_Click(); });
    connect(form_.txtFilter, &QLineEdit::textChanged, this, [this] { applyFilter(); });
    connect(form_.chkErrorsOnly, &QCheckBox::toggled, this, [this] { applyFilter(); });
    connect(form_.lstFindings, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* line, int) { lstFindings_DoubleClick(line); });
}

void ModuleCheck::cmdCheckAgain_Click() {
    const BusyPointer pointer;
    EditorSession& s = services_.session();
    // A module counts as loaded when any of the three counts is zero or more. If all three are
    // negative, an empty report is shown with the "noModule" summary.
    loaded_ = s.troops.gTroopCount >= 0 || s.items.gItemCount >= 0 || s.partyTemplates.gPTCount >= 0;
    report_ = loaded_ ? CheckModule(s, texts()) : CheckReport{};
    // This is set even without a module, so showLanguage can later redraw this empty report in
    // another language.
    checked_ = true;
    showReport();
}

void ModuleCheck::showLanguage() {
    // Before any check there are no findings to relabel.
    if (!checked_) return;
    const TextLookup lookup = texts();
    // Findings of one kind share one sentence, so CheckSentence runs once per distinct kind: 50
    // findings of two kinds cost two lookups.
    std::map<std::string, std::string, std::less<>> sentences; // one lookup per kind
    for (CheckFinding& f : report_.findings) {
        auto it = sentences.find(f.kind);
        if (it == sentences.end()) it = sentences.emplace(f.kind, CheckSentence(lookup, f.kind)).first;
        f.text = it->second;
    }
    showReport();
}

TextLookup ModuleCheck::texts() const {
    return [this](std::string_view section, std::string_view key, std::string_view dflt) {
        return services_.languageText(std::string(section), std::string(key), std::string(dflt));
    };
}

void ModuleCheck::showReport() {
    // The headers, the severity words and the summary all come from the "CheckForm_Messages"
    // section, with the English text as the default.
    const auto text = [this](const char* key, const char* dflt) {
        return Qs(services_.languageText("CheckForm_Messages", key, dflt));
    };
    form_.lstFindings->setHeaderLabels({text("colSeverity", "Severity"), text("colFile", "File"),
                                        text("colRecord", "Record"), text("colId", "ID"), text("colField", "Field"),
                                        text("colValue", "Value"), text("colText", "What is wrong")});
    const bool loaded = loaded_;

    const QString error = text("error", "error");
    const QString warning = text("warning", "warning");
    QList<QTreeWidgetItem*> lines;
    lines.reserve(static_cast<int>(report_.findings.size()));
    for (std::size_t i = 0; i < report_.findings.size(); ++i) {
        const CheckFinding& f = report_.findings[i];
        auto* line = new QTreeWidgetItem;
        line->setText(CheckForm::ColSeverity, f.severity == CheckSeverity::Error ? error : warning);
        line->setText(CheckForm::ColFile, Qs(f.file));
        // A number, so that the column sorts by value.
        if (f.record >= 0) line->setData(CheckForm::ColRecord, Qt::DisplayRole, f.record);
        // Module bytes are shown with control characters escaped, never raw.
        line->setText(CheckForm::ColId, Qs(foundation::QuoteForReport(f.id, 80)));
        line->setText(CheckForm::ColField, Qs(foundation::QuoteForReport(f.field, 80)));
        line->setText(CheckForm::ColValue, Qs(foundation::QuoteForReport(f.value, 80)));
        line->setText(CheckForm::ColText, Qs(f.text));
        // The sentence is often wider than its column.
        line->setToolTip(CheckForm::ColText, Qs(f.text));
        // The index is stored as data rather than taken from the row, so the link survives
        // sorting, which reorders lines but not their data.
        line->setData(CheckForm::ColSeverity, kFindingRole, static_cast<qulonglong>(i));
        lines << line;
    }
    // Updates are off while the list is emptied and refilled in one batch. clear deletes the old
    // items, so any earlier pointer to a line is gone.
    form_.lstFindings->setUpdatesEnabled(false);
    form_.lstFindings->clear();
    form_.lstFindings->addTopLevelItems(lines);
    form_.lstFindings->setUpdatesEnabled(true);
    // Every column before ColText fits its contents; the sentence column is left alone, and its
    // full text is in the tooltip.
    for (int c = 0; c < CheckForm::ColText; ++c) form_.lstFindings->resizeColumnToContents(c);

    // The two placeholders are filled one after the other, each at its first occurrence only. With
    // 3 errors and 5 warnings, the default reads "3 errors, 5 warnings".
    std::string summary =
        loaded ? replaceFirst(replaceFirst(services_.languageText("CheckForm_Messages", "summary", "%1 errors, %2 warnings"),
                                           "%1", std::to_string(report_.errors)),
                              "%2", std::to_string(report_.warnings))
               : services_.languageText("CheckForm_Messages", "noModule",
                                        "No module is loaded: load one with \"Load TXT\" first.");
    form_.labSummary->setText(Qs(summary));
    // The new lines all start visible, so the current filter is applied to them again.
    applyFilter();
}

void ModuleCheck::applyFilter() {
    const QString wanted = form_.txtFilter->text().trimmed();
    const bool errorsOnly = form_.chkErrorsOnly->isChecked();
    QTreeWidget* list = form_.lstFindings;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* line = list->topLevelItem(row);
        const CheckFinding* f = findingOf(line);
        // A line without a finding is always hidden, and with "errors only" checked every warning
        // is hidden too.
        bool shown = f && (!errorsOnly || f->severity == CheckSeverity::Error);
        // The trimmed text must appear, ignoring case, in the shown text of at least one column.
        if (shown && !wanted.isEmpty()) {
            shown = false;
            for (int c = 0; c < CheckForm::ColumnCount && !shown; ++c)
                shown = line->text(c).contains(wanted, Qt::CaseInsensitive);
        }
        line->setHidden(!shown);
    }
}

const CheckFinding* ModuleCheck::findingOf(const QTreeWidgetItem* line) const {
    // Returns nullptr for a null line, for a line without the role, or for an index past the end
    // of report_.findings.
    const QVariant index = line ? line->data(CheckForm::ColSeverity, kFindingRole) : QVariant();
    if (!index.isValid()) return nullptr;
    const qulonglong i = index.toULongLong();
    return i < report_.findings.size() ? &report_.findings[static_cast<std::size_t>(i)] : nullptr;
}

void ModuleCheck::lstFindings_DoubleClick(QTreeWidgetItem* line) {
    const CheckFinding* f = findingOf(line);
    // Only a finding that names a record (record >= 0) can be opened, and only once the editor has
    // set openRecord.
    if (!f || f->record < 0 || !openRecord) return;
    // A copy: the open may run "check again" through the editors' edits.
    const CheckFinding finding = *f;
    openRecord(finding);
}

} // namespace ostrel
