#pragma once
// triggers.txt as the party template editor changes it: the spawn trigger of a new template,
// and updateTriggersFile, which appends one trigger or replaces one (the guardsmen use it).
//
// The file: a header line, the number of triggers, then one line per trigger. Lines end at
// CR LF, a lone CR or a lone LF; the file is written back with CR LF, through the dated backup
// and an atomic replace, so a failed write leaves it as it was.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/foundation/report.h"
#include "core/foundation/seams.h"

namespace ostrel {

// The trigger that spawns parties of template N around party 0: re-armed after T hours, while
// fewer than P such parties exist, within radius R. T, P and R are the boxes' texts.
std::string SpawnTriggerLine(int templateNumber, std::string_view spawnTime, std::string_view numParties,
                             std::string_view spawnRadius);

// k = 0 appends text as a new last trigger (right after the last counted trigger; blank lines
// at the end of the file go) and raises the count; 1 <= k <= count replaces trigger k (line
// k + 1) and keeps every other line; k above the count appends, since trigger k is no longer
// there. Returns the number (from 1) of the trigger that holds text, or -1 when nothing was
// written: k < 0, k = 0 with an empty text, a text with a line break, a file that cannot be read
// or written, or one whose second line is not a whole number or that holds fewer trigger lines
// than that number says (reported, naming the file).
int updateTriggersFile(const std::filesystem::path& triggersPath, const std::filesystem::path& moduleDir,
                       int k, std::string_view text, const foundation::Clock& clock,
                       foundation::Reporter& reporter, std::string_view module = "Functions",
                       std::string_view procedure = "updateTriggersFile");

} // namespace ostrel
