#pragma once
// The module tester's patches of compiled script code: the centre-improvement menu in
// menus.txt (faster and cheaper building) and the limits of the player's party and prisoners
// in scripts.txt. A patch finds a known line, compares it with the standard module's code,
// asks before replacing code that differs, and writes the file through the dated backup and
// an atomic replace. Every line it does not patch keeps its bytes and its line end; a patch
// that would leave the file as it is writes nothing and makes no backup.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/foundation/text.h"
#include "core/module/line_file.h"
#include "core/session/session.h"

namespace ostrel {

// The centre-improvement menu line of the standard module, and its replacement.
extern const std::string kCenterImproveOld;
extern const std::string kCenterImproveNew;
// The name lines and standard blocks of the companion (0) and prisoner (1) limit scripts.
extern const std::array<std::string, 2> kPartyLimitNameLines;
extern const std::array<std::string, 2> kPartyLimitBlocks;

// Asked before a line that differs from the standard module's is replaced; false cancels.
using AskReplace = std::function<bool()>;

enum class PatchOutcome {
    Patched,   // lines replaced (the file is to be written)
    Unchanged, // the target already holds the replacement: nothing to write
    NotFound,  // no target: nothing to write
    Cancelled, // the user declined to replace a differing line: nothing to write
    Refused,   // the file cannot be patched safely (reported): nothing to write
};

// Replaces every menu line that starts with "menu_center_improve 0 " by kCenterImproveNew,
// asking first for each one that is not exactly kCenterImproveOld; a line that already is
// kCenterImproveNew is left without a question (Unchanged when every such line is).
PatchOutcome PatchCenterImproveLines(LineFile& file, const AskReplace& ask, int* replaced = nullptr);

// The standard block of button (0 companions, 1 prisoners) with the box values put in: for
// the prisoners every " 5 " becomes box 3; for the companions " 10 " becomes box 0, then
// " 5 " box 1, then " 25 " box 2 (so a box 0 of 5 is replaced again by box 1). nullopt when a
// box value used is not a whole number from kPartyLimitMin to kPartyLimitMax (blanks around it
// allowed; written as plain digits), so the block never holds a malformed number (box 2 is a
// divisor: 0 is refused too).
inline constexpr long kPartyLimitMin = 1;
inline constexpr long kPartyLimitMax = 2147483647;
// The same range for the boxes that hold them.
inline constexpr foundation::BoxRange kPartyLimitRange{kPartyLimitMin, kPartyLimitMax};
std::optional<std::string> PartyLimitBlock(int button, const std::array<std::string, 4>& boxes);

// Patches the first script whose name line matches (ignoring case, in full) among the scripts
// the count line announces. A count line that is not a whole number is refused with a report
// (procedure "cmdPartyCompanionLimit_Click"). A block line shorter than the standard block by
// more than two characters is left alone (NotFound).
PatchOutcome PatchPartyLimitLines(LineFile& file, int button, const std::string& block, const AskReplace& ask,
                                  foundation::Reporter& reporter);

// The patches on the module's files: read, patch, and write through the dated backup and an
// atomic replace (a failed write leaves the file as it was). Patched is returned only when the
// file was written, Unchanged when the patch would not change it (nothing written); a file
// that cannot be read or written, or a box value that is not a whole number in range, is
// reported and gives Refused.
// menus.txt is found with ModulesFile, scripts.txt in ModPath. The file is written through
// EditorSession::writeFiles, so the patch is an undo step (named stepName) that writes the
// file back. *replaced: the menu lines replaced.
PatchOutcome PatchCenterImproveFile(EditorSession& session, const AskReplace& ask, int* replaced = nullptr,
                                    std::string_view stepName = "faster building");
PatchOutcome PatchPartyLimitFile(EditorSession& session, int button, const std::array<std::string, 4>& boxes,
                                 const AskReplace& ask, std::string_view stepName = "party limit");

// One object a menu line's operations refer to: a script (the first argument of call_script,
// tagged or plain) or a global variable (a tagged argument of any operation), in order.
struct CodeReference {
    bool script = false; // else a global variable
    std::uint64_t number = 0;
};
std::vector<CodeReference> CenterImproveReferences(std::string_view line);

// The references of the code found and of the replacement, named with this module's names
// (scripts.txt, variables.txt), and the places where the replacement's number names another
// object than the code found has there: the replacement was written against the numbering
// of another module, so here it may call something else entirely.
struct NamedReference {
    CodeReference ref;
    std::string name; // "script_..." / "$..."; "" when this module has no such object
};
struct CenterImproveView {
    std::vector<NamedReference> found;
    std::vector<NamedReference> replacement;
    // (index into found, index into replacement) of each reference that differs; the
    // replacement's operations are paired in order with the found line's operations of the
    // same code and argument count.
    std::vector<std::pair<std::size_t, std::size_t>> differing;
    bool applied = false;               // the line found already is the replacement
};
// nullopt when menus.txt has no centre-improvement line (or cannot be read: reported).
std::optional<CenterImproveView> ViewCenterImprove(EditorSession& session);
// "script 285 (script_calculate_troop_ai)" / "variable 223 ($lady_flirtation_location)".
std::string ReferenceText(const NamedReference& r);

// Text replacement as the game's tools did it: every occurrence, left to right, not
// overlapping, the inserted text not searched again.
std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view with);

} // namespace ostrel
