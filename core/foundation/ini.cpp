/*
 * Reads and writes INI text by keeping one parsed copy of each file per path. load reparses a file
 * only when its size or write time differs from the cached copy. File::parse splits the bytes into
 * line spans, then indexes sections and their keys by trimmed lower-case name. Reads look up a
 * key's line and take the value from its content. Writes build the whole new text with withKey,
 * which splices into the original bytes so untouched lines keep their exact bytes, then replace
 * the file and reparse that text into the cache. TextWithKeys runs the same splicing for several
 * keys without writing anything.
 */
#include "core/foundation/ini.h"

#include <exception>
#include <new>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "core/foundation/files.h"
#include "core/foundation/text.h"

namespace foundation {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNoFile = "INI file has not been specifyed!";
constexpr const char* kCannotRead = "Can not read the ini file!";
constexpr const char* kCannotWrite = "Failed to write to the ini file!";
// Set by TextWithKeys and WriteString whenever Accepts returns false for a section, key or value.
constexpr const char* kRefused =
    "Refused: a line break in an INI section, key or value, or a section or key that is empty "
    "or holds a character that would change the file's structure!";

// Value text: after the first "=", blanks trimmed, one enclosing pair of quotes removed.
std::string_view valueOf(std::string_view content) {
    // Only called on lines the parser indexed as keys, so eq is always found; the value starts
    // after the first "=", so "a=b=c" gives "b=c".
    const std::size_t eq = content.find('=');
    std::string_view v = TrimBlanks(content.substr(eq + 1));
    // A pair is removed only when both ends hold the same quote: "'x'" gives x, while "'x\"" and a
    // lone quote character of size 1 stay as written.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// The first n - 1 characters (UTF-8 code points) of the text.
std::string cutToBuffer(std::string_view v, int n) {
    // n counts room for a terminator, so n of 1 or less leaves nothing.
    if (n <= 1) return {};
    std::size_t chars = 0;
    const auto limit = static_cast<std::size_t>(n - 1);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const auto c = static_cast<unsigned char>(v[i]);
        // A character starts at each byte that is not a continuation byte (10xxxxxx), so the cut
        // never splits a code point: with n=3, "aéb" (bytes a, C3, A9, b) hits its third start at
        // index 3 and returns "aé".
        if ((c & 0xC0) != 0x80) {
            if (chars == limit) return std::string(v.substr(0, i));
            ++chars;
        }
    }
    return std::string(v);
}

// Takes an optional sign and the digits after it, stopping at the first non-digit: "12abc" gives
// 12, and "abc" or an empty text gives 0. Blanks before the sign are not skipped, but valueOf has
// already trimmed them.
std::int32_t leadingInt(std::string_view v) {
    std::size_t i = 0;
    bool neg = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) {
        neg = v[i] == '-';
        ++i;
    }
    long long x = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        x = x * 10 + (v[i] - '0');
        // Saturating at 2^31 keeps x from overflowing on long digit runs and still lets
        // "-2147483648" come out exact; a positive 2147483648 is clamped to 2147483647 below.
        if (x > 2147483648LL) x = 2147483648LL;  // saturate; clamped below
    }
    if (neg) x = -x;
    if (x > 2147483647LL) x = 2147483647LL;
    return static_cast<std::int32_t>(x);
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

// One parsed file: its raw bytes, their line spans and the section/key index, plus the size and
// write time that load compares to decide whether the copy is still current.
struct IniLayer::File {
    struct Line {
        std::size_t begin = 0;   // first byte of the content
        std::size_t end = 0;     // one past the content
        std::size_t next = 0;    // one past the line end
    };
    struct Section {
        // Index into lines of the section's header line.
        std::size_t line = 0;
        std::size_t lastContent = 0;  // last non-blank line of the section
        std::unordered_map<std::string, std::size_t> keys;  // lower-case key -> first line
    };

