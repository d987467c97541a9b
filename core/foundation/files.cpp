#include "core/foundation/files.h"

#include <algorithm>
#include <charconv>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

#include <thread>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <io.h>
#include <process.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace foundation {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxReadSize = 0x7FFFFFFF;

std::string errnoText(int e) { return std::generic_category().message(e); }

// Bytes file writes may still put on disk; negative: no limit (see DiskSpaceLimit).
std::intmax_t gDiskSpaceLeft = -1;

// File steps left before the simulated kill; negative: none (see SimulatedKill).
int gStepsBeforeKill = -1;
bool gKilled = false;

// Counts one file step; false once the simulated kill has happened (this step included).
bool alive() {
    if (gKilled) return false;
    if (gStepsBeforeKill < 0) return true;
    if (gStepsBeforeKill == 0) {
        gKilled = true;
        return false;
    }
    --gStepsBeforeKill;
    return true;
}

void renameFile(const fs::path& from, const fs::path& to, std::error_code& ec) {
    if (!alive()) {
        ec = std::make_error_code(std::errc::io_error);
        return;
    }
    fs::rename(from, to, ec);
}

void removeFile(const fs::path& path) {
    if (!alive()) return;
    std::error_code ec;
    fs::remove(path, ec);
}

// Makes a rename in folder last through a power cut (where the system allows it).
void syncFolder(const fs::path& folder) {
#ifndef _WIN32
    if (!alive()) return;
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
#else
    (void)folder;
#endif
}

// A write cut off by the process's file-size limit must fail with EFBIG like any other write
// error, so its temporary file is removed and the failure reported; by default the signal
// ends the program on the spot.
void ignoreFileSizeSignal() {
#if !defined(_WIN32) && defined(SIGXFSZ)
    static const bool done = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)done;
#endif
}

// fwrite through the full-disk seam.
bool putBytes(std::FILE* f, const char* data, std::size_t n) {
    if (gKilled) {
        errno = EIO;
        return false;
    }
    if (!alive()) {
        // Killed part-way through this write.
        std::fwrite(data, 1, n / 2, f);
        std::fflush(f);
        errno = EIO;
        return false;
    }
    std::size_t allowed = n;
    if (gDiskSpaceLeft >= 0 && static_cast<std::uintmax_t>(gDiskSpaceLeft) < n)
        allowed = static_cast<std::size_t>(gDiskSpaceLeft);
    const std::size_t written = allowed == 0 ? 0 : std::fwrite(data, 1, allowed, f);
    if (gDiskSpaceLeft >= 0) gDiskSpaceLeft -= static_cast<std::intmax_t>(written);
    if (written == n) return true;
    if (written == allowed) {
        // Hand what fit to the file, as a full disk would, then fail.
        std::fflush(f);
        errno = ENOSPC;
    }
    return false;
}

// Flushes, syncs (when asked) and closes f; the first failure is put into why.
bool finishFile(std::FILE* f, const fs::path& path, bool ok, bool sync, std::string& why) {
    if (ok && !alive()) {
        ok = false;
        why = "cannot flush " + path.string() + ": " + errnoText(EIO);
    }
    if (ok && std::fflush(f) != 0) {
        ok = false;
        why = "cannot flush " + path.string() + ": " + errnoText(errno);
    }
#ifdef _WIN32
    if (ok && sync && _commit(_fileno(f)) != 0) {
#else
    if (ok && sync && ::fsync(fileno(f)) != 0) {
#endif
        ok = false;
        why = "cannot sync " + path.string() + ": " + errnoText(errno);
    }
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        why = "cannot close " + path.string() + ": " + errnoText(errno);
    }
    return ok;
}

std::FILE* openNew(const fs::path& path, bool exclusive) {
    if (!alive()) {
        errno = EIO;
        return nullptr;
    }
#ifdef _WIN32
    return _wfopen(path.c_str(), exclusive ? L"wbx" : L"wb");
#else
    return std::fopen(path.c_str(), exclusive ? "wbx" : "wb");
#endif
}

std::FILE* openForReading(const fs::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

// Writes all bytes to a new file (never one that exists, nor through a link placed at its
// name); with sync, forces them to the disk before it is closed.
bool writeWholeFile(const fs::path& path, std::string_view bytes, bool sync, std::string& why) {
    ignoreFileSizeSignal();
    std::FILE* f = openNew(path, true);
    if (!f) {
        why = "cannot create " + path.string() + ": " + errnoText(errno);
        return false;
    }
    bool ok = bytes.empty() || putBytes(f, bytes.data(), bytes.size());
    if (!ok) why = "cannot write " + path.string() + ": " + errnoText(errno);
    return finishFile(f, path, ok, sync, why);
}

// A free name beside target for writing it before a rename:
// ".ostrel-tmp-<name>.tmp<tick>_<counter>" (IsOurTemporaryName); empty when none is free.
fs::path freeTemporaryName(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    const auto tick =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::error_code ec;
    const fs::path dir = target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string suffix =
            ".tmp" + std::to_string(tick % 1000000007ull) + "_" + std::to_string(counter.fetch_add(1));
        fs::path candidate = dir / (PathFromUtf8(kTemporaryPrefix).native() + target.filename().native() +
                                    PathFromUtf8(suffix).native());
        if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
    }
    return {};
}

