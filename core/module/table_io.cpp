/*
 * Opens, checks and saves the module's TXT table files through a ModuleEnv. OpenModuleTxt resolves
 * the path, reports a missing file, ends the program on an empty one and otherwise opens
 * env.tokens. CheckTableWritable refuses a table whose count, completeness, held records or header
 * words would not read back. SaveTableFile formats the text, then backs up and replaces the file
 * while moving the progress. Every report here uses the module name "Functions".
 */
#include "core/module/table_io.h"

#include "core/foundation/encoding.h"
#include "core/foundation/files.h"

namespace ostrel {

void ReportMissingFile(ModuleEnv& env, std::string_view procedure, const std::string& path) {
    const std::string folder = foundation::FolderInPlaceOfFile(PathFromUtf8(path));
    logErr(env.reporter, "Functions", procedure, foundation::err::FileNotFound,
           std::string(foundation::ErrorDescription(foundation::err::FileNotFound)) + " (" + path + ")" +
               (folder.empty() ? folder : ": " + folder));
}

TxtOpen OpenModuleTxt(ModuleEnv& env, std::string_view fileName, std::string_view procedure,
                      bool showPathWhenEmpty, std::string& path) {
    // path is set first, so the caller has it even when Missing or Empty is returned.
    path = ModulesFile(env, fileName);
    const auto length = foundation::RegularFileSize(PathFromUtf8(path));
    if (!length) {
        ReportMissingFile(env, procedure, path);
        return TxtOpen::Missing;
    }
    // An empty file shows message 8 with the full path or just the file name, then asks the
    // program to end. Empty is still returned, so the caller must stop.
    if (*length == 0) {
        env.dialogs.messageBox(env.messages.showLanMsg(8, env.reporter) + " Miss " +
                                   (showPathWhenEmpty ? path : std::string(fileName)),
                               kMessageTitle);
        env.dialogs.endProgram();
        return TxtOpen::Empty;
    }
    // A failed open returns Missing without another report here.
    if (!env.tokens.open(PathFromUtf8(path), "Functions", procedure)) return TxtOpen::Missing;
    return TxtOpen::Opened;
}

bool CheckTableWritable(const TableToWrite& t, foundation::Reporter& reporter, std::string_view fileName) {
    const std::string file(fileName);
    // The checks run in order and only the first failure is reported. A negative count means no
    // records are loaded.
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
    // count is not negative by this point, so the cast is sound. Holding more records than the
    // count passes; holding fewer fails.
    if (t.held < static_cast<std::size_t>(t.count)) {
        logErr(reporter, "Functions", t.procedure, foundation::err::SubscriptOutOfRange,
               file + " not saved: the " + std::string(t.table) + " table holds fewer " +
                   std::string(t.records) + " than its count.");
        return false;
    }
    // Header words are numbered from 1 in the report.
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

bool SaveTableFile(ModuleEnv& env, std::string_view fileName, std::string_view procedure, std::int32_t count,
                   const std::function<std::optional<std::string>()>& format, std::string_view doneText) {
    // A negative count leaves the progress maximum as it was.
    if (count >= 0) env.progress.setMaximum(count);
    const auto text = format();
    // A failed format returns before any file is touched.
    if (!text) return false;
    // The progress ends on the last index: a count of 10 sets it to 9, and an empty table sets it
    // to 0.
    env.progress.setValue(count > 0 ? count - 1 : 0);
    // ModPath and fileName are joined by plain string concatenation.
    const std::string path = env.settings.ModPath + std::string(fileName);
    if (!foundation::BackupAndReplace(PathFromUtf8(path), *text, PathFromUtf8(env.settings.ModPath), env.clock,
                                      env.reporter, "Functions", procedure))
        return false;
    // The done text appears only after the replace succeeded.
    env.progress.setInformText(std::string(doneText));
    return true;
}

} // namespace ostrel
