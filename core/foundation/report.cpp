#include "core/foundation/report.h"

#include <cstdint>
#include <cstdio>
#include <ctime>

namespace foundation {

std::string ErrorReport::text() const {
    std::string t;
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

std::string QuoteForReport(std::string_view bytes, std::size_t maxChars, LineBreaks breaks) {
    static const char* const hex = "0123456789abcdef";
    std::string out;
    std::size_t chars = 0;
    std::size_t i = 0;
    auto escape = [&](unsigned char c) {
        out += "\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
    };
    while (i < bytes.size()) {
        if (chars == maxChars) {
            out += "... (" + std::to_string(bytes.size()) + " bytes)";
            break;
        }
        const auto c = static_cast<unsigned char>(bytes[i]);
        ++chars;
        if (c < 0x80) {
            if ((c < 0x20 && !(c == '\n' && breaks == LineBreaks::Keep)) || c == 0x7F) escape(c);
            else out += static_cast<char>(c);
            ++i;
            continue;
        }
        // Length and smallest value of a UTF-8 sequence starting with c.
        std::size_t len = 0;
        std::uint32_t cp = 0, least = 0;
        if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1Fu, least = 0x80;
        else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0Fu, least = 0x800;
        else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07u, least = 0x10000;
        bool valid = len != 0 && i + len <= bytes.size();
        for (std::size_t k = 1; valid && k < len; ++k) {
            const auto d = static_cast<unsigned char>(bytes[i + k]);
            valid = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3Fu);
        }
        valid = valid && cp >= least && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (!valid || (cp >= 0x80 && cp <= 0x9F)) {
            // One byte at a time: a broken sequence shows each byte it has.
            if (valid) {
                for (std::size_t k = 0; k < len; ++k) escape(static_cast<unsigned char>(bytes[i + k]));
                i += len;
            } else {
                escape(c);
                ++i;
            }
            continue;
        }
        out.append(bytes.substr(i, len));
        i += len;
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
    char buf[16];
    int len = std::snprintf(buf, sizeof buf, "%d", number);
    logErr(reporter, module, procedure, std::string_view(buf, len > 0 ? std::size_t(len) : 0),
           description);
}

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
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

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