// Copies from to a new file `to` (never replacing one): written under a temporary name,
// forced to the disk, then renamed, so `to` is the whole copy or absent, also after a kill.
// A copy that could not be made whole is removed: a partial backup only takes space that the
// next save needs, and could be mistaken for a good copy.
bool copyWholeFile(const fs::path& from, const fs::path& to, std::string& why) {
    ignoreFileSizeSignal();
    const fs::path tmp = freeTemporaryName(to);
    if (tmp.empty()) {
        why = "no free temporary name beside " + to.string();
        return false;
    }
    std::FILE* in = openForReading(from);
    if (!in) {
        why = "cannot read " + from.string() + ": " + errnoText(errno);
        return false;
    }
    std::FILE* out = openNew(tmp, true);
    if (!out) {
        why = "cannot create " + tmp.string() + ": " + errnoText(errno);
        std::fclose(in);
        return false;
    }
    bool ok = true;
    std::string buffer(1 << 16, '\0');
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), in);
        if (n > 0 && !putBytes(out, buffer.data(), n)) {
            ok = false;
            why = "cannot write " + to.string() + ": " + errnoText(errno);
            break;
        }
        if (n < buffer.size()) {
            if (std::ferror(in)) {
                ok = false;
                why = "cannot read " + from.string() + ": " + errnoText(errno);
            }
            break;
        }
    }
    std::fclose(in);
    ok = finishFile(out, to, ok, true, why);
    if (ok) {
        std::error_code ec;
        renameFile(tmp, to, ec);
        if (ec) {
            ok = false;
            why = "cannot rename " + tmp.string() + " to " + to.string() + ": " + ec.message();
        }
    }
    if (!ok) {
        removeFile(tmp);
        return false;
    }
    syncFolder(to.parent_path());
    return true;
}

// Why path must not be replaced, or "": a folder stands there, or the file (or, where
// folders have write permissions, its folder) is read-only. The permission bits are looked at
// and not only the access check, so a read-only file is kept also for the administrator, who
// may write anything.
std::string replaceRefusal(const fs::path& target) {
    std::error_code ec;
    const auto st = fs::status(target, ec);
    if (fs::is_directory(st)) return FolderInPlaceOfFile(target);
    constexpr auto anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if (fs::is_regular_file(st)) {
        bool readOnly = (st.permissions() & anyWrite) == fs::perms::none;
#ifndef _WIN32
        if (!readOnly && ::access(target.c_str(), W_OK) != 0 && errno == EACCES) readOnly = true;
#endif
        if (readOnly)
            return target.string() +
                   " is read-only and was not replaced: make it writable to save it";
    }
#ifndef _WIN32
    // (A read-only attribute on a Windows folder does not keep files in it from changing.)
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const auto dst = fs::status(dir, ec);
    if (fs::is_directory(dst) && (dst.permissions() & anyWrite) == fs::perms::none)
        return "the folder " + dir.string() + " is read-only: " + target.filename().string() +
               " cannot be replaced there";
#endif
    return {};
}

std::string stampOf(std::chrono::system_clock::time_point when) {
    const std::tm tm = LocalTime(when);
    char buf[64];
    return std::string(buf, std::strftime(buf, sizeof buf, "%Y-%m-%d_%H.%M.%S_", &tm));
}

}  // namespace

std::string WhyNotReplaceable(const fs::path& path, const fs::path& folder) {
    if (std::string why = LinkLeavesFolder(path, folder, "its folder"); !why.empty()) return why;
    return replaceRefusal(path);
}

fs::path PathFromUtf8(std::string_view text) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string PathToUtf8(const fs::path& path) {
    const std::u8string u = path.u8string();
    return std::string(reinterpret_cast<const char*>(u.data()), u.size());
}

bool FileExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::optional<std::uintmax_t> RegularFileSize(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return size;
}

std::string FolderInPlaceOfFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return {};
    return path.string() + " is a folder, not a file: rename or remove that folder, then try again";
}

std::optional<std::string> ReadFileBytes(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const auto size = fs::file_size(path, ec);
    if (ec || size > kMaxReadSize) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    if (in.bad()) return std::nullopt;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

fs::path BackupFile(std::string_view fileName, const fs::path& moduleDir, const Clock& clock) {
    fs::path folder = moduleDir / "backup";
    try {
        const std::string stamp = stampOf(clock.now());
        std::error_code ec;
        fs::create_directories(folder, ec);
        const fs::path name = PathFromUtf8(fileName);
        fs::path candidate = folder / (PathFromUtf8(stamp).native() + name.native());
        // A second save within the same second must not replace the earlier copy.
        const std::string base = stamp.substr(0, stamp.size() - 1);  // without the final "_"
        for (int k = 2; k < 100000 && fs::exists(fs::symlink_status(candidate, ec)); ++k)
            candidate = folder / (PathFromUtf8(base + "_" + std::to_string(k) + "_").native() + name.native());
        return candidate;
    } catch (...) {
        return folder;
    }
}

namespace {

// The file a write to path reaches: links in its folders and in the file itself followed,
// also a link whose target does not exist yet.
fs::path realPathOf(const fs::path& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec) p = path;
    for (int hops = 0; hops < 40; ++hops) {
        fs::path parent = fs::weakly_canonical(p.parent_path(), ec);
        if (ec) parent = p.parent_path();
        p = parent / p.filename();
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) return p;
        p = to.is_absolute() ? to : parent / to;
    }
    return p;
}

bool lexicallyInside(const fs::path& p, const fs::path& folder) {
    const fs::path rel = p.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

// The file a write to path replaces: a link is replaced through its target, so the link stays.
fs::path replacedFile(const fs::path& path) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        fs::path resolved = fs::canonical(path, ec);
        if (!ec) return resolved;
    }
    return path;
}

// Writes bytes to a fresh temporary file beside target (forced to the disk with sync); on
// failure nothing of it remains and why says what failed.
bool writeTemporary(const fs::path& target, std::string_view bytes, bool sync, fs::path& tmp, std::string& why) {
    tmp = freeTemporaryName(target);
    if (tmp.empty()) {
        why = "no free temporary name beside " + target.string();
        return false;
    }
    if (writeWholeFile(tmp, bytes, sync, why)) {
        std::error_code ec;
        const auto st = fs::status(target, ec);
        if (!ec && fs::exists(st)) fs::permissions(tmp, st.permissions(), ec);
        return true;
    }
    removeFile(tmp);
    tmp.clear();
    return false;
}

