#include "core/cli/cli.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>

#include "core/foundation/report.h"
#include "core/foundation/seams.h"
#include "core/module_check/module_check.h"
#include "core/session/session.h"
#include "core/table_sheet/sheet_files.h"
#include "core/troops/troop_tree.h"

namespace ostrel {

namespace {

constexpr int kOk = 0;
constexpr int kTableFailed = 1;
constexpr int kUsage = 2;
constexpr int kNamesFailed = 3;
constexpr int kCellsRefused = 4;

const char* const kUsageText =
    "usage: ostrel-cli roundtrip MODULE_DIR OUT_DIR [--canonical] [--game-dir DIR] [--language CODE]\n"
    "       ostrel-cli info MODULE_DIR [--game-dir DIR] [--language CODE]\n"
    "       ostrel-cli tree MODULE_DIR [OUT.html] [--game-dir DIR] [--language CODE]\n"
    "       ostrel-cli check MODULE_DIR [--json] [--game-dir DIR] [--language CODE]\n"
    "       ostrel-cli export MODULE_DIR TABLE OUT.(csv|xlsx) [--game-dir DIR] [--language CODE]\n"
    "       ostrel-cli import MODULE_DIR TABLE IN.(csv|xlsx) [--dry-run] [--game-dir DIR] [--language CODE]\n"
    "       (TABLE: troops, items, party_templates or factions)\n";

// Module bytes as one line of output: no control byte of a file reaches the terminal.
std::string shown(std::string_view bytes, std::size_t maxChars = foundation::kReportMaxChars) {
    return foundation::QuoteForReport(bytes, maxChars);
}

// Prints every report at once, in the editor's form, and counts them.
class StreamReporter final : public foundation::Reporter {
  public:
    explicit StreamReporter(std::ostream& err) : err_(err) {}
    void report(const foundation::ErrorReport& r) override {
        err_ << shown(r.text(), foundation::kNoCut) << '\n';
        ++count;
    }
    int count = 0;

  private:
    std::ostream& err_;
};

// No one to answer questions: message boxes are printed, questions answered "Cancel".
class StreamDialogs final : public foundation::Dialogs {
  public:
    explicit StreamDialogs(std::ostream& err) : err_(err) {}
    void messageBox(const std::string& text, const std::string&) override {
        err_ << "message: " << shown(text) << '\n';
        ++count;
    }
    bool askOkCancel(const std::string& text, const std::string&) override {
        err_ << "question (answered Cancel): " << shown(text) << '\n';
        return false;
    }
    std::string openFile(const std::string&, const std::string&, const std::string&) override { return {}; }
    void endProgram() override { err_ << "the program would end here\n"; }
    int count = 0;

  private:
    std::ostream& err_;
};

// The red message label carries notices that are not reports (an empty CSV file). The bare
// "display names missing" notice is counted, not printed: the report of which files were
// looked for where says it in full (printed after the open).
class StreamLabels final : public PanelLabels {
  public:
    StreamLabels(std::ostream& err, const MessageCatalogue& messages) : err_(err), messages_(messages) {}
    void SetStatusText(const std::string&) override {}
    void SetDebugMessage(const std::string& text) override {
        if (text.empty()) return;
        ++count;
        if (messages_.gMessages.size() > 8 && text == messages_.gMessages[8]) return;
        err_ << "message: " << shown(text) << '\n';
    }
    void SetModLabel(const std::string&) override {}
    int count = 0;

  private:
    std::ostream& err_;
    const MessageCatalogue& messages_;
};

// The troop tree's closing notice is the command's result, not a problem: it goes to out.
class NoticeDialogs final : public foundation::Dialogs {
  public:
    explicit NoticeDialogs(std::ostream& out) : out_(out) {}
    void messageBox(const std::string& text, const std::string&) override { out_ << shown(text) << '\n'; }
    bool askOkCancel(const std::string&, const std::string&) override { return false; }
    std::string openFile(const std::string&, const std::string&, const std::string&) override { return {}; }
    void endProgram() override {}

