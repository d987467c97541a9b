/*
 * Drives the pyrnik-cli command line. ParseArgs turns the argument list into Options, and RunCli
 * loads the operation catalogue into a ConverterState and hands it to one of four commands. block
 * and scripts convert operation blocks read from a file or stdin into pseudo source on stdout;
 * module decodes the known files of a module folder into OUT_DIR; build compiles those files back.
 * StreamReporter and StreamDialogs stand in for a window and send each report or message to
 * stderr, and callers compare the reporter's count before and after a step to learn whether that
 * step reported anything. Exit codes are 0 for success, 1 for a failed conversion or write, and 2
 * for bad arguments, input, catalogue or folders.
 */
#include "core/converter/cli.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include "core/compiled_code/catalogue.h"
#include "core/compiled_code/conversion.h"
#include "core/compiled_code/kind_inference.h"
#include "core/compiled_code/module_build.h"
#include "core/compiled_code/module_decode.h"
#include "core/compiled_code/module_names.h"
#include "core/compiled_code/scripts_file.h"
#include "core/foundation/files.h"
#include "core/foundation/report.h"
#include "core/foundation/seams.h"

namespace pyrnik {

namespace {

// Printed to stdout with exit 0 when -h or --help is given, and to stderr after most argument
// errors.
constexpr std::string_view kUsage =
    "usage: pyrnik-cli block   [--catalogue FILE] [--len L] [--names MODULE_DIR] [INPUT|-]\n"
    "       pyrnik-cli scripts [--catalogue FILE] [--len L] [--names MODULE_DIR] scripts.txt\n"
    "       pyrnik-cli module  [--catalogue FILE] [--len L] [--why] [--exact] MODULE_DIR OUT_DIR\n"
    "       pyrnik-cli build   [--catalogue FILE] [--len L] SOURCE_DIR MODULE_DIR OUT_DIR\n"
    "       pyrnik-cli build   [--catalogue FILE] [--len L] SOURCE_DIR --into MODULE_DIR\n"
    "Converts compiled operation blocks into pseudo source. The catalogue defaults to\n"
    "header_operations.py beside the program; L (digit length of arguments) to 4.\n"
    "--names writes references with the ids of the module's objects; module decodes every\n"
    "file of MODULE_DIR that holds operation blocks into OUT_DIR, with its names; plain\n"
    "numbers are named where an operation, a local or a script parameter fixes their kind,\n"
    "and --why ends each line with such names with a comment saying where the kind came from.\n"
    "--exact writes a plain number named by its kind unquoted (trp_player) beside a reference\n"
    "(\"trp_player\"), an id that names several objects as its number, and long tagged numbers\n"
    "in full, so every word reads back alone; without it, build takes such a word's form from\n"
    "the module's file.\n"
    "build compiles the files module wrote (edited or not) back over MODULE_DIR's own files:\n"
    "into OUT_DIR, or with --into into MODULE_DIR itself (only the files that changed, after a\n"
    "dated backup). Any error in the source writes nothing.\n";

// Bytes from a module (or a name given on the command line) as one line of output: no
// control byte reaches the terminal raw, and a huge line is cut with its length given.
std::string Shown(std::string_view bytes, std::size_t maxChars = foundation::kReportMaxChars) {
    // maxChars defaults to the report limit. Callers pass kNoCut for whole reports, and 80 or 200
    // for a name set inside a longer line.
    return foundation::QuoteForReport(bytes, maxChars);
}

// Reports go to stderr as they come, one line each.
class StreamReporter final : public foundation::Reporter {
public:
    explicit StreamReporter(std::ostream& err) : err_(err) {}
    // Each report adds one to count, so a caller that saved count before a step knows the step
    // reported something if count has moved.
    void report(const foundation::ErrorReport& r) override {
        err_ << "pyrnik-cli: " << Shown(r.text(), foundation::kNoCut) << '\n';
        ++count;
    }
    // Public and never reset, so every snapshot taken by a caller stays comparable for the whole
    // run.
    int count = 0;

private:
    std::ostream& err_;
};

// Without a window, a message box is a line on stderr and the end of the program a flag.
class StreamDialogs final : public foundation::Dialogs {
public:
    explicit StreamDialogs(std::ostream& err) : err_(err) {}
    // The title is dropped; only the text reaches stderr.
    void messageBox(const std::string& text, const std::string&) override {
        err_ << "pyrnik-cli: " << Shown(text) << '\n';
    }
    // Always answers false, the Cancel choice, because nobody at the terminal is asked.
    bool askOkCancel(const std::string& text, const std::string&) override {
        err_ << "pyrnik-cli: " << Shown(text) << '\n';
        return false;
    }
    // Returns an empty name, so no file is ever chosen.
    std::string openFile(const std::string&, const std::string&, const std::string&) override { return {}; }
    // Records the request in ended and does not exit the process.
    void endProgram() override { ended = true; }
    bool ended = false;

private:
    std::ostream& err_;
};

// Converted text uses CR LF; the command line prints LF. Names and strings from the module
// in it reach the terminal with their control bytes quoted; the lines stay.
void WriteLf(std::ostream& out, std::string_view text) {
    // Each CR that is directly followed by LF is left out, and a lone CR stays. For example,
    // "a\r\nb" appends "a", moves from to the LF at index 2, then appends "\nb", which gives
    // "a\nb".
    std::string lf;
    lf.reserve(text.size());
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            lf.append(text.substr(from, i - from));
            from = i + 1;
        }
    }
    lf.append(text.substr(from));
    out << foundation::QuoteForReport(lf, foundation::kNoCut, foundation::LineBreaks::Keep);
}