std::string joinNames(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
        out += names[i];
    }
    return out;
}

}  // namespace

std::string LinkLeavesFolder(const fs::path& path, const fs::path& folder, std::string_view folderName) {
    try {
        std::error_code ec;
        const fs::path base = folder.empty() ? fs::path(".") : folder;
        fs::path realFolder = fs::weakly_canonical(base, ec);
        if (ec) realFolder = fs::absolute(base, ec);
        const fs::path real = realPathOf(path);
        if (lexicallyInside(real.lexically_normal(), realFolder.lexically_normal())) return {};
        // Name the link nearest to the file on the way: that is the one to remove.
        fs::path link = path;
        fs::path target = real;
        for (fs::path p = path; !p.empty() && p.has_relative_path(); p = p.parent_path()) {
            if (fs::is_symlink(fs::symlink_status(p, ec))) {
                link = p;
                target = fs::read_symlink(p, ec);
                break;
            }
            if (p == p.parent_path()) break;
        }
        return PathToUtf8(link) + " is a link to " + PathToUtf8(target) + ", outside " + std::string(folderName) +
               " " + PathToUtf8(folder) + ": " + PathToUtf8(path.filename()) +
               " was not written (links are followed only inside " + std::string(folderName) + ")";
    } catch (const std::exception& e) {
        return PathToUtf8(path) + " was not written: its real place could not be found (" + e.what() + ")";
    }
}

bool IsLeftTemporaryName(std::string_view name) {
    const std::size_t at = name.rfind(".tmp");
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view rest = name.substr(at + 4);
    const std::size_t bar = rest.find('_');
    if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) return false;
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (i != bar && (rest[i] < '0' || rest[i] > '9')) return false;
    return true;
}

std::vector<std::string> RemoveLeftTemporaryFiles(const fs::path& moduleDir, Reporter& reporter,
                                                  std::string_view module, std::string_view procedure) {
    std::vector<std::string> removed;
    try {
        auto sweep = [&](const fs::path& dir, const std::string& prefix) {
            std::error_code ec;
            std::vector<fs::path> found;
            for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
                const auto st = it->symlink_status(ec);
                if (ec || !(fs::is_regular_file(st) || fs::is_symlink(st))) continue;
                if (IsLeftTemporaryName(PathToUtf8(it->path().filename()))) found.push_back(it->path());
            }
            std::sort(found.begin(), found.end());
            for (const fs::path& f : found) {
                std::error_code rec;
                if (fs::remove(f, rec)) removed.push_back(prefix + PathToUtf8(f.filename()));
            }
        };
        std::error_code ec;
        if (moduleDir.empty() || !fs::is_directory(moduleDir, ec)) return removed;
        sweep(moduleDir, "");
        const fs::path backup = moduleDir / "backup";
        if (fs::is_directory(backup, ec) && LinkLeavesFolder(backup, moduleDir, "the module folder").empty())
            sweep(backup, "backup/");
        if (!removed.empty())
            logErr(reporter, module, procedure, "0",
                   "Removed " + std::to_string(removed.size()) + " temporary file" +
                       (removed.size() == 1 ? "" : "s") + " that an interrupted save left in " +
                       PathToUtf8(moduleDir) + ": " + joinNames(removed));
    } catch (const std::exception& e) {
        logErr(reporter, module, procedure, err::PathFileAccess, e.what());
    }
    return removed;
}

bool AtomicWriteFile(const fs::path& path, std::string_view bytes, std::string* error, bool flushToDisk) {
    std::string why;
    fs::path tmp;
    try {
        const fs::path target = replacedFile(path);
        why = replaceRefusal(target);
        if (why.empty() && writeTemporary(target, bytes, flushToDisk, tmp, why)) {
            std::error_code ec;
            renameFile(tmp, target, ec);
            if (!ec) {
                if (flushToDisk) syncFolder(target.parent_path());
                return true;
            }
            why = "cannot replace " + target.string() + ": " + ec.message();
        }
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
        why = "unexpected failure";
    }
    if (!tmp.empty()) removeFile(tmp);
    if (error) *error = why;
    return false;
}

bool BackupAndReplace(const fs::path& path, std::string_view bytes, const fs::path& moduleDir,
                      const Clock& clock, Reporter& reporter, std::string_view module,
                      std::string_view procedure) {
    return BackupAndReplaceAll({FileReplacement{path, bytes, procedure}}, moduleDir, clock, reporter, module);
}

