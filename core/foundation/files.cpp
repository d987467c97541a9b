#include "core/foundation/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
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

// A free name beside target for writing it before a rename: "<name>.tmp<tick>_<counter>"
// (IsLeftTemporaryName); empty when none is free.
fs::path freeTemporaryName(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    const auto tick =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::error_code ec;
    const fs::path dir = target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string suffix =
            ".tmp" + std::to_string(tick % 1000000007ull) + "_" + std::to_string(counter.fetch_add(1));
        fs::path candidate = dir / (target.filename().native() + PathFromUtf8(suffix).native());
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
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d_%02d.%02d.%02d_", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

}  // namespace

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
    auto fail = [&](std::string_view proc, const std::string& text) {
        for (const Staged& s : staged) {
            if (!s.tmp.empty()) removeFile(s.tmp);
            // The original stays as it was, so its copy is not needed, and on a full disk it
            // only takes the space a second attempt needs.
            if (!s.backup.empty()) removeFile(s.backup);
        }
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
        for (Staged& s : staged) {
            if (!s.existed) continue;
            const fs::path backup = BackupFile(PathToUtf8(s.file->path.filename()), moduleDir, clock);
            std::string why;
            if (!copyWholeFile(s.file->path, backup, why))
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
        // Everything is on disk: only the renames are left.
        for (std::size_t i = 0; i < staged.size(); ++i) {
            Staged& s = staged[i];
            renameFile(s.tmp, s.target, ec);
            if (!ec) {
                s.tmp.clear();
                syncFolder(s.target.parent_path());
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
            if (!notBack.empty())
                text += "; " + joinNames(notBack) + " could not be put back and hold the new version (their backups are in " +
                        PathToUtf8(moduleDir / "backup") + ")";
            else if (staged.size() > 1)
                text += "; nothing was saved: " + joinNames(names) + " are as they were";
            logErr(reporter, module, s.file->procedure, err::PathFileAccess, access + ": " + text);
            return false;
        }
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