    std::uintmax_t size = 0;
    fs::file_time_type mtime{};
    std::string bytes;
    std::string eol = "\r\n";  // line end used for new lines: the file's first one
    std::vector<Line> lines;
    std::vector<Section> sections;
    std::unordered_map<std::string, std::size_t> sectionIndex;  // lower-case name -> first

    // The line's text without its line end; i must be a valid index into lines.
    std::string_view content(std::size_t i) const {
        return std::string_view(bytes).substr(lines[i].begin, lines[i].end - lines[i].begin);
    }

    // Rebuilds every index from data; all offsets point into bytes, so bytes must not change
    // without a new parse.
    void parse(std::string data) {
        bytes = std::move(data);
        lines.clear();
        sections.clear();
        sectionIndex.clear();
        // Reset so that a file with no line break at all gets CRLF for any lines added to it.
        eol = "\r\n";
        bool eolKnown = false;
        std::size_t i = 0;
        // Skipping the mark keeps it out of the first line's content, so a header on the first
        // line still begins with "[".
        if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) i = 3;  // the mark stays in the bytes
        const std::size_t n = bytes.size();
        while (i < n) {
            Line l;
            l.begin = i;
            std::size_t j = bytes.find_first_of("\r\n", i);
            if (j == std::string::npos) j = n;
            l.end = j;
            if (j < n) {
                std::size_t k = j + 1;
                // CR followed by LF is one line end, and a lone CR or LF also ends a line: for
                // "a\r\nb" the first line has end 1 and next 3.
                if (bytes[j] == '\r' && k < n && bytes[k] == '\n') ++k;
                // Only the first line end found sets eol, so in a file that mixes styles, added
                // lines follow the style of its first line.
                if (!eolKnown) {
                    eol = bytes.substr(j, k - j);
                    eolKnown = true;
                }
                l.next = k;
            } else {
                // An unterminated last line has next == end, which withKey uses to tell it apart
                // from a terminated one.
                l.next = n;
            }
            lines.push_back(l);
            i = l.next;
        }
        for (std::size_t li = 0; li < lines.size(); ++li) {
            const std::string_view c = TrimBlanks(content(li));
            if (c.empty()) continue;
            // Any trimmed line starting with "[" is a header; the name runs to the first "]" or,
            // if there is none, to the end of the line, so "[ Main " indexes as "main".
            if (c.front() == '[') {
                std::string_view name = c.substr(1);
                const std::size_t close = name.find(']');
                if (close != std::string_view::npos) name = name.substr(0, close);
                Section s;
                // lastContent starts at the header, so a key added to an empty section goes right
                // after the header.
                s.line = li;
                s.lastContent = li;
                sections.push_back(std::move(s));
                // emplace keeps the first section of a name in the index; a later duplicate header
                // still gets its own entry and collects the keys under it, but find never reaches
                // them.
                sectionIndex.emplace(ToLowerAscii(TrimBlanks(name)), sections.size() - 1);
                continue;
            }
            if (sections.empty()) continue;  // lines before the first section are kept, unread
            Section& s = sections.back();
            // Every non-blank line, key or not, moves the section's end, so a new key lands after
            // the last such line and before any trailing blank lines.
            s.lastContent = li;
            const std::size_t eq = c.find('=');
            if (eq == std::string_view::npos) continue;
            const std::string_view key = TrimBlanks(c.substr(0, eq));
            // emplace keeps the first of duplicate keys, and both reads and writes use that line.
            if (!key.empty()) s.keys.emplace(ToLowerAscii(key), li);
        }
    }

    // Line of section/key, or npos.
    std::size_t find(std::string_view section, std::string_view key) const {
        // Both names are trimmed and lower-cased exactly as parse stored them.
        const auto s = sectionIndex.find(ToLowerAscii(TrimBlanks(section)));
        if (s == sectionIndex.end()) return std::string::npos;
        const auto k = sections[s->second].keys.find(ToLowerAscii(TrimBlanks(key)));
        return k == sections[s->second].keys.end() ? std::string::npos : k->second;
    }
};