  private:
    std::ostream& out_;
};

// The tree page uses the icons beside it: copy them from the template's folder to another
// output folder, keeping icons that are there already.
void copyTreeIcons(const std::string& templatePath, const std::string& outputPath) {
    const std::filesystem::path from = PathFromUtf8(templatePath).parent_path();
    const std::filesystem::path to = PathFromUtf8(outputPath).parent_path();
    std::error_code ec;
    if (std::filesystem::equivalent(from, to.empty() ? std::filesystem::path(".") : to, ec)) return;
    for (const char* icon : {"open.gif", "close.gif", "dian.gif"}) {
        // Anything at the name, a link too (even one leading nowhere), is kept and not written through.
        if (std::filesystem::exists(std::filesystem::symlink_status(to / icon, ec))) continue;
        std::filesystem::copy_file(from / icon, to / icon, std::filesystem::copy_options::skip_existing, ec);
    }
}

struct Options {
    std::string command;
    std::vector<std::string> positional;
    std::string gameDir;
    std::string language;
    bool canonical = false; // roundtrip: every record in the layout, not as it was read
    bool dryRun = false;    // import: say what would change, change nothing
};

bool parse(const std::vector<std::string>& args, Options& o, std::ostream& err) {
    if (args.empty()) return false;
    o.command = args[0];
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--game-dir" || a == "--language") {
            if (i + 1 >= args.size()) {
                err << "ostrel-cli: " << shown(a) << " needs a value\n";
                return false;
            }
            (a == "--game-dir" ? o.gameDir : o.language) = args[++i];
        } else if (a == "--canonical" && o.command == "roundtrip") {
            o.canonical = true;
        } else if (a == "--dry-run" && o.command == "import") {
            o.dryRun = true;
        } else if (a.rfind("--", 0) == 0) {
            err << "ostrel-cli: unknown option " << shown(a) << '\n';
            return false;
        } else {
            o.positional.push_back(a);
        }
    }
    if (o.command == "roundtrip") return o.positional.size() == 2;
    if (o.command == "info") return o.positional.size() == 1;
    if (o.command == "tree") return o.positional.size() == 1 || o.positional.size() == 2;
    if (o.command == "export" || o.command == "import") {
        if (o.positional.size() != 3) return false;
        if (!sheet::TableNamed(o.positional[1])) {
            err << "ostrel-cli: unknown table " << shown(o.positional[1]) << '\n';
            return false;
        }
        return true;
    }
    err << "ostrel-cli: unknown command " << shown(o.command) << '\n';
    return false;
}

// The texts of the numbered messages that loading may show, for a run without the editor's
// language files.
void fillMessages(MessageCatalogue& messages) {
    messages.gMessages.assign(38, std::string());
    messages.gMessages[4] = "Display-name CSV files are missing; names come from the TXT files.";
    messages.gMessages[8] = "File missing or empty:";
    messages.gMessages[37] = "Input past end of file";
}

const char* troopEditionText(TroopEdition e) {
    return e == TroopEdition::WithImage ? "newer edition (troop images)" : "classic edition";
}

const char* itemEditionText(ItemEdition e) {
    return e == ItemEdition::WithFactions ? "newer edition (item factions)" : "classic edition";
}

std::string headerText(const std::array<std::string, 3>& h) {
    return shown(h[0], 80) + " " + shown(h[1], 80) + " " + shown(h[2], 80);
}

std::string lineEndsText(const TableSource& source) {
    return ", line ends " + (source.kept() ? LineEndsText(source.lineEnds) : std::string("unknown"));
}

// What every command needs to open a module without windows: reports, questions and labels
// on the error stream, no progress, the system clock, and the session located at the module.
// No program file: the command line reads and writes no settings INI, and nothing is written
// into the module folder unless it is the output folder.
struct CliSession {
    CliSession(std::ostream& err, const std::string& moduleDir, const std::string& gameDir,
               const std::string& language)
        : reporter(err), dialogs(err), labels(err, messages), session(reporter, progress, clock, dialogs, labels) {
        fillMessages(messages);
        fillMessages(session.messages);
        LocateModule(session.workspace, moduleDir, gameDir, language, reporter);
    }
    StreamReporter reporter;
    StreamDialogs dialogs;
    MessageCatalogue messages;
    StreamLabels labels;
    foundation::NullProgress progress;
    foundation::SystemClock clock;
    EditorSession session;
};

