#pragma once
// A text file of the module as lines, for the commands that patch compiled files in place
// (triggers.txt, mission_templates.txt, menus.txt, scripts.txt): read it, let the caller
// replace, insert or append lines, and write it back through the dated backup and an atomic
// replace.
//
// A line ends at CR LF, a lone CR or a lone LF, so files saved with any convention read as
// the same lines. Lines the caller did not touch keep their bytes and their own line end; a
// new line gets the file's line end (that of its first line; CR LF, the game's, when the file
// has none). A last line without a line end stays without one unless a line is added after it.
// modified() tells whether anything changed, so a patch that changes nothing writes nothing.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/report.h"
#include "core/foundation/seams.h"

namespace ostrel {

class LineFile {
  public:
    LineFile() = default;
    // The lines of bytes already in memory.
    static LineFile FromBytes(std::string_view bytes);
    // The lines of the file at path; nullopt with a report (53 "File not found" or 75
    // "Path/File access error", naming the file) when it cannot be read.
    static std::optional<LineFile> Read(const std::filesystem::path& path, foundation::Reporter& reporter,
                                        std::string_view module, std::string_view procedure);

    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    // Line i (0-based) without its line end.
    const std::string& line(std::size_t i) const { return lines_[i].text; }
    // The line end of line i as it was read ("\r\n", "\r", "\n", or "" for a last line without
    // one); new lines have the file's line end.
    const std::string& lineEnd(std::size_t i) const { return lines_[i].end; }
    // The line end new lines get.
    const std::string& newLineEnd() const { return newEnd_; }

    // Line i becomes text (its line end stays). i < size().
    void replace(std::size_t i, std::string text);
    // text becomes line i; the lines from i on move down. i <= size().
    void insert(std::size_t i, std::string text);
    void append(std::string text);
    // Removes line i. i < size().
    void erase(std::size_t i);

    // The file's bytes as they would be written.
    std::string bytes() const;
    // Whether a line was replaced by a different text, inserted, appended or erased since the
    // file was read.
    bool modified() const { return modified_; }

    // Writes the file through BackupAndReplace: a dated copy in moduleDir/backup first, then a
    // temporary file renamed over the original, so a failed write leaves the file as it was.
    // Failures are reported with module/procedure; false then.
    bool write(const std::filesystem::path& path, const std::filesystem::path& moduleDir,
               const foundation::Clock& clock, foundation::Reporter& reporter, std::string_view module,
               std::string_view procedure) const;

  private:
    struct Line {
        std::string text;
        std::string end;
    };
    void endLastLine();

    std::vector<Line> lines_;
    std::string newEnd_ = "\r\n";
    bool modified_ = false;
};

// The words of a LineFile in order, each with the line it is on, as the game reads a compiled
// file: blanks, tabs and line ends separate words, so empty lines anywhere are skipped.
class LineWords {
  public:
    struct Word {
        std::string_view text;
        std::size_t line = 0;
        std::size_t column = 0; // offset of the word in its line
    };
    explicit LineWords(const LineFile& file) : file_(file) {}
    // The next word; nullopt at the end of the file.
    std::optional<Word> next();
    std::optional<Word> peek();
    // Skips the rest of the current line (the words not yet read on it).
    void skipRestOfLine();
    // Whether nothing but blanks follows the word on its line.
    bool lastOnItsLine(const Word& w) const;
    // Whether nothing but blanks precedes the word on its line.
    bool firstOnItsLine(const Word& w) const;

  private:
    const LineFile& file_;
    std::size_t line_ = 0;
    std::size_t column_ = 0;
};

// Whether text is a whole number as a count line holds it (optional blanks around optional
// minus and digits); the value when it is and fits 32 bits.
std::optional<long> WholeNumberLine(std::string_view text);

} // namespace ostrel