namespace {

// ---- the program's name, the lock ----------------------------------------------------------

std::string& programNameText() {
    static std::string name = "ostrel";
    return name;
}

long processId() {
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

std::string holderText() { return ProgramName() + " (process " + std::to_string(processId()) + ")"; }

std::string lockHolderFallback(const std::string& text) {
    std::string t = text.substr(0, std::min<std::size_t>(text.size(), 200));
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r' || t.back() == ' ')) t.pop_back();
    return t.empty() ? std::string("another program") : t;
}

#ifndef _WIN32
std::string readHolder(int fd) {
    std::string text(256, '\0');
    const ssize_t n = ::pread(fd, text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return lockHolderFallback(text);
}
#else
// The lock covers one byte far past the holder's text, so others can read the text.
constexpr DWORD kLockOffsetHigh = 1;
std::string readHolder(HANDLE h) {
    std::string text(256, '\0');
    DWORD n = 0;
    OVERLAPPED ov{};
    if (!ReadFile(h, text.data(), static_cast<DWORD>(text.size()), &n, &ov)) n = 0;
    text.resize(n);
    return lockHolderFallback(text);
}
#endif

// Whether another program holds the module's lock now; its holder text then. Creates nothing.
bool lockHeldByOther(const fs::path& moduleDir, std::string& holder) {
    const fs::path path = moduleDir / PathFromUtf8(kLockName);
#ifndef _WIN32
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool held = false;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        held = errno == EWOULDBLOCK;
        if (held) holder = readHolder(fd);
    } else {
        ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return held;
#else
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    OVERLAPPED ov{};
    ov.OffsetHigh = kLockOffsetHigh;
    bool held = false;
    if (!LockFileEx(h, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov)) {
        held = true;
        holder = readHolder(h);
    } else {
        UnlockFileEx(h, 0, 1, 0, &ov);
    }
    CloseHandle(h);
    return held;
#endif
}

// ---- the journal ----------------------------------------------------------------------------

// A checksum of the new bytes, so the next open can tell a whole new file from an old one of
// the same size. Eight bytes a step: a save must stay close to a plain write.
std::uint64_t checksumOf(std::string_view b) {
    std::uint64_t h = 1469598103934665603ull ^ b.size();
    std::size_t i = 0;
    for (; i + 8 <= b.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, b.data() + i, 8);
        h = (h ^ w) * 1099511628211ull;
        h ^= h >> 29;
    }
    for (; i < b.size(); ++i) h = (h ^ static_cast<unsigned char>(b[i])) * 1099511628211ull;
    return h;
}

constexpr std::string_view kJournalMagic = "ostrel save journal 1";

// A path text with its tabs, line ends and '%' as %XX, so one entry stays one line.
std::string escapeField(std::string_view t) {
    std::string out;
    static const char* hex = "0123456789ABCDEF";
    for (const char c : t) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || c == '%') {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<std::string> unescapeField(std::string_view t) {
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '%') {
            out += t[i];
            continue;
        }
        if (i + 2 >= t.size()) return std::nullopt;
        unsigned v = 0;
        const auto r = std::from_chars(t.data() + i + 1, t.data() + i + 3, v, 16);
        if (r.ec != std::errc() || r.ptr != t.data() + i + 3) return std::nullopt;
        out += static_cast<char>(v);
        i += 2;
    }
    return out;
}

struct JournalEntry {
    fs::path target;  // module-relative
    fs::path tmp;     // module-relative
    fs::path backup;  // module-relative; empty when the file was new
    std::uintmax_t size = 0;
    std::uint64_t sum = 0;
};

struct Journal {
    std::string started;
    std::string program;
    std::vector<JournalEntry> files;
};

std::string journalText(const Journal& j) {
    std::string t(kJournalMagic);
    t += "\nstarted " + escapeField(j.started) + "\nprogram " + escapeField(j.program) + "\n";
    for (const JournalEntry& e : j.files) {
        char sum[17];
        std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(e.sum));
        t += "file\t" + escapeField(PathToUtf8(e.target.generic_u8string())) + "\t" +
             escapeField(PathToUtf8(e.tmp.generic_u8string())) + "\t" +
             escapeField(PathToUtf8(e.backup.generic_u8string())) + "\t" + std::to_string(e.size) + "\t" + sum + "\n";
    }
    t += "end " + std::to_string(j.files.size()) + "\n";
    return t;
}

// A module-relative path that stays in the module by its words (no root, no "..").
bool relativeInside(const fs::path& p) {
    if (p.empty() || p.has_root_path()) return false;
    for (const fs::path& part : p.lexically_normal())
        if (part == "..") return false;
    return true;
}

// The journal read and checked: this program's, whole, every path inside the module, every
// temporary one of ours, every backup in the backup folder. nullopt and why otherwise.
std::optional<Journal> readJournal(const fs::path& moduleDir, std::string& why) {
    const fs::path path = moduleDir / PathFromUtf8(kJournalName);
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) {
        why = "it is not a plain file";
        return std::nullopt;
    }
    const auto size = RegularFileSize(path);
    if (!size || *size > (1u << 20)) {
        why = "it is too large";
        return std::nullopt;
    }
    const auto bytes = ReadFileBytes(path);
    if (!bytes) {
        why = "it cannot be read";
        return std::nullopt;
    }
    std::vector<std::string_view> lines;
    std::string_view rest(*bytes);
    while (!rest.empty()) {
        const std::size_t nl = rest.find('\n');
        if (nl == std::string_view::npos) {
            why = "it is cut short";
            return std::nullopt;
        }
        lines.push_back(rest.substr(0, nl));
        rest.remove_prefix(nl + 1);
    }
    if (lines.size() < 4 || lines[0] != kJournalMagic || !lines[1].starts_with("started ") ||
        !lines[2].starts_with("program ") || lines.back() != "end " + std::to_string(lines.size() - 4)) {
        why = "its content is not that of a save journal of this program";
        return std::nullopt;
    }
    Journal j;
    j.started = unescapeField(lines[1].substr(8)).value_or("?");
    j.program = unescapeField(lines[2].substr(8)).value_or("?");
    for (std::size_t i = 3; i + 1 < lines.size(); ++i) {
        std::vector<std::string_view> f;
        std::string_view l = lines[i];
        for (std::size_t at; (at = l.find('\t')) != std::string_view::npos; l.remove_prefix(at + 1))
            f.push_back(l.substr(0, at));
        f.push_back(l);
        JournalEntry e;
        const auto target = f.size() == 6 && f[0] == "file" ? unescapeField(f[1]) : std::nullopt;
        const auto tmp = target ? unescapeField(f[2]) : std::nullopt;
        const auto backup = tmp ? unescapeField(f[3]) : std::nullopt;
        const bool numbers =
            backup && std::from_chars(f[4].data(), f[4].data() + f[4].size(), e.size).ptr == f[4].data() + f[4].size() &&
            f[5].size() == 16 &&
            std::from_chars(f[5].data(), f[5].data() + 16, e.sum, 16).ptr == f[5].data() + 16;
        if (!numbers) {
            why = "line " + std::to_string(i + 1) + " is not a file entry";
            return std::nullopt;
        }
        e.target = PathFromUtf8(*target);
        e.tmp = PathFromUtf8(*tmp);
        e.backup = PathFromUtf8(*backup);
        const bool ok = relativeInside(e.target) && relativeInside(e.tmp) &&
                        e.tmp.parent_path() == e.target.parent_path() &&
                        IsOurTemporaryName(PathToUtf8(e.tmp.filename())) &&
                        (e.backup.empty() || (relativeInside(e.backup) && e.backup.parent_path() == "backup"));
        if (!ok) {
            why = "line " + std::to_string(i + 1) + " names a file this program does not write";
            return std::nullopt;
        }
        // Links on the way are followed only inside the module.
        for (const fs::path& p : {e.target, e.tmp, e.backup})
            if (!p.empty() && !LinkLeavesFolder(moduleDir / p, moduleDir, "the module folder").empty()) {
                why = "line " + std::to_string(i + 1) + " leads out of the module";
                return std::nullopt;
            }
        j.files.push_back(std::move(e));
    }
    return j;
}

