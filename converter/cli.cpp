/*
 * Converts compiled operation blocks into pseudo source from the command line. RunCli keeps a
 * strict order: parse the arguments into Options, load the operation catalogue into a
 * ConverterState, read the input from a file or the input stream, then convert either one block or
 * each script of a scripts file. Converted text goes to out with LF line ends, and problems go to
 * err. StreamReporter counts its reports, so a conversion counts as failed when it adds a report
 * even if it completes. Exit status 2 means the run never reached conversion.
 */
#include "converter/cli.h"

#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>

#include "compiled_code/catalogue.h"
#include "compiled_code/conversion.h"
#include "compiled_code/scripts_file.h"
#include "foundation/files.h"
#include "foundation/report.h"
#include "foundation/seams.h"

namespace pyrnik {

namespace {

// Printed after every argument error and for -h or --help.
constexpr std::string_view kUsage =
    "usage: pyrnik-cli block   [--catalogue FILE] [--len L] [INPUT|-]\n"
    "       pyrnik-cli scripts [--catalogue FILE] [--len L] scripts.txt\n"
    "Converts compiled operation blocks into pseudo source. The catalogue defaults to\n"
    "header_operations.py beside the program; L (digit length of arguments) to 4.\n";

// Reports go to stderr as they come, one line each.
class StreamReporter final : public foundation::Reporter {
public:
    // count only grows; callers save it before a conversion and compare it afterwards.
    explicit StreamReporter(std::ostream& err) : err_(err) {}
    void report(const foundation::ErrorReport& r) override {
        err_ << "pyrnik-cli: " << r.text() << '\n';
        ++count;
    }
    int count = 0;

private:
    std::ostream& err_;
};

// Without a window, a message box is a line on stderr and the end of the program a flag.
class StreamDialogs final : public foundation::Dialogs {
public:
    explicit StreamDialogs(std::ostream& err) : err_(err) {}
    void messageBox(const std::string& text, const std::string&) override { err_ << "pyrnik-cli: " << text << '\n'; }
    // With nobody to answer, every question is printed and answered Cancel, and a file choice
    // comes back empty.
    bool askOkCancel(const std::string& text, const std::string&) override {
        err_ << "pyrnik-cli: " << text << '\n';
        return false;
    }
    std::string openFile(const std::string&, const std::string&, const std::string&) override { return {}; }
    void endProgram() override { ended = true; }
    bool ended = false;

private:
    std::ostream& err_;
};

// Converted text uses CR LF; the command line prints LF.
void WriteLf(std::ostream& out, std::string_view text) {
    // Drops only the CR of each CR LF pair and writes everything else unchanged, a lone CR
    // included: "a\r\nb" is written as "a" and then "\nb".
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out.write(text.data() + from, static_cast<std::streamsize>(i - from));
            from = i + 1;
        }
    }
    out.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
}

struct Options {
    std::string command;
    std::string catalogue;
    int len = 4;
    std::vector<std::string> inputs;
};

// The first argument must be the command; options may appear anywhere after it. "-" counts as an
// input, meaning the input stream, while any other word starting with '-' that is not an option is
// rejected. At most one input is allowed, and scripts requires one. Every rejection prints to err
// and returns nullopt, which RunCli turns into status 2.
std::optional<Options> ParseArgs(const std::vector<std::string>& args, std::ostream& err) {
    Options o;
    if (args.empty()) {
        err << kUsage;
        return std::nullopt;
    }
    o.command = args[0];
    if (o.command != "block" && o.command != "scripts") {
        err << "pyrnik-cli: unknown command \"" << o.command << "\"\n" << kUsage;
        return std::nullopt;
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--catalogue" || a == "--len") {
            if (i + 1 >= args.size()) {
                err << "pyrnik-cli: " << a << " needs a value\n" << kUsage;
                return std::nullopt;
            }
            const std::string& v = args[++i];
            if (a == "--catalogue") {
                o.catalogue = v;
            } else {
                bool replaced = false;
                // DigitLength gives nullopt for a value it cannot take, and the option is then
                // refused.
                const std::optional<int> L = DigitLength(v, &replaced);
                if (!L) {
                    err << "pyrnik-cli: --len " << v << " does not fit 16 bits\n";
                    return std::nullopt;
                }
                o.len = *L;
            }
        } else if (a == "-h" || a == "--help") {
            err << kUsage;
            return std::nullopt;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            err << "pyrnik-cli: unknown option \"" << a << "\"\n" << kUsage;
            return std::nullopt;
        } else {
            o.inputs.push_back(a);
        }
    }
    const std::size_t maxInputs = 1;
    if (o.inputs.size() > maxInputs || (o.command == "scripts" && o.inputs.empty())) {
        err << kUsage;
        return std::nullopt;
    }
    return o;
}

