/*
 * Builds error reports and delivers them to a Reporter, along with the text helpers they rely on.
 * Utf8At decodes one sequence; validation, report quoting and JSON escaping all walk bytes through
 * it and share one hex digit table. logErr quotes every field before handing an ErrorReport to the
 * reporter, and a thread-local flag drops any report made from inside report() instead of
 * re-entering it. The time helpers turn a moment into local time and text, which AppendDebugLog
 * uses to stamp each entry after the first.
 */
#include "core/foundation/report.h"

#include <cstdint>
#include <cstdio>
#include <ctime>

namespace foundation {

std::string ErrorReport::text() const {
    std::string t;
    // The fixed separators ':', ", Err.Number=" and " : Error=" take 23 bytes; 32 leaves room for
    // them.
    t.reserve(module.size() + procedure.size() + number.size() + description.size() + 32);
    t += module;
    t += ':';
    t += procedure;
    t += ", Err.Number=";
    t += number;
    t += " : Error=";
    t += description;
    return t;
}

// The descriptions are string literals, so the returned view stays valid after the call.
std::string_view ErrorDescription(int number) {
    switch (number) {
    case err::Overflow: return "Overflow";
    case err::SubscriptOutOfRange: return "Subscript out of range";
    case err::TypeMismatch: return "Type mismatch";
    case err::FileNotFound: return "File not found";
    case err::InputPastEnd: return "Input past end of file";
    case err::PathFileAccess: return "Path/File access error";
    default: return "";
    }
}

// bytes[i] is read before any check, so the caller must keep i below bytes.size(). The lead byte
// sets the length, the payload bits and the smallest code point allowed. For example, C3 A9 gives
// len 2 and cp 0x03, then (0x03 << 6) | 0x29 = 0xE9; C0 80 decodes to 0, below least 0x80, so it
// is refused as overlong.
Utf8Sequence Utf8At(std::string_view bytes, std::size_t i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) return {1, c};
    std::size_t len = 0;
    char32_t cp = 0, least = 0;
    if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1Fu, least = 0x80;
    else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0Fu, least = 0x800;
    else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07u, least = 0x10000;
    else return {};
    // A sequence cut off by the end of the buffer is invalid, not read past the end.
    if (i + len > bytes.size()) return {};
    for (std::size_t k = 1; k < len; ++k) {
        const auto d = static_cast<unsigned char>(bytes[i + k]);
        if ((d & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (d & 0x3Fu);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    return {len, cp};
}

// Empty input counts as valid; any zero-length step stops the walk at once.
bool IsValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = Utf8At(bytes, i).length;
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// The C0 range includes NUL, tab and LF, so every caller escapes these too unless it excludes them
// itself.
bool IsControlCharacter(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069);
}

namespace {
constexpr char kHexDigits[] = "0123456789abcdef";
}  // namespace

// chars counts decoded characters, and each invalid byte as one. With maxChars 3, "abcdef" gives
// "abc... (6 bytes)", while "abc" gives "abc" with no suffix, because the loop ends before the
// check. kNoCut is never reached.
std::string QuoteForReport(std::string_view bytes, std::size_t maxChars, LineBreaks breaks) {
    std::string out;
    std::size_t chars = 0;
    std::size_t i = 0;
    // Writes one byte as \x and two lower-case digits; ESC (0x1B) becomes "\x1b".
    auto escape = [&](unsigned char c) {
        out += "\\x";
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 15];
    };
    while (i < bytes.size()) {
        if (chars == maxChars) {
            out += "... (" + std::to_string(bytes.size()) + " bytes)";
            break;
        }
        ++chars;
        const Utf8Sequence u = Utf8At(bytes, i);
        if (u.length == 0) {
            // One byte at a time: a broken sequence shows each byte it has.
            escape(static_cast<unsigned char>(bytes[i]));
            ++i;
            continue;
        }
        // Every byte of a control sequence is escaped: U+0085 (C2 85) becomes "\xc2\x85", and a
        // three-byte bidirectional control gives three escapes.
        if (IsControlCharacter(u.codePoint) && !(u.codePoint == '\n' && breaks == LineBreaks::Keep)) {
            for (std::size_t k = 0; k < u.length; ++k) escape(static_cast<unsigned char>(bytes[i + k]));
        } else {
            out.append(bytes.substr(i, u.length));
        }
        i += u.length;
    }
    return out;
}

void AppendJsonString(std::string& out, std::string_view bytes) {
    out += '"';
    // Four hex digits are enough: control characters end at U+2069, and an invalid byte is at most
    // 0xFF.
    auto escape = [&](char32_t cp) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(cp >> shift) & 15];
    };
    for (std::size_t i = 0; i < bytes.size();) {
        const Utf8Sequence u = Utf8At(bytes, i);
        if (u.length == 0) {
            escape(static_cast<unsigned char>(bytes[i]));
            ++i;
            continue;
        }
        if (u.codePoint == '"' || u.codePoint == '\\') {
            out += '\\';
            out += static_cast<char>(u.codePoint);
        } else if (IsControlCharacter(u.codePoint)) {
            escape(u.codePoint);
        } else {
            out.append(bytes.substr(i, u.length));
        }
        i += u.length;
    }
    out += '"';
}