// Whether the file at path holds exactly size bytes with checksum sum.
bool holds(const fs::path& path, std::uintmax_t size, std::uint64_t sum) {
    const auto n = RegularFileSize(path);
    if (!n || *n != size) return false;
    const auto bytes = ReadFileBytes(path);
    return bytes && bytes->size() == size && checksumOf(*bytes) == sum;
}

std::vector<std::string> targetNames(const Journal& j) {
    std::vector<std::string> names;
    for (const JournalEntry& e : j.files) names.push_back(PathToUtf8(e.target.generic_u8string()));
    return names;
}

// Removes our temporary files in the module, its backup folder and the folders of link
// targets inside the module; the names removed, module-relative.
std::vector<std::string> sweepOurTemporaries(const fs::path& moduleDir) {
    std::vector<std::string> removed;
    std::error_code ec;
    std::vector<fs::path> folders{fs::path()};
    const fs::path backup = moduleDir / "backup";
    if (fs::is_directory(backup, ec) && LinkLeavesFolder(backup, moduleDir, "the module folder").empty())
        folders.push_back("backup");
    // A table reached through a link inside the module is written beside its target.
    fs::path realModule = fs::weakly_canonical(moduleDir, ec);
    if (ec) realModule = moduleDir;
    for (fs::directory_iterator it(moduleDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code lec;
        if (!fs::is_symlink(it->symlink_status(lec))) continue;
        if (!LinkLeavesFolder(it->path(), moduleDir, "the module folder").empty()) continue;
        const fs::path real = fs::weakly_canonical(it->path(), lec);
        if (lec) continue;
        const fs::path rel = real.parent_path().lexically_relative(realModule);
        if (rel.empty() || !relativeInside(rel) || rel == ".") continue;
        if (std::find(folders.begin(), folders.end(), rel) == folders.end()) folders.push_back(rel);
    }
    for (const fs::path& rel : folders) {
        const fs::path dir = rel.empty() ? moduleDir : moduleDir / rel;
        std::vector<fs::path> found;
        std::error_code dec;
        for (fs::directory_iterator it(dir, dec), end; !dec && it != end; it.increment(dec)) {
            const auto st = it->symlink_status(dec);
            if (dec || !(fs::is_regular_file(st) || fs::is_symlink(st))) continue;
            if (IsOurTemporaryName(PathToUtf8(it->path().filename()))) found.push_back(it->path());
        }
        std::sort(found.begin(), found.end());
        for (const fs::path& f : found) {
            std::error_code rec;
            if (fs::remove(f, rec))
                removed.push_back((rel.empty() ? std::string() : PathToUtf8(rel.generic_u8string()) + "/") +
                                  PathToUtf8(f.filename()));
        }
    }
    return removed;
}

// What RecoverInterruptedSave does once the lock is held. Whether a journal that is not ours
// is left in the module (saves of several files are refused then).
bool recoverLocked(const fs::path& moduleDir, Reporter& reporter, std::string_view module,
                   std::string_view procedure) {
    const fs::path journalPath = moduleDir / PathFromUtf8(kJournalName);
    std::error_code ec;
    bool strangeJournal = false;
    bool handledJournal = false;
    std::size_t renamed = 0;
    if (fs::exists(fs::symlink_status(journalPath, ec))) {
        handledJournal = true;
        std::string why;
        const auto j = readJournal(moduleDir, why);
        if (!j) {
            strangeJournal = true;
            logErr(reporter, module, procedure, "0",
                   PathToUtf8(journalPath) + " is not a save journal this program can use (" + why +
                       "): it was left alone, and saves of several files into this module are refused until it "
                       "is removed");
        } else {
            const std::string names = joinNames(targetNames(*j));
            bool forward = true;
            std::string missing;
            std::vector<bool> isNew;
            for (const JournalEntry& e : j->files) {
                const bool done = holds(moduleDir / e.target, e.size, e.sum);
                isNew.push_back(done);
                if (!done && !holds(moduleDir / e.tmp, e.size, e.sum)) {
                    forward = false;
                    if (missing.empty()) missing = PathToUtf8(e.target.generic_u8string());
                }
            }
            std::string text;
            bool journalDone = true;
            if (forward) {
                for (std::size_t i = 0; i < j->files.size(); ++i) {
                    if (isNew[i]) continue;
                    std::error_code rec;
                    fs::rename(moduleDir / j->files[i].tmp, moduleDir / j->files[i].target, rec);
                    if (rec) journalDone = false;
                    else ++renamed;
                }
                syncFolder(moduleDir);
                text = "The save of " + names + " interrupted at " + j->started + " by " + j->program +
                       (journalDone ? " was completed" : " could not be completed (a rename failed)") +
                       (renamed > 0 ? ": " + std::to_string(renamed) + " new file" + (renamed == 1 ? "" : "s") +
                                          " that an interrupted save left " + (renamed == 1 ? "was" : "were") +
                                          " put in place"
                                    : ": its files were all in place already");
            } else {
                std::vector<std::string> back, notBack;
                for (std::size_t i = 0; i < j->files.size(); ++i) {
                    const JournalEntry& e = j->files[i];
                    std::error_code rec;
                    fs::remove(moduleDir / e.tmp, rec);
                    if (!isNew[i]) continue;
                    bool ok = false;
                    if (e.backup.empty()) ok = fs::remove(moduleDir / e.target, rec);
                    else if (const auto old = ReadFileBytes(moduleDir / e.backup))
                        ok = AtomicWriteFile(moduleDir / e.target, *old);
                    (ok ? back : notBack).push_back(PathToUtf8(e.target.generic_u8string()));
                }
                journalDone = notBack.empty();
                text = "The save of " + names + " interrupted at " + j->started + " by " + j->program +
                       " could not be completed (the new " + missing + " is missing or damaged), so it was undone: " +
                       (back.empty() ? std::string("no file had been replaced yet")
                                     : joinNames(back) + " put back from " + (back.size() == 1 ? "its backup" : "their backups")) +
                       (notBack.empty() ? "; every file is as before that save"
                                        : "; " + joinNames(notBack) + " could not be put back (the backups are in " +
                                              PathToUtf8(moduleDir / "backup") + ")");
            }
            if (journalDone) {
                std::error_code rec;
                fs::remove(journalPath, rec);
            }
            logErr(reporter, module, procedure, "0", text);
        }
    }
    const std::vector<std::string> removed = sweepOurTemporaries(moduleDir);
    // Without a journal no rename of that save had happened: its files are all as before it.
    if (!removed.empty())
        logErr(reporter, module, procedure, "0",
               "Removed " + std::to_string(removed.size()) + " temporary file" + (removed.size() == 1 ? "" : "s") +
                   " that an interrupted save left in " + PathToUtf8(moduleDir) + ": " + joinNames(removed) +
                   (handledJournal ? std::string()
                                   : "; that save had replaced no file: every file is as before it"));
    return strangeJournal;
}

// Whether moduleDir holds a journal or one of our temporaries (a cheap look, no lock).
bool anythingLeft(const fs::path& moduleDir) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(moduleDir / PathFromUtf8(kJournalName), ec))) return true;
    std::vector<fs::path> folders{moduleDir, moduleDir / "backup"};
    for (fs::directory_iterator it(moduleDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code lec;
        if (IsOurTemporaryName(PathToUtf8(it->path().filename()))) return true;
        if (fs::is_symlink(it->symlink_status(lec))) folders.push_back(fs::weakly_canonical(it->path(), lec).parent_path());
    }
    for (std::size_t i = 1; i < folders.size(); ++i)
        for (fs::directory_iterator it(folders[i], ec), end; !ec && it != end; it.increment(ec))
            if (IsOurTemporaryName(PathToUtf8(it->path().filename()))) return true;
    return false;
}