IniLayer::IniLayer(Reporter& reporter) : reporter_(reporter) {}

// Returns the complete new file text with key set to value. A null f means there is no file, so a
// fresh section is produced. Otherwise the key's line is rewritten, or a line is added to its
// section, or a new section is appended.
std::string IniLayer::withKey(const File* f, std::string_view section, std::string_view key, std::string_view value) {
    std::string out;
    const std::string eol = f ? f->eol : std::string("\r\n");
    auto keyLine = [&] {
        std::string l(key);
        l += '=';
        l += value;
        return l;
    };
    if (!f) {
        // Section "Main", key "Size" and value "10" give "[Main]\r\nSize=10\r\n".
        out = "[" + std::string(section) + "]" + eol + keyLine() + eol;
    } else {
        const std::string& b = f->bytes;
        const std::size_t line = f->find(section, key);
        if (line != std::string::npos) {
            // Keep the key as written in the file, the "=" and any blanks after it.
            const auto& l = f->lines[line];
            // find only returns lines with "=", so this stays inside the line; everything from
            // after the blanks to the line end is replaced, so "Size = 10" with value 20 becomes
            // "Size = 20".
            std::size_t cut = b.find('=', l.begin) + 1;
            while (cut < l.end && (b[cut] == ' ' || b[cut] == '\t')) ++cut;
            out.reserve(b.size() + value.size());
            out.append(b, 0, cut);
            out += value;
            out.append(b, l.end, std::string::npos);
        } else {
            // Both callers pass trimmed names, so lower-casing alone matches the parser's index.
            const auto s = f->sectionIndex.find(ToLowerAscii(section));
            if (s != f->sectionIndex.end()) {
                const auto& last = f->lines[f->sections[s->second].lastContent];
                out.append(b, 0, last.end);
                // The new line follows the section's last non-blank line and reuses that line's
                // own end. If that was the unterminated last line, eol is inserted instead, so
                // "[A]\nx=1" plus k=v gives "[A]\nx=1\nk=v", which stays unterminated.
                out += last.next > last.end ? b.substr(last.end, last.next - last.end) : eol;
                out += keyLine();
                // The old line end (or none, at the end of an unterminated file) follows.
                if (last.next > last.end) out += eol;
                out.append(b, last.next, std::string::npos);
            } else {
                out = b;
                // A line end is added before the new header only when the text lacks a trailing
                // one and is not just the byte-order mark, so the header never joins the last
                // line.
                if (!out.empty() && out.back() != '\n' && out.back() != '\r' &&
                    out != "\xEF\xBB\xBF")
                    out += eol;
                out += "[" + std::string(section) + "]" + eol + keyLine() + eol;
            }
        }
    }
    return out;
}

