/*
 * Builds the two trigger texts a dream team becomes in the module files, recognises the existing
 * triggers they may overwrite, and writes them. PlanGuardsmen reads triggers.txt, chooses where
 * GuardsmanTriggerLine goes and prepares the registry INI keys, returning both files' new bytes.
 * WriteGuardsmen then commits the pair in one BackupAndReplaceAll. For mission_templates.txt,
 * missionTriggerLines walks the file's structure to find the single-line triggers, and
 * IsSummonedTeamTarget selects those that SummonedTeamLine replaces. The replacement happens
 * either in a plan that only returns the bytes or in WriteSummonedTeam, which writes them through
 * LineFile.
 */
#include "core/party_templates/dream_team_files.h"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "core/foundation/text.h"
#include "core/foundation/token_stream.h"
#include "core/module/line_file.h"
#include "core/party_templates/trigger_file.h"

namespace ostrel {

namespace {

// The tag 5 reference of troop t (0500000000000000 hexadecimal + t), in decimal.
std::string troopRef(int t) {
    // For t = 12 this gives "360287970189639692"; the string overload of troopRef below recognises
    // such references by their top byte.
    return std::to_string(360287970189639680ULL + static_cast<unsigned long long>(t));
}

// These are the intervals exactly as SummonedTeamLine writes them, ending in one blank, so
// IsSummonedTeamTarget matches that function's own output.
constexpr std::string_view kSummonStart = "-22.000000 0.000000 0.000000 ";

} // namespace

std::string GuardsmanTriggerLine(const DreamTeamState& team) {
    // The line holds the three intervals, a condition count of 0, then the consequence count and
    // one consequence per team member. A team holding troop 12 alone gives "0.000000 0.000000
    // 100000000.000000  0  1 1610 3 648518346341351424 360287970189639692 1 ".
    std::string line = "0.000000 0.000000 100000000.000000  0  " + std::to_string(team.gDreamTeamCount) + " ";
    for (int i = 0; i < team.gDreamTeamCount; ++i)
        line += "1610 3 648518346341351424 " + troopRef(team.gDreamTeam[static_cast<std::size_t>(i)]) + " 1 ";
    return line;
}

std::string SummonedTeamLine(const DreamTeamState& team) {
    const int n = team.gDreamTeamCount;
    // 4 * n + 5 counts the operations: five fixed ones (1106, 1700, 1710, 720, 1970) and four per
    // troop (1972, 1700, 1770, 1771), so a team of 2 writes 13.
    std::string line = "-22.000000 0.000000 0.000000  " + std::to_string(4 * n + 5) +
                       " 1106 1 216172782113783916 1700 1 72057594037927966" +
                       " 1710 2 9 72057594037927966 720 2 9 70 1970 1 9 ";
    for (int i = 0; i < n; ++i)
        line += "1972 1 " + troopRef(team.gDreamTeam[static_cast<std::size_t>(i)]) +
                " 1700 1 72057594037927966 1770 2 72057594037927968 72057594037927966 1771 2 "
                "72057594037927936 72057594037927968 ";
    // The trailing 0 follows the last operation; the whole line must still parse, since
    // PlanSummonedTeam and WriteSummonedTeam refuse a line that ParseTrigger rejects.
    line += "0 ";
    return line;
}

namespace {

bool wordsEqual(const std::string& word, std::string_view text) {
    return word == text;
}

// A real word's value (the intervals), nullopt when it is none.
std::optional<double> realValue(const std::string& w) {
    char* end = nullptr;
    const double v = std::strtod(w.c_str(), &end);
    // strtod must consume the whole word: "0.000000" gives 0, while "" and "1x" have no real
    // value.
    if (w.empty() || end != w.c_str() + w.size()) return std::nullopt;
    return v;
}

// Whether w is the tag 5 reference of a troop.
bool troopRef(const std::string& w) {
    unsigned long long v = 0;
    const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
    // from_chars rejects a sign, blanks and any trailing character, and the top-byte test matches
    // the references that troopRef(int) builds.
    return r.ec == std::errc() && r.ptr == w.data() + w.size() && (v >> 56) == 5;
}

std::string describe(int number) {
    return std::string(foundation::ErrorDescription(number));
}

// The lines of mission_templates.txt that hold one whole trigger of a mission template.
std::optional<std::vector<std::size_t>> missionTriggerLines(const LineFile& f, std::string& why, int& number) {
    LineWords words(f);
    // The number starts as InputPastEnd because every failure of word means the file has ended;
    // count switches it to TypeMismatch for a word that is not a non-negative whole number.
    number = foundation::err::InputPastEnd;
    std::optional<LineWords::Word> w;
    auto word = [&](const std::string& what) {
        w = words.next();
        if (!w) why = "the file ends before " + what;
        return w.has_value();
    };
    auto count = [&](const std::string& what) -> std::optional<long> {
        if (!word(what)) return std::nullopt;
        const auto n = WholeNumberLine(w->text);
        if (!n || *n < 0) {
            number = foundation::err::TypeMismatch;
            // w->line counts from 0, while the report counts from 1.
            why = "line " + std::to_string(w->line + 1) + ": " + what + " \"" + foundation::QuoteForReport(w->text) +
                  "\" is not a whole number";
            return std::nullopt;
        }
        return n;
    };
    // A first word that is not a whole number marks a header line, which is skipped whole before
    // the template count is read.
    const auto first = words.peek();
    if (first && !WholeNumberLine(first->text)) {
        words.next();
        words.skipRestOfLine();
    }
    const auto templates = count("the number of mission templates");
    if (!templates) return std::nullopt;
    std::vector<std::size_t> lines;
    for (long t = 0; t < *templates; ++t) {
        const std::string where = "mission template " + std::to_string(t);
        // Each template has five head words, then groups of five entry-point words, each followed
        // by an item override count and that many words.
        for (const char* what : {"id", "name", "flags", "type", "description"})
            if (!word(where + "'s " + what)) return std::nullopt;
        const auto groups = count(where + "'s entry point count");
        if (!groups) return std::nullopt;
        for (long g = 0; g < *groups; ++g) {
            for (int i = 0; i < 5; ++i)
                if (!word(where + "'s entry points")) return std::nullopt;
            const auto items = count(where + "'s item override count");
            if (!items) return std::nullopt;
            for (long i = 0; i < *items; ++i)
                if (!word(where + "'s item overrides")) return std::nullopt;
        }
        const auto triggers = count(where + "'s trigger count");
        if (!triggers) return std::nullopt;
        for (long k = 0; k < *triggers; ++k) {
            std::string inner;
            const auto span = ReadTriggerSpan(words, inner);
            if (!span) {
                // ReadTriggerSpan's message decides the error: a message starting "the file ends"
                // means a truncated file, and anything else a malformed trigger.
                number = inner.rfind("the file ends", 0) == 0 ? foundation::err::InputPastEnd
                                                               : foundation::err::TypeMismatch;
                why = where + ", trigger " + std::to_string(k) + ": " + inner;
                return std::nullopt;
            }
            // Only triggers whose span owns its lines and fits on one line are returned, since
            // callers replace a whole line with one trigger.
            if (span->ownLines && span->firstLine == span->lastLine) lines.push_back(span->firstLine);
        }
    }
    return lines;
}

} // namespace

bool IsGuardsmanTrigger(std::string_view text) {
    const std::optional<TriggerWords> t = ParseTrigger(text);
    // The guardsman form has no conditions and at least one consequence.
    if (!t || !t->conditions.empty() || t->consequences.empty()) return false;
    const auto check = realValue(t->intervals[0]), delay = realValue(t->intervals[1]),
               rearm = realValue(t->intervals[2]);
    // Intervals compare as numbers, so "0" and "0.000000" both match.
    if (!check || *check != 0 || !delay || *delay != 0 || !rearm || *rearm != 100000000) return false;
    // Every consequence must have the form; a single other operation disqualifies the trigger, so
    // it is never overwritten.
    for (const TriggerOperation& op : t->consequences)
        if (!wordsEqual(op.code, "1610") || op.args.size() != 3 || op.args[0] != "648518346341351424" ||
            !troopRef(op.args[1]) || op.args[2] != "1")
            return false;
    return true;
}

bool IsSummonedTeamTarget(std::string_view line) {
    if (line.substr(0, kSummonStart.size()) != kSummonStart) return false;
    // The rest from the start's last blank on.
    const std::string_view rest = line.substr(kSummonStart.size() - 1);
    const std::size_t at = rest.find(" 1106 1 ");
    if (at == std::string_view::npos || at >= 8) return false;
    // The line is one whole trigger and 1106 is its first operation, not a word that looks so.
    const std::optional<TriggerWords> t = ParseTrigger(line);
    if (!t) return false;
    // The operations are the conditions when there are any, otherwise the consequences.
    const std::vector<TriggerOperation>& ops = t->conditions.empty() ? t->consequences : t->conditions;
    return !ops.empty() && ops.front().code == "1106" && ops.front().args.size() == 1;
}

std::optional<GuardsmenPlan> PlanGuardsmen(const DreamTeamState& team, foundation::IniLayer& ini,
                                           const std::string& registryIni, const std::filesystem::path& triggersPath,
                                           foundation::Reporter& reporter) {
    constexpr std::string_view kModule = "PTForm";
    constexpr std::string_view kProcedure = "cmdAddToGuardsman_Click";
    GuardsmenPlan plan;
    GuardsmenResult& result = plan.result;
    // An empty team returns before any file is read.
    if (team.gDreamTeamCount <= 0) return std::nullopt;
    const std::string stored = ini.ReadString(registryIni, "Zeb_Team", "GuardsManTriggerId");
    // Empty, "0" and "-1" leave stored at 0, meaning no stored trigger.
    if (!stored.empty() && stored != "0" && stored != "-1") {
        const auto v = foundation::IntegerToken16(stored);
        if (!v) {
            logErr(reporter, kModule, kProcedure, foundation::err::Overflow,
                   describe(foundation::err::Overflow) + " (GuardsManTriggerId " + foundation::QuoteForReport(stored) +
                       ")");
            return std::nullopt;
        }
        result.stored = *v;
    }
    std::optional<TriggersFile> file = TriggersFile::Read(triggersPath, reporter, kModule, kProcedure);
    if (!file) return std::nullopt;

    // Where the guardsman trigger is: only a trigger of its form is ever replaced.
    const std::string line = GuardsmanTriggerLine(team);
    std::size_t target = 0;
    GuardsmenResult::How how = GuardsmenResult::How::Appended;
    // Trigger numbers start at 1; a stored value of 0 or below becomes 0, which never passes the k
    // >= 1 test.
    const std::size_t k = result.stored > 0 ? static_cast<std::size_t>(result.stored) : 0;
    if (k >= 1 && k <= file->count() && IsGuardsmanTrigger(file->trigger(k))) {
        target = k;
        how = GuardsmenResult::How::Replaced;
    } else {
        // The scan runs from the last trigger down and stops at the first match, so the last
        // guardsman trigger in the file wins.
        for (std::size_t i = file->count(); i >= 1 && target == 0; --i)
            if (IsGuardsmanTrigger(file->trigger(i))) target = i;
        if (target != 0) how = GuardsmenResult::How::FoundElsewhere;
    }
    // append returns the new trigger's number, which GuardsManTriggerId then records.
    if (target != 0) file->replace(target, line);
    else target = file->append(line);

    // The registry INI is checked before anything is written: its text with the keys set.
    std::vector<foundation::IniLayer::Key> keys;
    // Only GuardsMan_0..count-1 are set; higher keys from a larger earlier team stay, but they lie
    // beyond the new GuardsManCount, which bounds what LoadDreamTeam reads.
    for (int i = 0; i < team.gDreamTeamCount; ++i)
        keys.push_back({"Zeb_Team", "GuardsMan_" + std::to_string(i),
                        std::to_string(team.gDreamTeam[static_cast<std::size_t>(i)])});
    keys.push_back({"Zeb_Team", "GuardsManCount", std::to_string(team.gDreamTeamCount)});
    keys.push_back({"Zeb_Team", "GuardsManTriggerId", std::to_string(target)});
    std::optional<std::string> iniText = ini.TextWithKeys(registryIni, keys);
    if (!iniText) {
        logErr(reporter, kModule, kProcedure, foundation::err::PathFileAccess,
               describe(foundation::err::PathFileAccess) + " (" + registryIni + ": " + ini.gIniError +
                   "): the guardsmen were not written; triggers.txt not changed");
        return std::nullopt;
    }
    plan.triggers = file->lines().bytes();
    plan.ini = std::move(*iniText);
    // result.how and result.trigger are set only here, after every check has passed.
    result.how = how;
    result.trigger = static_cast<int>(target);
    return plan;
}

GuardsmenResult WriteGuardsmen(const DreamTeamState& team, foundation::IniLayer& ini, const std::string& registryIni,
                               const std::filesystem::path& triggersPath, const std::filesystem::path& moduleDir,
                               const foundation::Clock& clock, foundation::Reporter& reporter) {
    std::optional<GuardsmenPlan> plan = PlanGuardsmen(team, ini, registryIni, triggersPath, reporter);
    if (!plan) return {};
    // The trigger and its keys in one transaction: both files new, or both as they were.
    if (!foundation::BackupAndReplaceAll({{triggersPath, plan->triggers, "cmdAddToGuardsman_Click"},
                                          {foundation::PathFromUtf8(registryIni), plan->ini, "cmdAddToGuardsman_Click"}},
                                         moduleDir, clock, reporter, "PTForm")) {
        // The INI layer is invalidated on both outcomes, because the transaction decides which
        // text the registry INI holds on disk.
        ini.invalidate();
        GuardsmenResult none;
        // A failed write keeps how at NotWritten and trigger at -1, but still reports the stored
        // number.
        none.stored = plan->result.stored;
        return none;
    }
    ini.invalidate();
    return plan->result;
}

std::optional<SummonedTeamPlan> PlanSummonedTeam(const std::filesystem::path& missionTemplatesPath,
                                                 const std::string& line, foundation::Reporter& reporter) {
    constexpr std::string_view kModule = "PTForm";
    constexpr std::string_view kProcedure = "cmdInsertToPartyTemplate_Click";
    // A line that does not parse as a trigger is refused before the file is read.
    if (!ParseTrigger(line)) return std::nullopt;
    std::optional<LineFile> file = LineFile::Read(missionTemplatesPath, reporter, kModule, kProcedure);
    if (!file) return std::nullopt;
    std::string why;
    int number = 0;
    const auto lines = missionTriggerLines(*file, why, number);
    if (!lines) {
        logErr(reporter, kModule, kProcedure, number,
               describe(number) + ": " + foundation::PathToUtf8(missionTemplatesPath) +
                   " not changed: it does not read as mission templates: " + why);
        return std::nullopt;
    }
    SummonedTeamPlan plan;
    for (std::size_t i : *lines)
        if (IsSummonedTeamTarget(file->line(i))) {
            ++plan.targets;
            // changed counts only targets whose text differs, yet every target is replaced, so
            // targets minus changed are already up to date.
            if (file->line(i) != line) ++plan.changed;
            file->replace(i, line);
        }
    // bytes stays empty when no line changed.
    if (file->modified()) plan.bytes = file->bytes();
    return plan;
}

SummonedTeamResult WriteSummonedTeam(const std::filesystem::path& missionTemplatesPath,
                                     const std::filesystem::path& moduleDir, const std::string& line,
                                     const foundation::Clock& clock, foundation::Reporter& reporter) {
    constexpr std::string_view kModule = "PTForm";
    constexpr std::string_view kProcedure = "cmdInsertToPartyTemplate_Click";
    SummonedTeamResult result;
    // ok stays false for an unparsable line, a read failure, a structure that does not read, or a
    // failed write.
    if (!ParseTrigger(line)) return result;
    std::optional<LineFile> file = LineFile::Read(missionTemplatesPath, reporter, kModule, kProcedure);
    if (!file) return result;
    std::string why;
    int number = 0;
    const auto lines = missionTriggerLines(*file, why, number);
    if (!lines) {
        logErr(reporter, kModule, kProcedure, number,
               describe(number) + ": " + foundation::PathToUtf8(missionTemplatesPath) +
                   " not changed: it does not read as mission templates: " + why);
        return result;
    }
    for (std::size_t i : *lines)
        if (IsSummonedTeamTarget(file->line(i))) {
            file->replace(i, line);
            // replaced counts every target, including those already holding the line.
            ++result.replaced;
        }
    // Nothing is written when no line changed; ok is still true, with written false.
    if (file->modified()) {
        if (!file->write(missionTemplatesPath, moduleDir, clock, reporter, kModule, kProcedure)) return result;
        result.written = true;
    }
    result.ok = true;
    return result;
}

} // namespace ostrel