// One parsed command line. inputs holds the positional arguments in the order given.
struct Options {
    std::string command;
    std::string catalogue;
    std::string names;  // module folder whose ids name the references; empty: numbers
    // The digit length of arguments, 4 unless --len replaces it, the same default the usage
    // states.
    int len = 4;
    bool why = false;  // module: explain each name inferred through locals and parameters
    bool into = false;  // build: write into the module folder itself
    bool exact = false;  // module: forms that tell plain numbers from references
    std::vector<std::string> inputs;
};

// The first argument is the command, and options may be mixed with inputs in any order. An option
// outside its command falls through to the unknown-option branch: --why or --exact outside module,
// --into outside build, and --names under module. Every failure writes to err and returns nullopt,
// which RunCli turns into exit 2.
std::optional<Options> ParseArgs(const std::vector<std::string>& args, std::ostream& err) {
    Options o;
    if (args.empty()) {
        err << kUsage;
        return std::nullopt;
    }
    o.command = args[0];
    if (o.command != "block" && o.command != "scripts" && o.command != "module" && o.command != "build") {
        err << "pyrnik-cli: unknown command \"" << Shown(o.command) << "\"\n" << kUsage;
        return std::nullopt;
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // These three options take the next argument as their value. A missing value is an error
        // and does not swallow anything.
        if (a == "--catalogue" || a == "--len" || (a == "--names" && o.command != "module")) {
            if (i + 1 >= args.size()) {
                err << "pyrnik-cli: " << Shown(a) << " needs a value\n" << kUsage;
                return std::nullopt;
            }
            const std::string& v = args[++i];
            if (a == "--catalogue") {
                o.catalogue = v;
            } else if (a == "--names") {
                o.names = v;
            } else {
                bool replaced = false;
                // A value that DigitLength rejects stops parsing; o.len keeps its value only when
                // one is accepted.
                const std::optional<int> L = DigitLength(v, &replaced);
                if (!L) {
                    err << "pyrnik-cli: --len " << Shown(v) << " does not fit 16 bits\n";
                    return std::nullopt;
                }
                o.len = *L;
            }
        } else if (a == "--why" && o.command == "module") {
            o.why = true;
        } else if (a == "--exact" && o.command == "module") {
            o.exact = true;
        } else if (a == "--into" && o.command == "build") {
            o.into = true;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            err << "pyrnik-cli: unknown option \"" << Shown(a) << "\"\n" << kUsage;
            return std::nullopt;
        } else {
            o.inputs.push_back(a);
        }
    }
    // block takes zero or one input, where none means stdin, and scripts takes exactly one. module
    // takes exactly two, and build takes three, or two with --into. For example, "build src mod
    // --into" gives inputs {src, mod} with into set, so 2 are needed.
    const std::size_t maxInputs = o.command == "module" ? 2 : o.command == "build" ? 3 : 1;
    if (o.inputs.size() > maxInputs || (o.command == "scripts" && o.inputs.empty()) ||
        (o.command == "module" && o.inputs.size() != 2) ||
        (o.command == "build" && o.inputs.size() != (o.into ? 2u : 3u))) {
        err << kUsage;
        return std::nullopt;
    }
    return o;
}