// Every key is checked before any work is done, and the path gets the same link and replaceability
// checks a write would get. The keys are then applied in order over the cached parse; a missing
// file starts from no text.
std::optional<std::string> IniLayer::TextWithKeys(const std::string& path, const std::vector<Key>& keys) {
    gIniError.clear();
    if (path.empty()) {
        gIniError = kNoFile;
        return std::nullopt;
    }
    for (const Key& k : keys)
        if (!Accepts(k.section, k.key, k.value)) {
            gIniError = kRefused;
            return std::nullopt;
        }
    try {
        const fs::path target = PathFromUtf8(path);
        if (const std::string why = LinkLeavesFolder(target, target.parent_path(), "its folder"); !why.empty()) {
            gIniError = kCannotWrite;
            logErr(reporter_, "Win32API", "WriteString", err::PathFileAccess,
                   std::string(ErrorDescription(err::PathFileAccess)) + ": " + why);
            return std::nullopt;
        }
        // A non-empty reason from WhyNotReplaceable is carried into gIniError after the write
        // message.
        if (const std::string why = WhyNotReplaceable(target, target.parent_path()); !why.empty()) {
            gIniError = std::string(kCannotWrite) + " (" + why + ")";
            return std::nullopt;
        }
        std::error_code ec;
        const File* f = load(path);
        // A missing file is accepted because withKey creates it, but a path that exists and could
        // not be loaded fails rather than having its contents replaced; symlink_status makes a
        // dangling link count as existing.
        if (!f && fs::exists(fs::symlink_status(target, ec))) {
            gIniError = kCannotRead;
            return std::nullopt;
        }
        // Each key over the text the previous ones left, parsed again: a few keys, small files.
        File scratch;
        const File* now = f;
        for (const Key& k : keys) {
            std::string next = withKey(now, TrimBlanks(k.section), TrimBlanks(k.key), TrimBlanks(k.value));
            scratch.parse(std::move(next));
            // scratch is reparsed after each key, so the next key sees the lines and sections
            // added before it, and two keys for the same new section end up in one section.
            now = &scratch;
        }
        // With no keys, the loaded text, or an empty text for a missing file, is returned
        // unchanged.
        if (now == f) return f ? f->bytes : std::string();
        return scratch.bytes;
    } catch (const std::bad_alloc&) {
        logErr(reporter_, "Win32API", "TextWithKeys", 7, "Out of memory");
    } catch (const std::exception& e) {
        logErr(reporter_, "Win32API", "TextWithKeys", 51, e.what());
    }
    return std::nullopt;
}

// Key "[x" would read back as a header, section "a]b" would be cut at "]", and key "a=b" would
// split at its "="; a value may still hold "=".
bool IniLayer::Accepts(std::string_view section, std::string_view key, std::string_view value) {
    // Anything that would add a line or turn the written line into something else is refused.
    return !hasLineBreak(section) && !hasLineBreak(key) && !hasLineBreak(value) &&
           !TrimBlanks(section).empty() && !TrimBlanks(key).empty() &&
           section.find(']') == std::string_view::npos && key.find('=') == std::string_view::npos &&
           TrimBlanks(key).front() != '[';
}
IniLayer::~IniLayer() = default;

// The next load of each path reads and parses the file from disk again.
void IniLayer::invalidate() { cache_.clear(); }

// The returned pointer is owned by cache_ and stays valid only until that path's entry is next
// replaced, erased or invalidated.
IniLayer::File* IniLayer::load(const std::string& path) {
    const fs::path p = PathFromUtf8(path);
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    if (ec) {
        cache_.erase(path);  // missing or unreadable: every key reads as absent
        return nullptr;
    }
    const auto mtime = fs::last_write_time(p, ec);
    auto it = cache_.find(path);
    // A matching size and write time count as unchanged; a failed time query (ec set) forces a
    // reread.
    if (it != cache_.end() && !ec && it->second->size == size && it->second->mtime == mtime)
        return it->second.get();
    auto bytes = ReadFileBytes(p);
    if (!bytes) {
        cache_.erase(path);
        return nullptr;
    }
    auto f = std::make_unique<File>();
    f->size = size;
    f->mtime = mtime;
    f->parse(std::move(*bytes));
    File* raw = f.get();
    // Assigning replaces, and so frees, any earlier parse of the same path.
    cache_[path] = std::move(f);
    return raw;
}

// An absent file, section or key gives "" with gIniError left clear; only an empty path sets it.
// For 'Name = "ab c"' with the default n the result is ab c.
std::string IniLayer::ReadString(const std::string& path, std::string_view section,
                                 std::string_view key, int n) {
    gIniError.clear();
    if (path.empty()) {
        gIniError = kNoFile;
        return "";
    }
    try {
        const File* f = load(path);
        if (!f) return "";
        const std::size_t line = f->find(section, key);
        if (line == std::string::npos) return "";
        return cutToBuffer(valueOf(f->content(line)), n);
    } catch (const std::bad_alloc&) {
        logErr(reporter_, "Win32API", "ReadString", 7, "Out of memory");
    } catch (const std::exception& e) {
        logErr(reporter_, "Win32API", "ReadString", 51, e.what());
    } catch (...) {
        logErr(reporter_, "Win32API", "ReadString", 51, "Internal error");
    }
    return "";
}

