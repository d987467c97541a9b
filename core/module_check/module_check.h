#pragma once
// The module check: the references a module's tables make to each other by number (upgrade
// targets, inventories, party template members), the codes the game reads from item words,
// the ids of every table, the display-name lines, and what the module registry INI records of
// spawn triggers and the dream team. The game does not say which reference is broken (it
// crashes, or spawns the wrong troop), so each finding names table, record, field and value,
// with a sentence in the chosen language. Each check is one pass over its table.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/module/messages.h"
#include "core/session/session.h"

namespace ostrel {

enum class CheckSeverity {
    Error,   // the game will fail or misread the record
    Warning, // suspicious: probably not what the module's author meant
};

// Where a finding is: the three tables open in the editors, the display-name CSV files, the
// module registry INI.
enum class CheckTable { Troops, Items, PartyTemplates, DisplayNames, Registry, Factions };

struct CheckFinding {
    CheckSeverity severity = CheckSeverity::Error;
    CheckTable table = CheckTable::Troops;
    std::string file;         // "troops.txt", "item_kinds.csv", "Ostrel_Mod.ini", ...
    std::int32_t record = -1; // record number in its table; -1 for a CSV line or INI key
    std::string id;           // the record's id (a CSV line's id); bytes as in the file
    std::string field;        // "upgrade1", "inventory(3)", "members(2).troop", "line 12", ...
    std::string value;        // the faulty value as it stands (bytes as in the file)
    std::string kind;         // key of the sentence ("upgradeBeyondTable", ...)
    std::string text;         // the sentence, in the chosen language

    bool operator==(const CheckFinding&) const = default;
};

struct CheckReport {
    std::vector<CheckFinding> findings; // in check order: troops, items, templates, factions, names, registry
    int errors = 0;
    int warnings = 0;
    // The tables that could not be read at all (missing, or no header and count): nothing of
    // them was checked. A table read in part has a "tableIncomplete" finding instead, and only
    // the records read to their end are checked.
    std::vector<std::string> notRead;
};

// Every check over the loaded session. texts: the chosen language's keyed texts (section
// "ModuleCheck_Messages"); English defaults without one. The registry INI and the files named
// there (triggers.txt, the display-name CSV files) are read through the session's workspace.
CheckReport CheckModule(EditorSession& session, const TextLookup& texts = {});

// The sentence of a finding's kind in the language texts gives, so a window can show its
// findings again in another language without checking again.
std::string CheckSentence(const TextLookup& texts, std::string_view kind);

// The single checks, each appending to report (one pass over its table).
void CheckTroops(const TroopTable& troops, const ItemTable& items, CheckReport& report, const TextLookup& texts);
void CheckItems(const ItemTable& items, CheckReport& report, const TextLookup& texts);
void CheckPartyTemplates(const PartyTemplateTable& templates, const TroopTable& troops, CheckReport& report,
                         const TextLookup& texts);
// factions.txt: ids, flags, relations outside -1..1, rows of another length than the table,
// pairs whose two sides differ (a warning); and troops and templates whose faction number is
// past the table (only when the table was read whole). Nothing when the module has none.
void CheckFactions(const FactionTable& factions, const TroopTable& troops, const PartyTemplateTable& templates,
                   CheckReport& report, const TextLookup& texts);
// csvText: a display-name file's text, file its name, ids the ids of the records its lines
// name (a line "<id>_pl|..." names the record <id> too).
void CheckDisplayNameLines(std::string_view file, std::string_view csvText, const std::vector<std::string>& ids,
                           CheckReport& report, const TextLookup& texts);
// What the registry INI records of spawn triggers and the dream team, against the tables and
// triggers.txt.
void CheckRegistry(EditorSession& session, CheckReport& report, const TextLookup& texts);

// "error" / "warning", "troops" / "items" / "party_templates" / "display_names" / "registry" /
// "factions".
std::string_view SeverityName(CheckSeverity severity);
std::string_view CheckTableName(CheckTable table);

// One line for a terminal: severity, file, record number and id, field, value and sentence;
// every text from the module goes through QuoteForReport, so no control byte reaches it raw.
std::string FindingLine(const CheckFinding& finding);
// The count line after the findings: "n errors, m warnings", and the tables not read.
std::string CountLine(const CheckReport& report);
// The whole report as one JSON object: {"errors":n,"warnings":n,"findings":[{...},...]}, with
// "notRead":["troops.txt",...] after the findings when a table could not be read. Control
// characters (C0, DEL, C1, bidirectional controls) are \u escapes; a text field holding bytes
// that are not valid UTF-8 shows each such byte as \u00XX and is followed by "<field>_raw"
// with all its bytes in hex, so the file's bytes can be recovered.
std::string CheckReportJson(const CheckReport& report);

} // namespace ostrel