std::string HexOfBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 15];
    }
    return out;
}

std::vector<std::string> CollectingReporter::texts() const {
    std::vector<std::string> out;
    out.reserve(reports.size());
    for (const auto& r : reports) out.push_back(r.text());
    return out;
}

namespace {
// Set while a report is being delivered: a reporter that fails and reports again from
// inside its own report() is not re-entered, so reporting never loops.
thread_local bool tReporting = false;
}  // namespace

// The flag is tested before anything else, so a nested call returns at once. It is cleared after
// the try/catch even when the reporter threw, so the next report on this thread is delivered.
void logErr(Reporter& reporter, std::string_view module, std::string_view procedure,
            std::string_view number, std::string_view description) noexcept {
    if (tReporting) return;
    tReporting = true;
    try {
        // A report quotes what it is given: file bytes in a description reach the label, the
        // debug window and a terminal only as \xNN, and never at more than kReportMaxChars.
        ErrorReport r{QuoteForReport(module, kReportMaxChars), QuoteForReport(procedure, kReportMaxChars),
                      QuoteForReport(number, kReportMaxChars), QuoteForReport(description, kReportMaxChars)};
        reporter.report(r);
    } catch (...) {
        // A reporter that fails has nowhere left to report to; the failure is dropped.
    }
    tReporting = false;
}

void logErr(Reporter& reporter, std::string_view module, std::string_view procedure, int number,
            std::string_view description) noexcept {
    // Sixteen bytes hold the longest int text, "-2147483648" (11 characters plus NUL); a negative
    // snprintf result gives an empty number.
    char buf[16];
    int len = std::snprintf(buf, sizeof buf, "%d", number);
    logErr(reporter, module, procedure, std::string_view(buf, len > 0 ? std::size_t(len) : 0),
           description);
}

// localtime_s (Windows, arguments tm then time) and localtime_r (POSIX) both fill the local tm
// rather than a shared static buffer.
std::tm LocalTime(std::chrono::system_clock::time_point when) {
    std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    return tm;
}

std::string FormatDateTime(std::chrono::system_clock::time_point when) {
    const std::tm tm = LocalTime(when);
    char buf[64];
    // strftime returns the count written, or 0 when the text does not fit; a four-digit year gives
    // 19 characters.
    return std::string(buf, std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm));
}

// Log "a" plus text "b" gives "a", a line break, "---------", the stamp, a line break and "b"; the
// 12 reserved bytes cover the two breaks and nine dashes.
std::string AppendDebugLog(const std::string& log, std::string_view text,
                           std::chrono::system_clock::time_point when) {
    if (text.empty()) return log;
    if (log.empty()) return std::string(text);
    std::string out;
    std::string stamp = FormatDateTime(when);
    out.reserve(log.size() + text.size() + stamp.size() + 12);
    out += log;
    out += '\n';
    out += "---------";
    out += stamp;
    out += '\n';
    out += text;
    return out;
}

}  // namespace foundation