// Unlike ReadString, an absent file or key sets kCannotRead, so callers can tell a missing key
// from a stored 0.
std::int32_t IniLayer::ReadInt(const std::string& path, std::string_view section,
                               std::string_view key) {
    gIniError.clear();
    if (path.empty()) {
        gIniError = kNoFile;
        return 0;
    }
    try {
        const File* f = load(path);
        const std::size_t line = f ? f->find(section, key) : std::string::npos;
        if (line == std::string::npos) {
            gIniError = kCannotRead;
            return 0;
        }
        // " -5x" is trimmed by valueOf and gives -5.
        return leadingInt(valueOf(f->content(line)));
    } catch (const std::bad_alloc&) {
        logErr(reporter_, "Win32API", "ReadInt", 7, "Out of memory");
    } catch (const std::exception& e) {
        logErr(reporter_, "Win32API", "ReadInt", 51, e.what());
    } catch (...) {
        logErr(reporter_, "Win32API", "ReadInt", 51, "Internal error");
    }
    return 0;
}

bool IniLayer::WriteString(const std::string& path, std::string_view section, std::string_view key,
                           std::string_view value) {
    gIniError.clear();
    if (path.empty()) {
        gIniError = kNoFile;
        return false;
    }
    // Checked before trimming: blanks around names are allowed, line breaks anywhere are not.
    if (!Accepts(section, key, value)) {
        gIniError = kRefused;
        return false;
    }
    // Names are trimmed as the reader trims them when it indexes a file, so what is written
    // is found again (and a second write replaces instead of appending a twin section).
    // The value too: reading trims it, and blanks written in front of it would pile up with
    // every write, since a rewrite keeps the blanks after "=".
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    value = TrimBlanks(value);
    try {
        const File* f = load(path);
        // The new text is built from the cached parse before anything touches the disk.
        std::string out = withKey(f, section, key, value);
        // An INI file is written only inside its own folder (the module's registry INI inside
        // the module, the settings inside the program's folder): a link placed there by a
        // shared module does not lead the keys into another file.
        const fs::path target = PathFromUtf8(path);
        if (const std::string why = LinkLeavesFolder(target, target.parent_path(), "its folder"); !why.empty()) {
            gIniError = kCannotWrite;
            logErr(reporter_, "Win32API", "WriteString", err::PathFileAccess,
                   std::string(ErrorDescription(err::PathFileAccess)) + ": " + why);
            return false;
        }
        // On failure the cache entry is left as it was, so a file unchanged on disk is still read
        // from its old parse.
        if (!AtomicWriteFile(target, out, nullptr, /*flushToDisk=*/false)) {
            gIniError = kCannotWrite;
            return false;
        }
        // Keep the cache in step with what was written.
        std::error_code ec;
        const fs::path p = PathFromUtf8(path);
        auto nf = std::make_unique<File>();
        // Size and time are read back from disk so the next load finds them equal and reuses this
        // parse; if either query fails the entry is dropped, and the next load rereads the file.
        nf->size = fs::file_size(p, ec);
        if (!ec) nf->mtime = fs::last_write_time(p, ec);
        if (ec) {
            cache_.erase(path);
        } else {
            // The written text itself is parsed, so the cache matches the new file without reading
            // it back.
            nf->parse(std::move(out));
            cache_[path] = std::move(nf);
        }
        return true;
    } catch (const std::bad_alloc&) {
        logErr(reporter_, "Win32API", "WriteString", 7, "Out of memory");
    } catch (const std::exception& e) {
        logErr(reporter_, "Win32API", "WriteString", 51, e.what());
    } catch (...) {
        logErr(reporter_, "Win32API", "WriteString", 51, "Internal error");
    }
    return false;
}

}  // namespace foundation
