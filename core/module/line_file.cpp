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
            const std::size_t endLen = (bytes[e] == '\r' && e + 1 < n && bytes[e + 1] == '\n') ? 2 : 1;
            l.end.assign(bytes.substr(e, endLen));
            e += endLen;
        }
        f.lines_.push_back(std::move(l));
        start = e;
    }
    if (!f.lines_.empty() && !f.lines_.front().end.empty()) f.newEnd_ = f.lines_.front().end;
    return f;
}

std::optional<LineFile> LineFile::Read(const std::filesystem::path& path, foundation::Reporter& reporter,
                                       std::string_view module, std::string_view procedure) {
    std::error_code ec;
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
    if (!lines_.empty() && lines_.back().end.empty()) lines_.back().end = newEnd_;
}

void LineFile::replace(std::size_t i, std::string text) {
    lines_[i].text = std::move(text);
}

void LineFile::insert(std::size_t i, std::string text) {
    if (i >= lines_.size()) {
        append(std::move(text));
        return;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(i), Line{std::move(text), newEnd_});
}

void LineFile::append(std::string text) {
    endLastLine();
    lines_.push_back(Line{std::move(text), newEnd_});
}

void LineFile::erase(std::size_t i) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
}

std::string LineFile::bytes() const {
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
    return foundation::BackupAndReplace(path, bytes(), moduleDir, clock, reporter, module, procedure);
}

std::optional<long> WholeNumberLine(std::string_view text) {
    const std::string_view t = foundation::TrimBlanks(text);
    std::size_t i = (!t.empty() && t[0] == '-') ? 1 : 0;
    if (i >= t.size()) return std::nullopt;
    for (std::size_t k = i; k < t.size(); ++k)
        if (t[k] < '0' || t[k] > '9') return std::nullopt;
    std::int32_t v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return std::nullopt;
    return v;
}

} // namespace ostrel