// An empty name or "-" reads the whole stream. Otherwise the file is read, and a failure is
// reported and returned as nullopt, which RunCli turns into exit 2.
std::optional<std::string> ReadInput(const std::string& name, std::istream& in, std::ostream& err) {
    if (name.empty() || name == "-") {
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::optional<std::string> bytes = foundation::ReadFileBytes(name);
    if (!bytes) err << "pyrnik-cli: cannot read \"" << Shown(name) << "\"\n";
    return bytes;
}

// converted counts the operations done, so converted + 1 is the failing one counted from 1. The
// word at failedAt is quoted and cut to 80 characters.
void ReportUnknown(std::ostream& err, std::string_view where, const ConversionResult& r,
                   std::string_view input) {
    err << "pyrnik-cli: " << where << Shown(r.status) << " (operation " << (r.converted + 1) << " of "
        << r.declared << ", at byte " << r.failedAt << ": \"";
    std::int32_t pos = static_cast<std::int32_t>(r.failedAt + 1);
    err << Shown(ScanWord(input, pos).word, 80) << "\")\n";
}

// The error_code overload means a missing or unreadable path yields false instead of throwing.
bool IsFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(foundation::PathFromUtf8(path), ec);
}

// pyrnik-cli module: every file with operation blocks, decoded with the module's names.
int RunModule(const Options& o, ConverterState& state, StreamReporter& reporter, std::ostream& err) {
    // Order matters. The folders are checked, the names are loaded, and every decodable file is
    // read once so its locals and parameters can be analysed. Only after kinds.solve() is each
    // file decoded from those same bytes and written. A file that fails is counted and the run
    // goes on; the exit code is 1 if any file failed.
    const std::filesystem::path moduleDir = foundation::PathFromUtf8(o.inputs[0]);
    const std::filesystem::path outDir = foundation::PathFromUtf8(o.inputs[1]);
    if (!IsFolder(o.inputs[0])) {
        err << "pyrnik-cli: \"" << Shown(o.inputs[0]) << "\" is not a folder\n";
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (!IsFolder(o.inputs[1])) {
        err << "pyrnik-cli: cannot create the folder \"" << Shown(o.inputs[1]) << "\"\n";
        return 2;
    }
    // A save of the editor cut short is only reported: this command changes nothing there.
    foundation::ReportInterruptedSave(moduleDir, reporter, "pyrnik-cli", "module");
    // The reports raised while loading names alone are counted for the summary line.
    const int reportsBefore = reporter.count;
    ModuleNames names = LoadModuleNames(moduleDir, reporter);
    const int nameReports = reporter.count - reportsBefore;
    // --exact: every form written reads back to its word alone (pyrnik-cli build).
    if (o.exact) names.indexIds();
    // Decoding reads this flag, so --exact reaches every file decoded below.
    state.sourceForms = o.exact;

    // The files of the module folder, sorted so the listing is the same on every system.
    std::vector<std::string> present;
    // With ec, an error ends the listing instead of throwing, which leaves present shorter.
    for (const auto& entry : std::filesystem::directory_iterator(moduleDir, ec)) {
        std::error_code fec;
        if (entry.is_regular_file(fec)) present.push_back(foundation::PathToUtf8(entry.path().filename()));
    }
    std::sort(present.begin(), present.end());
    // binary_search depends on present being sorted just above.
    auto has = [&](std::string_view f) { return std::binary_search(present.begin(), present.end(), std::string(f)); };

    std::vector<const DecodableFile*> todo;
    for (const DecodableFile& f : DecodableFiles())
        if (has(f.file)) todo.push_back(&f);

    // What locals and script parameters carry, from every file, before any file is written.
    std::vector<std::optional<std::string>> contents;
    contents.reserve(todo.size());
    ModuleKinds kinds(state.catalogue);
    for (const DecodableFile* f : todo) {
        contents.push_back(foundation::ReadFileBytes(moduleDir / std::filesystem::path(f->file)));
        if (contents.back()) AnalyseModuleFile(kinds, f->file, *contents.back());
    }
    // Solved only after every file has been analysed, so what one file shows about a script
    // parameter is known when any file is decoded.
    kinds.solve();

    NameCounts counts;
    std::int64_t blocks = 0;
    std::int64_t failedBlocks = 0;
    std::vector<std::string> unknownCodes;  // every code without a name, once, in the order met
    std::set<std::string> unknownSeen;
    int failedFiles = 0;
    for (std::size_t i = 0; i < todo.size(); ++i) {
        const DecodableFile& f = *todo[i];
        err << "pyrnik-cli: [" << (i + 1) << "/" << todo.size() << "] " << f.file << '\n';
        // Flushed so the progress line appears before a long decode starts.
        err.flush();
        const std::optional<std::string>& bytes = contents[i];
        if (!bytes) {
            err << "pyrnik-cli: cannot read \"" << f.file << "\"\n";
            ++failedFiles;
            continue;
        }
        const int before = reporter.count;
        const DecodedFile d = DecodeModuleFile(state, f.file, *bytes, &names, o.len, reporter, &kinds, o.why);
        for (const std::string& p : d.problems) err << "pyrnik-cli: " << f.file << ": " << Shown(p) << '\n';
        const std::filesystem::path target = outDir / std::filesystem::path(f.output);
        // Only into OUT_DIR: a link at the name (or one leading out of OUT_DIR) is refused.
        std::string why;
        if (!foundation::WriteOutputFile(target, d.text, outDir, &why)) {
            err << "pyrnik-cli: cannot write \"" << Shown(foundation::PathToUtf8(target)) << "\": " << Shown(why) << '\n';
            ++failedFiles;
        }
        // Any sign of trouble marks the file: an incomplete decode, a failed block, unknown codes,
        // or a report during its decode. A file may be counted twice with a write failure; only
        // zero versus nonzero matters.
        if (!d.complete || d.failedBlocks > 0 || !d.unknownCodes.empty() || reporter.count != before) ++failedFiles;
        counts.add(d.counts);
        // unknownSeen keeps each code once, and unknownCodes keeps the order in which they were
        // first met.
        for (const std::string& c : d.unknownCodes)
            if (unknownSeen.insert(c).second) unknownCodes.push_back(c);
        blocks += d.blocks;
        failedBlocks += d.failedBlocks;
        err << "pyrnik-cli: " << f.file << " -> " << f.output << ": " << d.records << " of " << d.declared
            << " records, " << d.blocks << " blocks" << (d.failedBlocks ? ", " + std::to_string(d.failedBlocks) + " failed" : std::string())
            << '\n';
    }

    std::string names_only;
    std::string unknown;
    // Files that are not decoded are sorted into two groups: name files, which were read only for
    // names, and files that are not known at all.
    for (const std::string& f : present) {
        if (FindDecodableFile(f)) continue;
        const bool namesFile = std::any_of(NameFiles().begin(), NameFiles().end(),
                                           [&](const NameFile& n) { return n.file == f; });
        std::string& list = namesFile ? names_only : unknown;
        if (!list.empty()) list += ", ";
        list += Shown(f, 200);
    }
    if (!names_only.empty()) err << "pyrnik-cli: read for names only: " << names_only << '\n';
    if (!unknown.empty()) err << "pyrnik-cli: not decoded (not known): " << unknown << '\n';

    std::uint64_t named = 0;
    std::uint64_t unnamed = 0;
    // Totals are added over every tag. A tag line is printed only when its count is nonzero.
    for (unsigned t = 0; t < kTagCount; ++t) {
        named += counts.named[t];
        unnamed += counts.unnamed[t];
        if (counts.named[t] > 0) err << "pyrnik-cli: " << TagName(t) << ": " << counts.named[t] << " references named\n";
        if (counts.unnamed[t] == 0) continue;
        // have == 0 means the module gave no names for this tag. Otherwise the unnamed numbers lie
        // beyond the names it gave.
        const std::size_t have = names.count(t);
        err << "pyrnik-cli: " << TagName(t) << ": " << counts.unnamed[t] << " references without a name ("
            << (have == 0 ? std::string("no names for this tag")
                      : "number past the " + std::to_string(have) + " names" +
                            (o.exact ? std::string(", or an id that names several objects") : std::string()))
            << ")\n";
    }
    err << "pyrnik-cli: " << todo.size() << " files, " << blocks << " blocks (" << failedBlocks << " failed), "
        << named << " tagged references named, " << unnamed << " kept their number, " << counts.namedPlain
        << " plain numbers named by their kind (" << counts.namedInferred
        << " of them through locals and script parameters)";
    if (nameReports > 0) err << ", " << nameReports << " name files missing or damaged";
    err << '\n';
    if (!unknownCodes.empty()) {
        // The whole list once; a module of thousands of such codes shows the first ones.
        constexpr std::size_t kShown = 50;
        err << "pyrnik-cli: " << unknownCodes.size() << " operation codes have no name in the catalogue and stay numbers:";
        for (std::size_t i = 0; i < unknownCodes.size() && i < kShown; ++i) err << (i ? ", " : " ") << Shown(unknownCodes[i]);
        if (unknownCodes.size() > kShown) err << " and " << (unknownCodes.size() - kShown) << " more";
        err << '\n';
    }
    return failedFiles == 0 ? 0 : 1;
}

// pyrnik-cli build: the readable files of SOURCE_DIR back into compiled files over the
// module's own. Every file is built and checked before any is written.
int RunBuild(const Options& o, const ConverterState& state, const std::filesystem::path& programFolder,
             StreamReporter& reporter, std::ostream& err) {
    // Both folders are checked before anything is read. Names are indexed by id so the words that
    // module wrote can be looked up again. Every source file is built and checked against the
    // module's own file first; any error stops the command before a single byte is written.
    const std::string& sourceArg = o.inputs[0];
    const std::string& moduleArg = o.inputs[1];
    for (const std::string* dir : {&sourceArg, &moduleArg}) {
        if (!IsFolder(*dir)) {
            err << "pyrnik-cli: \"" << Shown(*dir) << "\" is not a folder\n";
            return 2;
        }
    }
    const std::filesystem::path sourceDir = foundation::PathFromUtf8(sourceArg);
    const std::filesystem::path moduleDir = foundation::PathFromUtf8(moduleArg);
    ModuleNames names = LoadModuleNames(moduleDir, reporter);
    names.indexIds();
    SourceBuilder builder(state.catalogue, names);
    builder.setDigitLength(o.len);
    // The catalogue path is the one given, or the default file beside the program. If it cannot be
    // read, no assigning operations are set and no error is raised.
    const std::filesystem::path header =
        o.catalogue.empty() ? programFolder / std::string(kCatalogueFileName) : foundation::PathFromUtf8(o.catalogue);
    if (const std::optional<std::string> h = foundation::ReadFileBytes(header)) builder.setAssigningOperations(ReadAssigningOperations(*h));

    // Passed as a function that, when called, reads every decodable file of the module and learns
    // the argument limits from them.
    builder.setArgumentLimits([&] {
        SourceBuilder::ArgumentLimits limits;
        for (const DecodableFile& f : DecodableFiles())
            if (const std::optional<std::string> b = foundation::ReadFileBytes(moduleDir / std::filesystem::path(f.file)))
                LearnArgumentLimits(limits, f.file, *b);
        return limits;
    });

    struct Built {
        const DecodableFile* file;
        BuiltFile result;
    };
    std::vector<Built> built;
    std::size_t errors = 0;
    // Only the known files whose written form is present in SOURCE_DIR are built; the others are
    // skipped without a message.
    for (const DecodableFile& f : DecodableFiles()) {
        const std::filesystem::path source = sourceDir / std::filesystem::path(f.output);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(source, ec)) continue;
        const std::optional<std::string> text = foundation::ReadFileBytes(source);
        const std::optional<std::string> original = foundation::ReadFileBytes(moduleDir / std::filesystem::path(f.file));
        // The message names the file that failed: if the source text was read, the module's
        // original was the one that could not be.
        if (!text || !original) {
            err << "pyrnik-cli: cannot read \"" << Shown(text ? (moduleDir / std::filesystem::path(f.file)).string() : source.string())
                << "\"\n";
            ++errors;
            continue;
        }
        BuiltFile b = builder.buildFile(f.file, *text, *original);
        for (const BuildError& e : b.errors) err << "pyrnik-cli: " << Shown(e.text(), foundation::kNoCut) << '\n';
        errors += b.errors.size();
        err << "pyrnik-cli: " << f.output << " -> " << f.file << ": " << b.blocks << " blocks, " << b.changedBlocks
            << " changed" << (b.errors.empty() ? std::string() : ", " + std::to_string(b.errors.size()) + " errors") << '\n';
        built.push_back(Built{&f, std::move(b)});
    }
    // Nothing built and no errors means SOURCE_DIR held none of the expected files, which is a
    // usage error with exit 2.
    if (built.empty() && errors == 0) {
        err << "pyrnik-cli: \"" << Shown(sourceArg) << "\" holds no file that pyrnik-cli module writes\n";
        return 2;
    }
    // Any build error stops here with exit 1, so a partly good source never reaches disk.
    if (errors > 0) {
        err << "pyrnik-cli: " << errors << " errors; nothing written\n";
        return 1;
    }
    // With --into, only the files whose bytes changed are replaced, and BackupAndReplaceAll takes
    // a backup first. If nothing changed, nothing is touched and the exit code is 0.
    if (o.into) {
        std::vector<foundation::FileReplacement> files;
        for (const Built& b : built)
            if (b.result.changed)
                files.push_back(foundation::FileReplacement{moduleDir / std::filesystem::path(b.file->file), b.result.bytes,
                                                            "RunBuild"});
        if (files.empty()) {
            err << "pyrnik-cli: no file changed; nothing written\n";
            return 0;
        }
        const foundation::SystemClock clock;
        if (!foundation::BackupAndReplaceAll(files, moduleDir, clock, reporter, "pyrnik-cli")) return 1;
        for (const foundation::FileReplacement& f : files)
            err << "pyrnik-cli: wrote " << Shown(f.path.filename().string()) << '\n';
        return 0;
    }
    const std::filesystem::path outDir = foundation::PathFromUtf8(o.inputs[2]);
    std::error_code ec;
    // If OUT_DIR does not exist yet, equivalent sets ec and returns false, so a new folder passes
    // this check.
    if (std::filesystem::equivalent(outDir, moduleDir, ec)) {
        // A plain write would replace the module's files without a backup.
        err << "pyrnik-cli: OUT_DIR is the module folder; write into it with --into (backup first)\n";
        return 2;
    }
    std::filesystem::create_directories(outDir, ec);
    if (!IsFolder(o.inputs[2])) {
        err << "pyrnik-cli: cannot create the folder \"" << Shown(o.inputs[2]) << "\"\n";
        return 2;
    }
    // Unlike --into, every built file is written here, changed or not.
    int failed = 0;
    for (const Built& b : built) {
        const std::filesystem::path target = outDir / std::filesystem::path(b.file->file);
        // A link in OUT_DIR is not written through to a file elsewhere.
        if (const std::string why = foundation::LinkLeavesFolder(target, outDir, "OUT_DIR"); !why.empty()) {
            err << "pyrnik-cli: " << Shown(why, foundation::kNoCut) << '\n';
            ++failed;
            continue;
        }
        // Binary mode keeps the built bytes as they are. Checking the stream after close catches
        // both a failed open and a failed write.
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << b.result.bytes;
        out.close();
        if (!out) {
            err << "pyrnik-cli: cannot write \"" << Shown(target.string()) << "\"\n";
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}

}  // namespace

// Help anywhere in the arguments wins, even after a command or a bad option, and nothing else
// runs.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, const std::filesystem::path& programFolder) {
    // Asked for help: the usage is the answer, not an error.
    if (std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "-h" || a == "--help"; })) {
        out << kUsage;
        return 0;
    }
    const std::optional<Options> opt = ParseArgs(args, err);
    if (!opt) return 2;
    const Options& o = *opt;

    StreamReporter reporter(err);
    StreamDialogs dialogs(err);
    ConverterState state;
    // The catalogue is required by every command. Without it the run stops with exit 2 and names
    // the path it tried.
    const CatalogueLoad load = loadOperationCode(state, o.catalogue, programFolder, reporter, dialogs);
    if (!load.loaded) {
        err << "pyrnik-cli: no catalogue loaded from \""
            << Shown(o.catalogue.empty() ? foundation::PathToUtf8(programFolder / std::string(kCatalogueFileName)) : o.catalogue)
            << "\"\n";
        return 2;
    }

    if (o.command == "module") return RunModule(o, state, reporter, err);
    if (o.command == "build") return RunBuild(o, state, programFolder, reporter, err);

    // For block and scripts, names are optional; without --names, references stay numbers.
    std::optional<ModuleNames> names;
    if (!o.names.empty()) {
        if (!IsFolder(o.names)) {
            err << "pyrnik-cli: \"" << Shown(o.names) << "\" is not a folder\n";
            return 2;
        }
        // A name file that is missing or damaged is reported and leaves its references as
        // numbers; it does not fail the conversion.
        StreamReporter nameReports(err);
        names = LoadModuleNames(foundation::PathFromUtf8(o.names), nameReports);
    }
    const ModuleNames* named = names ? &*names : nullptr;

    // block with no input reads stdin.
    const std::optional<std::string> input = ReadInput(o.inputs.empty() ? "-" : o.inputs[0], in, err);
    if (!input) return 2;

    if (o.command == "block") {
        const int before = reporter.count;
        const ConversionResult r = ConvertBlock(state, *input, o.len, named, reporter);
        WriteLf(out, r.output);
        // The converted text is still written when nesting passed the indentation limit; only a
        // note is added.
        if (r.deepLines > 0)
            err << "pyrnik-cli: operations nested " << r.deepest << " levels deep; lines below level "
                << kMaxIndentLevels << " keep its indentation and say how deep they are\n";
        if (r.unknownCode) {
            ReportUnknown(err, "", r, *input);
            return 1;
        }
        if (!r.malformed.empty()) {
            err << "pyrnik-cli: malformed block: " << Shown(r.malformed) << " (at byte " << r.malformedAt << ")\n";
            return 1;
        }
        // Success needs a completed conversion and no new report during it.
        return r.completed && reporter.count == before ? 0 : 1;
    }

    // Each script is converted on its own and printed as its name, its text and a blank line. A
    // failing script is reported with its 0-based index and line, and the loop goes on. The exit
    // code is 1 if any script failed or the file did not read completely.
    const ScriptsFile file = ReadScriptsFile(*input, reporter);
    int failed = 0;
    for (std::size_t i = 0; i < file.scripts.size(); ++i) {
        const CompiledScript& s = file.scripts[i];
        const int reportsBefore = reporter.count;
        const ConversionResult r = ConvertBlock(state, s.block, o.len, named, reporter);
        out << Shown(s.name) << '\n';
        WriteLf(out, r.output);
        out << '\n';
        const std::string where = "script " + std::to_string(i) + " \"" + Shown(s.name, 80) + "\" (line " +
                                  std::to_string(s.lineNumber) + "): ";
        if (r.unknownCode) {
            ReportUnknown(err, where, r, s.block);
            ++failed;
        } else if (!r.malformed.empty()) {
            err << "pyrnik-cli: " << where << "malformed block: " << Shown(r.malformed) << '\n';
            ++failed;
        } else if (!r.completed || reporter.count != reportsBefore) {
            err << "pyrnik-cli: " << where << "conversion failed (see the report above)\n";
            ++failed;
        }
    }
    out.flush();
    if (failed > 0) err << "pyrnik-cli: " << failed << " of " << file.scripts.size() << " scripts failed\n";
    return failed == 0 && file.complete ? 0 : 1;
}

}  // namespace pyrnik
