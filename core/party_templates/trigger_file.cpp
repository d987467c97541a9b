#include "core/party_templates/trigger_file.h"

#include <optional>

#include "core/foundation/files.h"
#include "core/foundation/text.h"
#include "core/module/line_file.h"

namespace ostrel {

namespace {

// The tag 8 reference of template n (0800000000000000 hexadecimal + n), in decimal.
std::string templateRef(int n) {
    return std::to_string(576460752303423488ULL + static_cast<unsigned long long>(n));
}

bool blank(std::string_view s) {
    return foundation::TrimBlanks(s).empty();
}

} // namespace

std::string SpawnTriggerLine(int templateNumber, std::string_view spawnTime, std::string_view numParties,
                             std::string_view spawnRadius) {
    const std::string ref = templateRef(templateNumber);
    std::string line = "0.900000 0.000000 ";
    line += spawnTime;
    line += ".000000  2 2310 2 72057594037927938 " + ref + " 2147483678 2 72057594037927938 ";
    line += numParties;
    line += "  2 1103 1 ";
    line += spawnRadius;
    line += " 1100 2 648518346341351424 " + ref + " ";
    return line;
}

int updateTriggersFile(const std::filesystem::path& triggersPath, const std::filesystem::path& moduleDir,
                       int k, std::string_view text, const foundation::Clock& clock,
                       foundation::Reporter& reporter, std::string_view module, std::string_view procedure) {
    if (k < 0 || (k == 0 && text.empty())) return -1;
    const std::string file = foundation::PathToUtf8(triggersPath);
    auto refuse = [&](const std::string& why) {
        foundation::logErr(reporter, module, procedure, foundation::err::PathFileAccess,
                           std::string(foundation::ErrorDescription(foundation::err::PathFileAccess)) + ": " +
                               file + " not changed: " + why);
        return -1;
    };
    if (text.find_first_of("\r\n") != std::string_view::npos)
        return refuse("the trigger text holds a line break");
    const std::optional<LineFile> in = LineFile::Read(triggersPath, reporter, module, procedure);
    if (!in) return -1;
    const std::optional<long> count = in->size() >= 2 ? WholeNumberLine(in->line(1)) : std::nullopt;
    if (!count || *count < 0) return refuse("line 2 is not the number of triggers");
    const std::size_t c = static_cast<std::size_t>(*count);
    if (in->size() < c + 2) return refuse("it holds fewer trigger lines than its count " + std::to_string(c));
    for (std::size_t i = 2; i < c + 2; ++i)
        if (blank(in->line(i))) return refuse("line " + std::to_string(i + 1) + ", trigger " +
                                              std::to_string(i - 1) + ", is empty");

    // Every line is written with CR LF, the game's line end, whatever the file had.
    LineFile out = LineFile::FromBytes("");
    const bool replace = k >= 1 && static_cast<std::size_t>(k) <= c;
    out.append(in->line(0));
    out.append(replace ? in->line(1) : std::to_string(c + 1));
    for (std::size_t i = 2; i < c + 2; ++i)
        out.append(replace && i == static_cast<std::size_t>(k) + 1 ? std::string(text) : in->line(i));
    std::size_t end = in->size();
    if (!replace) {
        out.append(std::string(text));
        while (end > c + 2 && blank(in->line(end - 1)))
            --end;
    }
    for (std::size_t i = c + 2; i < end; ++i)
        out.append(in->line(i));
    if (!out.write(triggersPath, moduleDir, clock, reporter, module, procedure)) return -1;
    return replace ? k : static_cast<int>(c + 1);
}

} // namespace ostrel
