/*
 * Reads a display-name CSV file from the modules folder as one text, and splits such a text into
 * lines. ReadDisplayNameCsv returns nothing in four cases: the CSV check has already failed, the
 * file is missing (reported), the file is empty (noted in the debug label), or the file is
 * unreadable. SplitCsvLines then cuts the returned text at line feeds.
 */
#include "module/display_names.h"

#include "foundation/encoding.h"
#include "foundation/files.h"
#include "module/table_io.h"

namespace ostrel {

std::optional<std::string> ReadDisplayNameCsv(ModuleEnv& env, std::string_view fileName,
                                              std::string_view procedure) {
    if (env.gCsvMissing) return std::nullopt;
    const std::string path = ModulesFile(env, fileName);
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
        // A carriage return is dropped only before a line feed. So "a\r\nb\n" gives "a", "b" and
        // an empty last line, because the loop runs once more with start equal to the size.
        if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return lines;
}

} // namespace ostrel
