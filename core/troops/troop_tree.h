#pragma once
// The troop tree page: an HTML page, made from the template page in the program's troopsTree
// folder, that shows the module's troops as upgrade trees. Every troop that upgrades into
// others and is no upgrade target starts a tree; each troop hangs under the troop that
// upgrades into it. The program inserts one block of script per troop between the template's
// head and tail parts; the template's own tree script (RootNode, addNode) builds the page.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/report.h"
#include "core/foundation/seams.h"
#include "core/module/messages.h"
#include "core/troops/troop_record.h"

namespace ostrel {

// The template's marker line: head part above it, tail part below it.
inline constexpr std::string_view kTroopTreeMarker = "<!--[tree]-->";

// One node of the tree node table (troop numbers 0 to gTroopCount).
struct TroopTreeNode {
    std::int32_t parent = 0;      // the troop that upgrades into this one; 0 = none
    std::int16_t upgradeMark = 0; // 0 none, 1 upgrade1 set, 2 upgrade2 set
    std::int32_t upgrade1 = 0;    // 0 = none
    std::int32_t upgrade2 = 0;
    std::int32_t number = 0;
    bool visited = false; // its block was written (or failed)
};

struct TroopTreeTemplate {
    std::string head; // lines above the first marker line, each followed by CR LF
    std::string tail; // lines below it, each followed by CR LF
};

// Splits a template text into its parts at the first line that is exactly the marker. Lines
// end at CR LF, a lone LF or a lone CR; a later marker line is an ordinary line; without a
// marker line everything is the head part.
TroopTreeTemplate SplitTroopTreeTemplate(std::string_view text);

// text as a double-quoted script string literal that cannot end the string or the script
// element: quotes, backslashes, line breaks and other control characters, "<", ">" and "&"
// are written as escapes, every other byte as it stands.
std::string ScriptStringLiteral(std::string_view text);

// Label of a troop: number "=" display name (the name when there is none) "(lv." level ")".
std::string TroopTreeLabel(const TroopRecord& troop, std::int32_t number);

// Appends the troop block of troop q to out: five lines ending with CR LF and an empty line,
// the node defined under parentVariable ("RootNode" or "node" + number). A failure is reported
// (module "Functions", procedure "pShowJS") and nothing is appended; returns false then.
bool pShowJS(std::string& out, const TroopRecord& troop, std::int32_t q, std::string_view parentVariable,
             foundation::Reporter& reporter);

// The page's default files beside the program: programDir/troopsTree/template.htm and
// programDir/troopsTree/troopsTree.html (UTF-8 path texts).
std::string TroopTreeTemplatePath(std::string_view programDir);
std::string TroopTreeOutputPath(std::string_view programDir);

// An upgrade field left out of the tree: not a number, or no troop (0 to gTroopCount, at most
// 32767).
struct TroopTreeSkippedTarget {
    std::int32_t troop = 0;
    int field = 1; // upgrade1 or upgrade2
    std::string text;
    bool operator==(const TroopTreeSkippedTarget&) const = default;
};

struct TroopTreeResult {
    bool written = false;            // the page was written
    std::string page;                // the page's bytes as written
    std::vector<std::int32_t> troops; // the troops whose blocks were written, in page order
    std::vector<TroopTreeSkippedTarget> skipped; // every upgrade left out, in troop order
};

// Writes the troop tree page of the table to outputPath, made from templatePath (UTF-8 path
// texts). Nothing is written, and the failure reported (procedure "buildTroopTreeFile"), when
// the template cannot be read. An upgrade that is not a number or names no troop (0 to
// gTroopCount, at most 32767) is left out of the tree, each one reported (same procedure) and
// listed in skipped; the page is written for the rest. The page goes to a temporary file renamed over the old one, so
// a failed write leaves the previous page. On success a message box "OK" names the page, in
// the language of texts (section "Form1_Messages", key "treeDone").
// A troop first reached through a tree walked before the one of the troop recorded as its
// parent hangs under the troop the walk came from, so the page never names a node that is not
// defined yet.
TroopTreeResult buildTroopTreeFile(const TroopTable& table, const std::string& templatePath,
                                   const std::string& outputPath, foundation::Reporter& reporter,
                                   foundation::Dialogs& dialogs, foundation::Progress& progress,
                                   const TextLookup& texts = {});

} // namespace ostrel
