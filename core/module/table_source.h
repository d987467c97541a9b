#pragma once
// The bytes a table file was read from, and where each part of the table stood in them. A save
// writes every part whose value is still the value read as the bytes it was read from, so a
// save changes only what the user changed: line ends, number forms and spacing of every other
// record stay as they were.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel {

// Bytes [begin, end) of the source text. Table files are below 2 GiB (the token stream's limit).
struct ByteSpan {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
};

// How many lines of a text end in CR LF, in a lone LF, in a lone CR.
struct LineEndCounts {
    std::int64_t crlf = 0;
    std::int64_t lf = 0;
    std::int64_t cr = 0;
};
LineEndCounts CountLineEnds(std::string_view text);
// The line end new lines take: the one most lines use, CR LF on a tie or when there is none.
std::string_view PrevailingLineEnd(const LineEndCounts& counts);
// The first line end in text ("\r\n", "\n" or "\r"), or fallback when there is none.
std::string_view FirstLineEnd(std::string_view text, std::string_view fallback);
// For people: "CR LF", "LF", "CR", "none", or "mixed (5 CR LF, 2 LF)".
std::string LineEndsText(const LineEndCounts& counts);

struct TableSource {
    // The file as read; null when nothing is kept (no file read, or a read that failed): then
    // every part is written in the layout.
    std::shared_ptr<const std::string> text;
    LineEndCounts lineEnds;
    std::string_view lineEnd = "\r\n"; // PrevailingLineEnd(lineEnds)
    std::array<std::string, 3> header; // header words as read
    std::int32_t count = -1;           // record count as read
    // Where the count line and each record start. A part runs to the start of the next one
    // (the last to the end of the file), so every byte belongs to one part: a record keeps the
    // empty lines after it, and a part starts at the start of its first token's line.
    std::uint32_t countStart = 0;
    std::vector<std::uint32_t> recordStarts;

    bool kept() const { return text != nullptr; }
    std::size_t recordCount() const { return recordStarts.size(); }
    ByteSpan headerLine() const { return {0, countStart}; }
    ByteSpan countLine() const { return {countStart, recordStarts.empty() ? end() : recordStarts.front()}; }
    ByteSpan record(std::size_t i) const {
        return {recordStarts[i], i + 1 < recordStarts.size() ? recordStarts[i + 1] : end()};
    }
    std::string_view bytes(ByteSpan s) const {
        return std::string_view(*text).substr(s.begin, s.end - s.begin);
    }
    void clear() { *this = TableSource(); }

  private:
    std::uint32_t end() const { return static_cast<std::uint32_t>(text->size()); }
};

} // namespace ostrel