// An empty name or "-" reads the whole stream until it ends; a file that cannot be read gives a
// message and nullopt.
std::optional<std::string> ReadInput(const std::string& name, std::istream& in, std::ostream& err) {
    if (name.empty() || name == "-") {
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::optional<std::string> bytes = foundation::ReadFileBytes(name);
    if (!bytes) err << "pyrnik-cli: cannot read \"" << name << "\"\n";
    return bytes;
}

void ReportUnknown(std::ostream& err, std::string_view where, const ConversionResult& r,
                   std::string_view input) {
    // The operation number is 1-based: with 3 operations converted, the failing one is reported as
    // "operation 4 of" the declared count.
    err << "pyrnik-cli: " << where << r.status << " (operation " << (r.converted + 1) << " of "
        << r.declared << ", at byte " << r.failedAt << ": \"";
    std::int32_t pos = static_cast<std::int32_t>(r.failedAt + 1);
    // Quotes the word that ScanWord reads at position failedAt + 1 of the input.
    err << ScanWord(input, pos).word << "\")\n";
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, const std::filesystem::path& programFolder) {
    const std::optional<Options> opt = ParseArgs(args, err);
    if (!opt) return 2;
    const Options& o = *opt;

    StreamReporter reporter(err);
    StreamDialogs dialogs(err);
    ConverterState state;
    // An empty --catalogue lets loadOperationCode look in programFolder, which is why the message
    // shows the default path in that case.
    const CatalogueLoad load = loadOperationCode(state, o.catalogue, programFolder, reporter, dialogs);
    if (!load.loaded) {
        err << "pyrnik-cli: no catalogue loaded from \""
            << (o.catalogue.empty() ? (programFolder / std::string(kCatalogueFileName)).string() : o.catalogue)
            << "\"\n";
        return 2;
    }

    // block with no input reads the input stream.
    const std::optional<std::string> input = ReadInput(o.inputs.empty() ? "-" : o.inputs[0], in, err);
    if (!input) return 2;

    if (o.command == "block") {
        const int before = reporter.count;
        const ConversionResult r = ConvertBlock(state, *input, o.len, reporter);
        // The output is written even when the conversion stops early, so whatever was converted
        // before the failure is still printed.
        WriteLf(out, r.output);
        if (r.unknownCode) {
            ReportUnknown(err, "", r, *input);
            return 1;
        }
        // Status 0 needs a completed conversion that added no report.
        return r.completed && reporter.count == before ? 0 : 1;
    }

    // Each script is converted on its own with the same state; a failure is counted and the loop
    // goes on to the next script. Each script is printed as its name, its converted text and an
    // empty line.
    const ScriptsFile file = ReadScriptsFile(*input, reporter);
    int failed = 0;
    for (std::size_t i = 0; i < file.scripts.size(); ++i) {
        const CompiledScript& s = file.scripts[i];
        const int reportsBefore = reporter.count;
        const ConversionResult r = ConvertBlock(state, s.block, o.len, reporter);
        out << s.name << '\n';
        WriteLf(out, r.output);
        out << '\n';
        const std::string where = "script " + std::to_string(i) + " \"" + s.name + "\" (line " +
                                  std::to_string(s.lineNumber) + "): ";
        if (r.unknownCode) {
            ReportUnknown(err, where, r, s.block);
            ++failed;
        } else if (!r.completed || reporter.count != reportsBefore) {
            err << "pyrnik-cli: " << where << "conversion failed (see the report above)\n";
            ++failed;
        }
    }
    out.flush();
    if (failed > 0) err << "pyrnik-cli: " << failed << " of " << file.scripts.size() << " scripts failed\n";
    // A scripts file that was not read completely gives status 1 even when every script converted.
    return failed == 0 && file.complete ? 0 : 1;
}

}  // namespace pyrnik