// The dated backup of target at backup: a second name of the old file where the file system
// allows it, else a whole copy.
bool makeBackup(const fs::path& target, const fs::path& backup, std::string& why) {
    if (gDiskSpaceLeft < 0) {
        if (!alive()) {
            why = "cannot link " + backup.string() + ": " + errnoText(EIO);
            return false;
        }
        std::error_code ec;
        fs::create_hard_link(target, backup, ec);
        if (!ec) return true;
    }
    return copyWholeFile(target, backup, why);
}

}  // namespace

void SetProgramName(std::string_view name) { programNameText().assign(name); }
std::string ProgramName() { return programNameText(); }

bool IsOurTemporaryName(std::string_view name) {
    return name.size() > kTemporaryPrefix.size() && name.starts_with(kTemporaryPrefix) &&
           IsLeftTemporaryName(name.substr(kTemporaryPrefix.size()));
}

ModuleLock::ModuleLock(const fs::path& moduleDir, std::chrono::milliseconds wait)
    : path_((moduleDir.empty() ? fs::path(".") : moduleDir) / PathFromUtf8(kLockName)) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::string holder;
    for (;;) {
#ifndef _WIN32
        const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EACCES || errno == EROFS || errno == EPERM) {
                // Nothing can be made here; the write that follows is refused with its reason.
                acquired_ = true;
                return;
            }
            why_ = "the module's lock file " + PathToUtf8(path_) + " cannot be used: " + errnoText(errno);
            return;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The holder before may have removed the file after we opened it: lock the file
            // that is at the name now.
            struct stat a {}, b {};
            if (::fstat(fd, &a) == 0 && ::lstat(path_.c_str(), &b) == 0 && a.st_ino == b.st_ino &&
                a.st_dev == b.st_dev) {
                const std::string text = holderText() + "\n";
                if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, text.data(), text.size(), 0) < 0) {
                    // The name is only for another program's message.
                }
                fd_ = fd;
                acquired_ = held_ = true;
                return;
            }
            ::close(fd);
            continue;
        }
        holder = readHolder(fd);
        ::close(fd);
#else
        HANDLE h = CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            OVERLAPPED ov{};
            ov.OffsetHigh = kLockOffsetHigh;
            if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov)) {
                const std::string text = holderText() + "\r\n";
                DWORD n = 0;
                SetFilePointer(h, 0, nullptr, FILE_BEGIN);
                SetEndOfFile(h);
                WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
                handle_ = h;
                acquired_ = held_ = true;
                return;
            }
            holder = readHolder(h);
            CloseHandle(h);
        } else if (std::chrono::steady_clock::now() >= deadline) {
            // A lock file being removed, or a folder where nothing can be made: the write that
            // follows is refused with its reason in the second case.
            acquired_ = true;
            return;
        }
#endif
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    why_ = PathToUtf8(path_.parent_path()) + " is being changed by " + holder +
           ": only one program may save a module at a time; try again when it has finished";
}

