#pragma once
// triggers.txt as the party template editor changes it: the spawn trigger of a new template,
// and updateTriggersFile, which appends one trigger or replaces one (the guardsmen use it).
//
// The file, as the game reads it: a header line, the number of triggers, then the triggers,
// each three intervals and two operation blocks. Words are separated by blanks and line ends,
// so empty lines between or after triggers are part of real files; they are read and kept.
// The commands change only whole trigger lines and the count's word: every other line keeps
// its bytes and its line end, new lines take the file's line end, and a file that would come
// back unchanged is not written. A file whose structure does not read is refused with a
// report naming the file, the line and what is wrong there.

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/report.h"
#include "core/foundation/seams.h"
#include "core/module/line_file.h"

namespace ostrel {

// The range of the spawn trigger's boxes (three characters each, whole numbers from 1 up).
inline constexpr int kSpawnBoxMin = 1;
inline constexpr int kSpawnBoxMax = 999;

// The trigger that spawns parties of template N around party 0: re-armed after T hours, while
// fewer than P such parties exist, within radius R. Every value is written as a whole number.
std::string SpawnTriggerLine(int templateNumber, int spawnTime, int numParties, int spawnRadius);

// One trigger's words: its three intervals and the operations of its two blocks.
struct TriggerOperation {
    std::string code;
    std::vector<std::string> args;
};
struct TriggerWords {
    std::array<std::string, 3> intervals;
    std::vector<TriggerOperation> conditions;
    std::vector<TriggerOperation> consequences;
};
// text read as exactly one trigger (intervals real numbers, counts and operation words whole
// numbers, nothing after it); nullopt when it is not one.
std::optional<TriggerWords> ParseTrigger(std::string_view text);

// One trigger read from words, as the reader of any file of full triggers needs it: the lines
// it covers and whether it has them to itself (nothing before it on its first line, nothing
// after it on its last). nullopt with why set when it does not read.
struct TriggerSpan {
    std::size_t firstLine = 0;
    std::size_t lastLine = 0;
    bool ownLines = false;
};
std::optional<TriggerSpan> ReadTriggerSpan(LineWords& words, std::string& why);

// triggers.txt read with its structure checked.
class TriggersFile {
  public:
    // nullopt with a report when it cannot be read (53, 75) or its structure does not read
    // (13 "Type mismatch" or 62 "Input past end of file", naming the line).
    static std::optional<TriggersFile> Read(const std::filesystem::path& path, foundation::Reporter& reporter,
                                            std::string_view module, std::string_view procedure);
    // The same over lines in memory; why says what is wrong.
    static std::optional<TriggersFile> FromLines(LineFile lines, std::string& why, int& errorNumber);

    std::size_t count() const { return spans_.size(); }
    // Trigger k (from 1) as text, its lines joined by a blank.
    std::string trigger(std::size_t k) const;
    // The line (from 0) trigger k starts on.
    std::size_t firstLine(std::size_t k) const { return spans_.at(k - 1).firstLine; }
    // Trigger k (1 <= k <= count) becomes text, on one line.
    void replace(std::size_t k, const std::string& text);
    // text becomes the new last trigger, right after the last one (after as many empty lines
    // as separate the last two triggers, so the file's layout goes on); the count word grows.
    // Its number.
    std::size_t append(const std::string& text);

    const LineFile& lines() const { return lines_; }
    // Writes the file when a line changed (nothing written and no backup otherwise: true).
    bool write(const std::filesystem::path& path, const std::filesystem::path& moduleDir,
               const foundation::Clock& clock, foundation::Reporter& reporter, std::string_view module,
               std::string_view procedure) const {
        return !lines_.modified() || lines_.write(path, moduleDir, clock, reporter, module, procedure);
    }

  private:
    bool parse(std::string& why, int& errorNumber);

    LineFile lines_;
    std::size_t countLine_ = 0;
    std::size_t countColumn_ = 0;
    std::size_t countSize_ = 0;
    std::vector<TriggerSpan> spans_;
};

// k = 0 appends text as a new last trigger and raises the count; 1 <= k <= count replaces
// trigger k and keeps every other line; k above the count appends, since trigger k is no
// longer there. Returns the number (from 1) of the trigger that holds text, or -1 when nothing
// was written: k < 0, k = 0 with an empty text, a text that is not one well-formed trigger on
// one line, or a file that cannot be read or written or whose structure does not read
// (reported, naming the file).
int updateTriggersFile(const std::filesystem::path& triggersPath, const std::filesystem::path& moduleDir,
                       int k, std::string_view text, const foundation::Clock& clock,
                       foundation::Reporter& reporter, std::string_view module = "Functions",
                       std::string_view procedure = "updateTriggersFile");

// The spawn trigger of template templateNumber appended to triggers.txt. Refused with a report
// (nothing written, -1) when the template is not in the table (templateNumber outside 0 ..
// templateCount - 1) or a value lies outside kSpawnBoxMin .. kSpawnBoxMax. The trigger's number.
int AppendSpawnTrigger(const std::filesystem::path& triggersPath, const std::filesystem::path& moduleDir,
                       int templateNumber, int templateCount, int spawnTime, int numParties, int spawnRadius,
                       const foundation::Clock& clock, foundation::Reporter& reporter);
// triggers.txt's bytes with that spawn trigger appended, for a save that writes it together
// with party_templates.txt (EditorSession::saveTables): refused as AppendSpawnTrigger (nullopt,
// reported); nothing is written here.
std::optional<std::string> SpawnTriggerFileBytes(const std::filesystem::path& triggersPath, int templateNumber,
                                                 int templateCount, int spawnTime, int numParties, int spawnRadius,
                                                 foundation::Reporter& reporter);

} // namespace ostrel