// ostrel-cli check: every finding of the module check, one per line (or one JSON object with
// --json) on out; the open's own reports go to err. 0 no error, 1 errors or a table that could
// not be read completely, 2 usage.
int RunCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> rest;
    bool json = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--json")
            json = true;
        else
            rest.push_back(args[i]);
    }
    rest.insert(rest.begin(), "info"); // the other options and the folder as info takes them
    Options o;
    std::error_code ec;
    bool usable = parse(rest, o, err);
    if (usable && !std::filesystem::is_directory(PathFromUtf8(o.positional[0]), ec)) {
        err << "ostrel-cli: not a folder: " << shown(o.positional[0], foundation::kNoCut) << '\n';
        usable = false;
    }
    if (!usable) {
        err << "usage: ostrel-cli check MODULE_DIR [--json] [--game-dir DIR] [--language CODE]\n";
        return kUsage;
    }
    CliSession cli(err, o.positional[0], o.gameDir, o.language);
    EditorSession& session = cli.session;
    session.readOnly = true;
    const OpenResult opened = session.openData();
    if (session.programEnded()) return kTableFailed;
    const CheckReport report = CheckModule(session);
    if (json) {
        out << CheckReportJson(report);
    } else {
        for (const CheckFinding& f : report.findings) out << FindingLine(f) << '\n';
        out << CountLine(report) << '\n';
    }
    // A table that could not be read (a missing file too) was not checked: not a clean module.
    return report.errors > 0 || !opened.tablesComplete() ? kTableFailed : kOk;
}