ModuleLock::~ModuleLock() {
    if (!held_) return;
#ifndef _WIN32
    // Removed while still held, so a program waiting on this file sees it gone and makes a
    // new one.
    ::unlink(path_.c_str());
    ::close(fd_);
#else
    OVERLAPPED ov{};
    ov.OffsetHigh = kLockOffsetHigh;
    UnlockFileEx(static_cast<HANDLE>(handle_), 0, 1, 0, &ov);
    CloseHandle(static_cast<HANDLE>(handle_));
#endif
}

void RecoverInterruptedSave(const fs::path& moduleDir, Reporter& reporter, std::string_view module,
                            std::string_view procedure) {
    try {
        std::error_code ec;
        if (moduleDir.empty() || !fs::is_directory(moduleDir, ec) || !anythingLeft(moduleDir)) return;
        const ModuleLock lock(moduleDir);
        if (!lock.acquired()) {
            // Its journal and temporaries belong to a save under way.
            logErr(reporter, module, procedure, "0", lock.why());
            return;
        }
        recoverLocked(moduleDir, reporter, module, procedure);
    } catch (const std::exception& e) {
        logErr(reporter, module, procedure, err::PathFileAccess, e.what());
    }
}

bool ReportInterruptedSave(const fs::path& moduleDir, Reporter& reporter, std::string_view module,
                           std::string_view procedure) {
    try {
        std::error_code ec;
        if (moduleDir.empty() ||
            !fs::exists(fs::symlink_status(moduleDir / PathFromUtf8(kJournalName), ec)))
            return false;
        std::string holder;
        if (lockHeldByOther(moduleDir, holder)) {
            logErr(reporter, module, procedure, "0",
                   holder + " is saving " + PathToUtf8(moduleDir) +
                       " right now: what was read may mix its old and new files; run the command again when it "
                       "has finished");
            return true;
        }
        std::string why;
        const auto j = readJournal(moduleDir, why);
        if (!j) {
            logErr(reporter, module, procedure, "0",
                   PathToUtf8(moduleDir / PathFromUtf8(kJournalName)) +
                       " is not a save journal this program can use (" + why + "); nothing was changed");
            return true;
        }
        std::vector<std::string> newer, older;
        for (const JournalEntry& e : j->files)
            (holds(moduleDir / e.target, e.size, e.sum) ? newer : older)
                .push_back(PathToUtf8(e.target.generic_u8string()));
        std::string state;
        if (!newer.empty()) state += joinNames(newer) + (newer.size() == 1 ? " holds" : " hold") + " the new version";
        if (!older.empty())
            state += (state.empty() ? "" : ", ") + joinNames(older) + (older.size() == 1 ? " holds" : " hold") +
                     " the old one";
        logErr(reporter, module, procedure, "0",
               "The save of " + joinNames(targetNames(*j)) + " interrupted at " + j->started + " by " + j->program +
                   " is not finished: " + state +
                   ". The editor or the next command that writes the module completes or undoes it; this command "
                   "changed nothing");
        return true;
    } catch (const std::exception& e) {
        logErr(reporter, module, procedure, err::PathFileAccess, e.what());
        return true;
    }
}

bool WriteOutputFile(const fs::path& path, std::string_view bytes, const fs::path& outputFolder, std::string* error,
                     bool flushToDisk) {
    std::string why;
    try {
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(path, ec))) {
            why = PathToUtf8(path) + " is a link to " + PathToUtf8(fs::read_symlink(path, ec)) +
                  ": it was not written through; remove the link or choose another place";
        } else {
            why = LinkLeavesFolder(path, outputFolder, "the output folder");
        }
    } catch (const std::exception& e) {
        why = e.what();
    }
    if (why.empty()) return AtomicWriteFile(path, bytes, error, flushToDisk);
    if (error) *error = why;
    return false;
}

