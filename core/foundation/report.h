#pragma once
// Error reports: every procedure that can fail hands its failure to one Reporter and
// returns what it has. The control panel shows reports in its red label and debug window;
// tests collect them.

#include <chrono>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

struct ErrorReport {
    std::string module;       // "Functions", "public", "Win32API", a window name, ...
    std::string procedure;    // the reporting procedure's own name
    std::string number;       // error number as decimal text
    std::string description;  // e.g. "File not found"

    // module ":" procedure ", Err.Number=" number " : " "Error=" description
    std::string text() const;
};

// Classic error numbers and their descriptions, as the reports show them.
namespace err {
inline constexpr int Overflow = 6;           // "Overflow"
inline constexpr int SubscriptOutOfRange = 9;  // "Subscript out of range"
inline constexpr int TypeMismatch = 13;      // "Type mismatch"
inline constexpr int FileNotFound = 53;      // "File not found"
inline constexpr int InputPastEnd = 62;      // "Input past end of file"
inline constexpr int PathFileAccess = 75;    // "Path/File access error"
}  // namespace err
// The UTF-8 sequence at bytes[i]: its length and code point; length 0 when the bytes there
// are not one (a stray or cut sequence, overlong, a surrogate, beyond U+10FFFF).
struct Utf8Sequence {
    std::size_t length = 0;
    char32_t codePoint = 0;
};
Utf8Sequence Utf8At(std::string_view bytes, std::size_t i);
bool IsValidUtf8(std::string_view bytes);
// A character a terminal or a text view acts on instead of showing it: C0, DEL, C1, and the
// bidirectional embeddings, overrides and isolates (U+202A to U+202E, U+2066 to U+2069),
// which reorder the text after them (an id could show as another).
bool IsControlCharacter(char32_t codePoint);

// File bytes as a report, a label or a command line's output may show them: valid UTF-8
// stays as it is; control characters (C0, DEL, C1, bidirectional controls), NUL and bytes
// that are not UTF-8 become \xNN (each byte of the sequence), so no terminal escape, line
// break or reordering from a file gets through; text beyond maxChars
// characters is cut and "... (N bytes)" put after it, N the length of the whole text. With
// LineBreaks::Keep, LF stays (text of several lines, such as converted code); kNoCut never
// cuts.
enum class LineBreaks { Escape, Keep };
inline constexpr std::size_t kNoCut = static_cast<std::size_t>(-1);
std::string QuoteForReport(std::string_view bytes, std::size_t maxChars = 40,
                           LineBreaks breaks = LineBreaks::Escape);
// The longest description a report carries (in characters): a report line quotes module
// bytes, and a 20 MB line must not reach the label and the debug window whole.
inline constexpr std::size_t kReportMaxChars = 2000;

// Bytes as a JSON string, quotes included: valid UTF-8 stays, control characters (as above)
// are written as \u escapes, a quote and a backslash escaped. A byte that is not UTF-8 is
// written as \u00XX of the byte, which a reader cannot tell from that character: where
// IsValidUtf8 is false, the writer puts the bytes beside the text as well (HexOfBytes).
void AppendJsonString(std::string& out, std::string_view bytes);
// Two lower-case hexadecimal digits per byte.
std::string HexOfBytes(std::string_view bytes);

// Description text of a classic error number ("" for unknown numbers).
std::string_view ErrorDescription(int number);

class Reporter {
public:
    virtual ~Reporter() = default;
    virtual void report(const ErrorReport& r) = 0;
};

// Drops every report.
class NullReporter final : public Reporter {
public:
    void report(const ErrorReport&) override {}
};

// Keeps every report (tests, the command-line companion).
class CollectingReporter final : public Reporter {
public:
    void report(const ErrorReport& r) override { reports.push_back(r); }
    std::vector<std::string> texts() const;
    std::vector<ErrorReport> reports;
};

// Hands one report to the reporter. Never throws; a reporter that throws or reports again
// from inside its own report() is not re-entered, so reporting never loops.
void logErr(Reporter& reporter, std::string_view module, std::string_view procedure,
            std::string_view number, std::string_view description) noexcept;
void logErr(Reporter& reporter, std::string_view module, std::string_view procedure, int number,
            std::string_view description) noexcept;

// The debug log (the debug window's text): the first entry is the text alone; each later one
// is appended as a line break, "---------" followed by the date and time, a line break and
// the text. An empty text leaves the log unchanged.
std::string AppendDebugLog(const std::string& log, std::string_view text,
                           std::chrono::system_clock::time_point when);
// The broken-down local time of a moment (the backup names and the debug log use it).
std::tm LocalTime(std::chrono::system_clock::time_point when);
// "yyyy-mm-dd hh:mm:ss" in local time.
std::string FormatDateTime(std::chrono::system_clock::time_point when);

}  // namespace foundation