// ostrel-cli export / import: one table as a sheet file, and a sheet file's cells into the
// table, saved through the session's one save. 0 done; 1 the table or the file could not be
// read or the table not written; 4 cells, columns or ids of the sheet were refused or unknown
// (the rest was imported).
int RunSheet(const Options& o, EditorSession& session, const OpenResult& opened, std::ostream& out,
             std::ostream& err) {
    const TableKind table = *sheet::TableNamed(o.positional[1]);
    const bool complete = table == TableKind::Troops ? opened.troopsComplete
                          : table == TableKind::Items ? opened.itemsComplete
                                                      : opened.partyTemplatesComplete;
    const auto s = sheet::MakeSheet(session, table);
    if (!complete || !s) {
        err << "ostrel-cli: the table " << o.positional[1] << " was not read completely\n";
        return kTableFailed;
    }
    const std::filesystem::path file = PathFromUtf8(o.positional[2]);
    if (o.command == "export") {
        const std::string error = sheet::ExportSheet(*s, file);
        if (!error.empty()) {
            err << "ostrel-cli: " << shown(error, foundation::kNoCut) << '\n';
            return kTableFailed;
        }
        out << s->rows() << " records written to " << shown(o.positional[2], foundation::kNoCut) << '\n';
        return kOk;
    }
    std::string error;
    const auto data = sheet::ReadSheetFile(file, &error);
    if (!data) {
        err << "ostrel-cli: " << shown(o.positional[2], foundation::kNoCut) << ": " << shown(error, foundation::kNoCut)
            << '\n';
        return kTableFailed;
    }
    const sheet::ImportPlan plan = sheet::PlanImport(*s, *data);
    if (!plan.error.empty()) {
        err << "ostrel-cli: " << shown(o.positional[2], foundation::kNoCut) << ": " << plan.error << '\n';
        return kTableFailed;
    }
    out << sheet::PlanText(plan);
    const bool refused = !plan.refusals.empty() || !plan.unknownColumns.empty() || !plan.unknownIds.empty();
    if (!o.dryRun && !plan.rows.empty()) {
        const std::size_t changed = sheet::ApplyImport(session, *s, plan, "Import " + PathToUtf8(file.filename()));
        const SaveResult saved = session.saveTables({table});
        if (!saved.saved(table)) return kTableFailed;
        out << changed << " records changed and saved\n";
    }
    return refused ? kCellsRefused : kOk;
}

} // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const std::string& programDir) {
    // Asked for help: the usage is the answer, not an error.
    if (std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "-h" || a == "--help"; })) {
        out << kUsageText;
        return kOk;
    }
    if (!args.empty() && args[0] == "check") return RunCheck(args, out, err);
    Options o;
    if (!parse(args, o, err)) {
        err << kUsageText;
        return kUsage;
    }
    const std::string& moduleDir = o.positional[0];
    std::error_code ec;
    if (!std::filesystem::is_directory(PathFromUtf8(moduleDir), ec)) {
        err << "ostrel-cli: not a folder: " << shown(moduleDir, foundation::kNoCut) << '\n';
        return kUsage;
    }

    CliSession cli(err, moduleDir, o.gameDir, o.language);
    EditorSession& session = cli.session;
    StreamReporter& reporter = cli.reporter;

    // Only a roundtrip into the module itself writes it; the other commands only read it, and
    // their open changes nothing there.
    session.readOnly = true;
    if (o.command == "import") session.readOnly = o.dryRun;
    if (o.command == "roundtrip") {
        std::error_code same;
        session.readOnly =
            !std::filesystem::equivalent(PathFromUtf8(moduleDir), PathFromUtf8(o.positional[1]), same);
    }
    const OpenResult opened = session.openData();
    if (session.programEnded()) return kTableFailed;
    // What the window shows in its debug window when display names are missing.
    if (!opened.displayNamesReport.empty())
        err << foundation::QuoteForReport(opened.displayNamesReport, foundation::kReportMaxChars,
                                          foundation::LineBreaks::Keep)
            << '\n';

    bool tablesOk = opened.tablesComplete();
    if (o.command == "export" || o.command == "import") return RunSheet(o, session, opened, out, err);
    if (o.command == "info") {
        out << "module: " << shown(session.workspace.ModPath, foundation::kNoCut) << '\n';
        out << "language: " << (session.workspace.Language.empty() ? "-" : shown(session.workspace.Language))
            << '\n';
        out << "troops.txt: " << headerText(session.troops.gTroopHeader) << ", "
            << troopEditionText(TroopEditionOf(session.troops.gTroopHeader)) << ", "
            << session.troops.gTroopCount << " troops, " << opened.troopsNamed << " with display names"
            << lineEndsText(session.troops.source) << '\n';
        out << "item_kinds1.txt: " << headerText(session.items.gItemHeader) << ", "
            << itemEditionText(ItemEditionOf(session.items.gItemHeader)) << ", " << session.items.gItemCount
            << " items, " << opened.itemsNamed << " with display names" << lineEndsText(session.items.source)
            << '\n';
        out << "party_templates.txt: " << headerText(session.partyTemplates.gPTHeader) << ", "
            << session.partyTemplates.gPTCount << " party templates, " << opened.partyTemplatesNamed
            << " with display names" << lineEndsText(session.partyTemplates.source) << '\n';
        if (opened.factions == FactionLoad::Missing)
            out << "factions.txt: none\n";
        else
            out << "factions.txt: " << headerText(session.factions.gFactionHeader) << ", "
                << session.factions.gFactionCount << " factions, " << opened.factionsNamed
                << " with display names" << lineEndsText(session.factions.source) << '\n';
    } else if (o.command == "tree") {
        const std::string templatePath = TroopTreeTemplatePath(programDir);
        const std::string outputPath =
            o.positional.size() > 1 ? o.positional[1] : TroopTreeOutputPath(programDir);
        tablesOk = opened.troopsComplete;
        const std::filesystem::path outFolder = PathFromUtf8(outputPath).parent_path();
        if (tablesOk && !outFolder.empty()) std::filesystem::create_directories(outFolder, ec);
        if (tablesOk) {
            NoticeDialogs notice(out);
            tablesOk = buildTroopTreeFile(session.troops, templatePath, outputPath, reporter, notice, cli.progress)
                           .written;
            if (tablesOk) copyTreeIcons(templatePath, outputPath);
        }
    } else {
        const std::string& outDir = o.positional[1];
        std::filesystem::create_directories(PathFromUtf8(outDir), ec);
        if (ec) {
            err << "ostrel-cli: cannot create " << shown(outDir, foundation::kNoCut) << ": " << ec.message() << '\n';
            return kTableFailed;
        }
        // The writers write into the module folder; the output folder stands in for it.
        session.workspace.ModPath = outDir;
        if (!outDir.empty() && outDir.back() != '/' && outDir.back() != '\\')
            session.workspace.ModPath += kPathSeparator;
        // Without the bytes read, the writers write every record in the layout.
        if (o.canonical) {
            session.troops.source.clear();
            session.items.source.clear();
            session.partyTemplates.source.clear();
            session.factions.source.clear();
        }
        const SaveResult saved = session.saveTables(
            {TableKind::Items, TableKind::Troops, TableKind::PartyTemplates, TableKind::Factions});
        tablesOk = tablesOk && saved.all();
    }
    if (!tablesOk) return kTableFailed;
    // The page is the tree command's result: written, what it warned of is said above.
    if (o.command == "tree") return kOk;
    if (reporter.count > 0 || cli.dialogs.count > 0 || cli.labels.count > 0) return kNamesFailed;
    return kOk;
}

} // namespace ostrel
