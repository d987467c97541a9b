/*
 * Splits bytes into lines that each keep their own line end, lets callers edit those lines while
 * tracking whether anything changed, and joins them back into bytes for writing. Read checks the
 * path and hands the bytes to FromBytes, which is the only code here that fills lines_ from input.
 * New lines take newEnd_, which FromBytes copies from the first line's end. Before anything goes
 * after an unterminated last line, endLastLine gives that line an end. LineWords keeps a reference
 * to a LineFile and walks it as blank-separated words by line and column index, so the file must
 * outlive it. WholeNumberLine parses a count line.
 */
#include "core/module/line_file.h"

#include <charconv>

#include "core/foundation/files.h"
#include "core/foundation/text.h"

namespace ostrel {

LineFile LineFile::FromBytes(std::string_view bytes) {
    LineFile f;
    std::size_t start = 0;
    const std::size_t n = bytes.size();
    while (start < n) {
        std::size_t e = start;
        while (e < n && bytes[e] != '\r' && bytes[e] != '\n')
            ++e;
        Line l;
        l.text.assign(bytes.substr(start, e - start));
        if (e < n) {
            // A CR followed by LF is one two-byte end, and any other CR or LF is a one-byte end:
            // "a\r\nb\rc" gives "a"+"\r\n", "b"+"\r" and "c"+"".
            const std::size_t endLen = (bytes[e] == '\r' && e + 1 < n && bytes[e + 1] == '\n') ? 2 : 1;
            l.end.assign(bytes.substr(e, endLen));
            e += endLen;
        }
        f.lines_.push_back(std::move(l));
        // The loop stops when start reaches n, so "a\n" gives one line, not a trailing empty one,
        // and empty input gives no lines.
        start = e;
    }
    // An empty file or a single unterminated line leaves newEnd_ at its CR LF default.
    if (!f.lines_.empty() && !f.lines_.front().end.empty()) f.newEnd_ = f.lines_.front().end;
    return f;
}

std::optional<LineFile> LineFile::Read(const std::filesystem::path& path, foundation::Reporter& reporter,
                                       std::string_view module, std::string_view procedure) {
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable path from throwing. A path that exists
    // but is not a regular file is an access error; any other path is not found.
    if (!std::filesystem::is_regular_file(path, ec)) {
        const bool exists = std::filesystem::exists(path, ec);
        const int number = exists ? foundation::err::PathFileAccess : foundation::err::FileNotFound;
        logErr(reporter, module, procedure, number,
               std::string(foundation::ErrorDescription(number)) + " (" + foundation::PathToUtf8(path) +
                   (exists ? " is not a file)" : ")"));
        return std::nullopt;
    }
    auto bytes = foundation::ReadFileBytes(path);
    if (!bytes) {
        logErr(reporter, module, procedure, foundation::err::PathFileAccess,
               std::string(foundation::ErrorDescription(foundation::err::PathFileAccess)) + " (" +
                   foundation::PathToUtf8(path) + " cannot be read)");
        return std::nullopt;
    }
    return FromBytes(*bytes);
}

void LineFile::endLastLine() {
    // Only an unterminated last line is changed, so the bytes of every other line stay as read.
    if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = newEnd_;
}

void LineFile::replace(std::size_t i, std::string text) {
    // Setting identical text leaves modified_ as it was, so a patch that changes nothing does not
    // count as a change.
    if (lines_[i].text == text) return;
    lines_[i].text = std::move(text);
    modified_ = true;
}

void LineFile::insert(std::size_t i, std::string text) {
    // An index at or past the end goes through append, which terminates an unterminated last line
    // first. Inserting before existing lines needs no such step.
    if (i >= lines_.size()) {
        append(std::move(text));
        return;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(i), Line{std::move(text), newEnd_});
    modified_ = true;
}

void LineFile::append(std::string text) {
    endLastLine();
    lines_.push_back(Line{std::move(text), newEnd_});
    modified_ = true;
}

void LineFile::erase(std::size_t i) {
    // There is no bounds check, so i must be below size().
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
    modified_ = true;
}

std::string LineFile::bytes() const {
    // The sizes are summed first so out allocates only once.
    std::size_t n = 0;
    for (const Line& l : lines_)
        n += l.text.size() + l.end.size();
    std::string out;
    out.reserve(n);
    for (const Line& l : lines_) {
        out += l.text;
        out += l.end;
    }
    return out;
}

bool LineFile::write(const std::filesystem::path& path, const std::filesystem::path& moduleDir,
                     const foundation::Clock& clock, foundation::Reporter& reporter, std::string_view module,
                     std::string_view procedure) const {
    // modified_ is not consulted, so the file is written even when nothing changed.
    return foundation::BackupAndReplace(path, bytes(), moduleDir, clock, reporter, module, procedure);
}

namespace {
bool separator(char c) {
    return c == ' ' || c == '\t';
}
} // namespace

std::optional<LineWords::Word> LineWords::next() {
    // Blank-only and empty lines fall through to the next line. A returned Word views the
    // LineFile's string and is valid only until that line changes.
    while (line_ < file_.size()) {
        const std::string& l = file_.line(line_);
        while (column_ < l.size() && separator(l[column_]))
            ++column_;
        if (column_ < l.size()) {
            const std::size_t start = column_;
            while (column_ < l.size() && !separator(l[column_]))
                ++column_;
            return Word{std::string_view(l).substr(start, column_ - start), line_, start};
        }
        ++line_;
        column_ = 0;
    }
    return std::nullopt;
}

std::optional<LineWords::Word> LineWords::peek() {
    // Position is saved and restored around next(), so a following next() returns the same word.
    const std::size_t line = line_, column = column_;
    auto w = next();
    line_ = line;
    column_ = column;
    return w;
}

void LineWords::skipRestOfLine() {
    // After next() returns the last word of a line, line_ has not yet advanced, so this skips only
    // that finished line.
    if (line_ < file_.size()) {
        ++line_;
        column_ = 0;
    }
}

bool LineWords::lastOnItsLine(const Word& w) const {
    const std::string& l = file_.line(w.line);
    for (std::size_t i = w.column + w.text.size(); i < l.size(); ++i)
        if (!separator(l[i])) return false;
    return true;
}

bool LineWords::firstOnItsLine(const Word& w) const {
    const std::string& l = file_.line(w.line);
    for (std::size_t i = 0; i < w.column; ++i)
        if (!separator(l[i])) return false;
    return true;
}

std::optional<long> WholeNumberLine(std::string_view text) {
    const std::string_view t = foundation::TrimBlanks(text);
    // Only one leading minus is allowed, and a plus is rejected. A blank text or a lone "-" gives
    // nullopt.
    std::size_t i = (!t.empty() && t[0] == '-') ? 1 : 0;
    if (i >= t.size()) return std::nullopt;
    for (std::size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return std::nullopt;
    std::int32_t v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // Digits were already checked, so from_chars fails only on overflow. "2147483648" gives
    // nullopt, "-2147483648" fits, and "  -12 " gives -12.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

} // namespace ostrel
