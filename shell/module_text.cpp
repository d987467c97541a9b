/*
 * Opens and checks the module's text and CSV files for the table loaders and writers.
 * OpenModuleTxt sorts a TXT file into missing, empty or opened. When it is opened, the file is
 * left in the session's token stream for the loader to read. ReadDisplayNameCsv and SplitCsvLines
 * give a CSV file's text and lines. CheckTableWritable decides before a save whether a table may
 * be written, and reports the first reason it may not.
 */
#include "shell/module_text.h"

#include "foundation/encoding.h"
#include "foundation/files.h"

namespace ostrel {

namespace {

// Reports FileNotFound with the path. When FolderInPlaceOfFile gives a non-empty result, it is
// appended after a colon.
void reportMissing(ModuleEnv& env, std::string_view procedure, const std::string& path) {
    const std::string folder = foundation::FolderInPlaceOfFile(PathFromUtf8(path));
    logErr(env.reporter, "Functions", procedure, foundation::err::FileNotFound,
           std::string(foundation::ErrorDescription(foundation::err::FileNotFound)) + " (" + path + ")" +
               (folder.empty() ? folder : ": " + folder));
}

} // namespace

TxtOpen OpenModuleTxt(ModuleEnv& env, std::string_view fileName, std::string_view procedure,
                      bool showPathWhenEmpty, std::string& path) {
    path = ModulesFile(env, fileName);
    const auto length = foundation::RegularFileSize(PathFromUtf8(path));
    if (!length) {
        reportMissing(env, procedure, path);
        return TxtOpen::Missing;
    }
    // An empty TXT file is treated as fatal. Message 8 names the file, by full path only when
    // showPathWhenEmpty is set, and endProgram is called before Empty is returned.
    if (*length == 0) {
        env.dialogs.messageBox(env.messages.showLanMsg(8, env.reporter) + " Miss " +
                                   (showPathWhenEmpty ? path : std::string(fileName)),
                               kMessageTitle);
        env.dialogs.endProgram();
        return TxtOpen::Empty;
    }
    // A file that exists but that the token stream cannot open is also returned as Missing. path
    // is set in every case for the caller.
    if (!env.tokens.open(PathFromUtf8(path), "Functions", procedure)) return TxtOpen::Missing;
    return TxtOpen::Opened;
}

std::optional<std::string> ReadDisplayNameCsv(ModuleEnv& env, std::string_view fileName,
                                              std::string_view procedure) {
    if (env.gCsvMissing) return std::nullopt;
    const std::string path = ModulesFile(env, fileName);
    const auto length = foundation::RegularFileSize(PathFromUtf8(path));
    if (!length) {
        reportMissing(env, procedure, path);
        return std::nullopt;
    }
    // Unlike an empty TXT file, an empty CSV file does not end the program; only the debug label
    // notes it.
    if (*length == 0) {
        env.labels.SetDebugMessage(env.messages.showLanMsg(8, env.reporter) + " ( " + path + " )");
        return std::nullopt;
    }
    int kind = 1; // UTF-8; its byte-order mark is skipped
    auto text = foundation::ReadTextFile(PathFromUtf8(path), kind);
    if (!text || text->empty()) {
        env.dialogs.messageBox("vbNullString", kMessageTitle);
        return std::nullopt;
    }
    return text;
}

std::vector<std::string_view> SplitCsvLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t lf = text.find('\n', start);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::string_view line = text.substr(start, end - start);
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return lines;
}

bool CheckTableWritable(const TableToWrite& t, foundation::Reporter& reporter, std::string_view fileName) {
    const std::string file(fileName);
    // The checks stop at the first failure, in this order: a negative count, an incomplete read,
    // fewer held records than the count, then each header word.
    if (t.count < 0) {
        logErr(reporter, "Functions", t.procedure, "0",
               file + " not saved: no " + std::string(t.records) + " are loaded.");
        return false;
    }
    if (t.incomplete) {
        logErr(reporter, "Functions", t.procedure, "0",
               file + " not saved: the " + std::string(t.table) +
                   " table was not read completely, and writing it would shorten or break the file.");
        return false;
    }
    // count is not negative here, so the cast keeps its value. A count of 5 with 4 held records is
    // refused.
    if (t.held < static_cast<std::size_t>(t.count)) {
        logErr(reporter, "Functions", t.procedure, foundation::err::SubscriptOutOfRange,
               file + " not saved: the " + std::string(t.table) + " table holds fewer " +
                   std::string(t.records) + " than its count.");
        return false;
    }
    // Words are numbered from 1 in the report, so a bad first word is reported as header word 1.
    for (std::size_t k = 0; k < t.header.size(); ++k) {
        if (!IsTokenText(t.header[k])) {
            logErr(reporter, "Functions", t.procedure, "0",
                   file + " not saved: header word " + std::to_string(k + 1) +
                       " is empty or holds a blank or line break.");
            return false;
        }
    }
    return true;
}

} // namespace ostrel
