/*
 * Supports the display-name loaders: it reads one language CSV through the workspace with its
 * missing, empty and unreadable cases reported, builds a plain-words report of where display names
 * were looked for, and splits CSV text into lines. Each function stands alone and shares only the
 * ModuleEnv it is given.
 */
#include "core/module/display_names.h"

#include "core/foundation/encoding.h"
#include "core/foundation/files.h"
#include "core/module/table_io.h"

namespace ostrel {

std::optional<std::string> ReadDisplayNameCsv(ModuleEnv& env, std::string_view fileName,
                                              std::string_view procedure) {
    // With gCsvMissing set, it returns at once without touching the disk or reporting.
    if (env.gCsvMissing) return std::nullopt;
    const std::string path = ModulesFile(env, fileName);
    // A missing or irregular file (no size) is reported as missing, while a size of 0 is shown as
    // empty in the label.
    const auto length = foundation::RegularFileSize(PathFromUtf8(path));
    if (!length) {
        ReportMissingFile(env, procedure, path);
        return std::nullopt;
    }
    if (*length == 0) {
        env.labels.SetDebugMessage(env.messages.showLanMsg(8, env.reporter) + " ( " + path + " )");
        return std::nullopt;
    }
    int kind = 1; // UTF-8; its byte-order mark is skipped
    auto text = foundation::ReadTextFile(PathFromUtf8(path), kind);
    // A file that exists but yields no text is shown in a message box.
    if (!text || text->empty()) {
        env.dialogs.messageBox("vbNullString", kMessageTitle);
        return std::nullopt;
    }
    return text;
}

std::string MissingDisplayNamesReport(const ModuleEnv& env) {
    const MessageCatalogue& m = env.messages;
    auto text = [&m](const char* key, const char* dflt) {
        return m.text("DisplayNames_Messages", key, dflt);
    };
    const WorkspaceSettings& s = env.settings;
    std::string out = FillIn(text("head", "没有读到显示名称（游戏语言“%1”的CSV文件）。查找过："), s.Language);
    // An invalid language code is never joined into a path; the report instead points at
    // language.txt.
    if (!foundation::IsLanguageCode(s.Language)) {
        // No folder was looked at: a code that is no folder name never becomes part of a path.
        out += "\n" + FillIn(text("noLanguage", "游戏语言未知或无效，请检查%1"), s.KestHome + "language.txt");
    } else {
        const std::string found = text("found", "找到：");
        const std::string missing = text("missing", "不存在：");
        const std::string empty = text("empty", "空文件：");
        for (const char* name : kDisplayNameFiles)
            for (const std::string& path : CsvFileCandidates(s, name)) {
                const auto size = foundation::RegularFileSize(PathFromUtf8(path));
                // Each candidate path is labelled missing when it has no size, empty at size 0,
                // and found otherwise.
                out += "\n  " + (!size ? missing : *size == 0 ? empty : found) + " " + path;
            }
    }
    out += "\n" + text("tail", "没有显示名称的记录将显示TXT文件中的名称。");
    return out;
}

std::vector<std::string_view> SplitCsvLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Using <= lets text ending in LF yield a final empty line, and empty text yields one empty
    // line. For example, "a\r\nb\n" gives "a", "b" and "".
    while (start <= text.size()) {
        std::size_t lf = text.find('\n', start);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        std::string_view line = text.substr(start, end - start);
        // CR is stripped only in front of an LF, so a CR at the very end of the text without an LF
        // stays.
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return lines;
}

} // namespace ostrel