bool BackupAndReplaceAll(const std::vector<FileReplacement>& files, const fs::path& moduleDir,
                         const Clock& clock, Reporter& reporter, std::string_view module) {
    const std::string access(ErrorDescription(err::PathFileAccess));
    struct Staged {
        const FileReplacement* file;
        fs::path target;  // the file replaced (a link's target)
        fs::path backup;  // its dated backup, once made
        fs::path tmp;     // its new bytes, once written
        bool existed = false;
    };
    std::vector<Staged> staged;
    std::vector<std::string> names;
    for (const FileReplacement& f : files) names.push_back(PathToUtf8(f.path.filename()));
    // Said after a failure of one file among several: nothing of this save happened.
    const std::string untouched =
        files.size() > 1 ? "; nothing was saved: " + joinNames(names) + " are as they were" : std::string();
    std::string_view procedure = files.empty() ? std::string_view() : files.front().procedure;
    const fs::path journalPath = moduleDir / PathFromUtf8(kJournalName);
    bool journalWritten = false;
    auto fail = [&](std::string_view proc, const std::string& text) {
        for (const Staged& s : staged) {
            if (!s.tmp.empty()) removeFile(s.tmp);
            // The original stays as it was, so its copy is not needed, and on a full disk it
            // only takes the space a second attempt needs.
            if (!s.backup.empty()) removeFile(s.backup);
        }
        if (journalWritten) removeFile(journalPath);
        logErr(reporter, module, proc, err::PathFileAccess, access + ": " + text + untouched);
        return false;
    };
    try {
        std::error_code ec;
        // Every refusal before anything is written, so a save that cannot happen leaves no
        // copy behind.
        bool anyBackup = false;
        for (const FileReplacement& f : files) {
            std::string why = LinkLeavesFolder(f.path, moduleDir, "the module folder");
            Staged s{&f, replacedFile(f.path), {}, {}, false};
            if (why.empty()) why = replaceRefusal(s.target);
            if (!why.empty()) return fail(f.procedure, why);
            s.existed = fs::exists(fs::symlink_status(f.path, ec));
            anyBackup = anyBackup || s.existed;
            staged.push_back(std::move(s));
        }
        if (anyBackup) {
            const std::string why = LinkLeavesFolder(moduleDir / "backup", moduleDir, "the module folder");
            if (!why.empty()) return fail(procedure, why);
        }
        // One writer at a time; a save another program left interrupted is finished first.
        const ModuleLock lock(moduleDir);
        if (!lock.acquired()) return fail(procedure, lock.why());
        if (anythingLeft(moduleDir.empty() ? fs::path(".") : moduleDir) &&
            recoverLocked(moduleDir.empty() ? fs::path(".") : moduleDir, reporter, module, procedure) &&
            files.size() > 1)
            return fail(procedure, PathToUtf8(journalPath) + " is in the way");
        for (Staged& s : staged) {
            if (!s.existed) continue;
            const fs::path backup = BackupFile(PathToUtf8(s.file->path.filename()), moduleDir, clock);
            std::string why;
            if (!makeBackup(s.target, backup, why))
                return fail(s.file->procedure, PathToUtf8(s.file->path.filename()) +
                                                   " was not saved, because its backup copy could not be made (" +
                                                   why + ")");
            s.backup = backup;
        }
        for (Staged& s : staged) {
            std::string why;
            if (!writeTemporary(s.target, s.file->bytes, true, s.tmp, why))
                return fail(s.file->procedure, PathToUtf8(s.file->path.filename()) + " was not saved (" + why + ")");
        }
        // The backups' and the new files' names reach the disk before anything is renamed:
        // each folder once.
        std::vector<fs::path> folders;
        for (const Staged& s : staged)
            if (std::find(folders.begin(), folders.end(), s.target.parent_path()) == folders.end())
                folders.push_back(s.target.parent_path());
        if (anyBackup) syncFolder(moduleDir / "backup");
        if (staged.size() > 1) {
            for (const fs::path& f : folders) syncFolder(f);
            // The journal: from here on a kill is completed (or undone) by the next open.
            fs::path realModule = fs::weakly_canonical(moduleDir.empty() ? fs::path(".") : moduleDir, ec);
            Journal j;
            j.started = FormatDateTime(clock.now());
            j.program = holderText();
            for (const Staged& s : staged) {
                JournalEntry e;
                std::error_code cec;
                fs::path realTarget = fs::weakly_canonical(s.target, cec);
                if (cec) realTarget = fs::absolute(s.target, cec);
                e.target = realTarget.lexically_relative(realModule);
                e.tmp = e.target.parent_path() / s.tmp.filename();
                if (!s.backup.empty()) e.backup = fs::path("backup") / s.backup.filename();
                e.size = s.file->bytes.size();
                e.sum = checksumOf(s.file->bytes);
                if (!relativeInside(e.target))
                    return fail(s.file->procedure, PathToUtf8(s.target) + " is not inside " + PathToUtf8(moduleDir));
                j.files.push_back(std::move(e));
            }
            fs::path tmp;
            std::string why;
            if (!writeTemporary(journalPath, journalText(j), true, tmp, why))
                return fail(procedure, "the save's journal could not be written (" + why + ")");
            renameFile(tmp, journalPath, ec);
            if (ec) {
                removeFile(tmp);
                return fail(procedure, "the save's journal could not be written (" + ec.message() + ")");
            }
            journalWritten = true;
            syncFolder(moduleDir);
        }
        // Everything is on disk: only the renames are left.
        for (std::size_t i = 0; i < staged.size(); ++i) {
            Staged& s = staged[i];
            renameFile(s.tmp, s.target, ec);
            if (!ec) {
                s.tmp.clear();
                continue;
            }
            std::string text = PathToUtf8(s.file->path.filename()) + " was not saved (cannot replace " +
                               s.target.string() + ": " + ec.message() + ")";
            // Put the files already replaced back from their backups, so the module stays one
            // version.
            std::vector<std::string> notBack;
            for (std::size_t j = 0; j < i; ++j) {
                const Staged& r = staged[j];
                bool back = false;
                if (!r.existed) {
                    std::error_code rec;
                    back = alive() && fs::remove(r.target, rec);
                } else if (const auto old = ReadFileBytes(r.backup)) {
                    back = AtomicWriteFile(r.target, *old);
                }
                if (!back) notBack.push_back(PathToUtf8(r.file->path.filename()));
            }
            for (std::size_t k = i; k < staged.size(); ++k) removeFile(staged[k].tmp);
            // With a file not put back, the journal stays: the next open undoes the rest.
            if (journalWritten && notBack.empty()) removeFile(journalPath);
            if (!notBack.empty())
                text += "; " + joinNames(notBack) + " could not be put back and hold the new version (their backups are in " +
                        PathToUtf8(moduleDir / "backup") + ")";
            else if (staged.size() > 1)
                text += "; nothing was saved: " + joinNames(names) + " are as they were";
            logErr(reporter, module, s.file->procedure, err::PathFileAccess, access + ": " + text);
            return false;
        }
        for (const fs::path& f : folders) syncFolder(f);
        if (journalWritten) removeFile(journalPath);
        return true;
    } catch (const std::exception& e) {
        return fail(procedure, e.what());
    } catch (...) {
        return fail(procedure, "unexpected failure");
    }
}

DiskSpaceLimit::DiskSpaceLimit(std::uintmax_t bytes) : previous_(gDiskSpaceLeft) {
    gDiskSpaceLeft = static_cast<std::intmax_t>(bytes);
}

DiskSpaceLimit::~DiskSpaceLimit() { gDiskSpaceLeft = previous_; }

SimulatedKill::SimulatedKill(int step) {
    gStepsBeforeKill = step < 0 ? 0 : step;
    gKilled = false;
}

SimulatedKill::~SimulatedKill() {
    gStepsBeforeKill = -1;
    gKilled = false;
}

bool SimulatedKill::happened() const { return gKilled; }

}  // namespace foundation
