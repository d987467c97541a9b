#include "core/foundation/files.h"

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
#include <unistd.h>
#endif

namespace foundation {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxReadSize = 0x7FFFFFFF;

std::string errnoText(int e) { return std::generic_category().message(e); }

// Bytes file writes may still put on disk; negative: no limit (see DiskSpaceLimit).
std::intmax_t gDiskSpaceLeft = -1;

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

// Writes all bytes to a new file; with sync, forces them to the disk before it is closed.
bool writeWholeFile(const fs::path& path, std::string_view bytes, bool sync, std::string& why) {
    ignoreFileSizeSignal();
    std::FILE* f = openNew(path, false);
    if (!f) {
        why = "cannot create " + path.string() + ": " + errnoText(errno);
        return false;
    }
    bool ok = bytes.empty() || putBytes(f, bytes.data(), bytes.size());
    if (!ok) why = "cannot write " + path.string() + ": " + errnoText(errno);
    return finishFile(f, path, ok, sync, why);
}

// Copies from to a new file to (never replacing one) and forces it to the disk. A copy that
// could not be made whole is removed: a partial backup only takes space that the next save
// needs, and could be mistaken for a good copy.
bool copyWholeFile(const fs::path& from, const fs::path& to, std::string& why) {
    ignoreFileSizeSignal();
    std::FILE* in = openForReading(from);
    if (!in) {
        why = "cannot read " + from.string() + ": " + errnoText(errno);
        return false;
    }
    std::FILE* out = openNew(to, true);
    if (!out) {
        why = "cannot create " + to.string() + ": " + errnoText(errno);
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
    if (!ok) {
        std::error_code ec;
        fs::remove(to, ec);
    }
    return ok;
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

bool AtomicWriteFile(const fs::path& path, std::string_view bytes, std::string* error, bool flushToDisk) {
    std::string why;
    fs::path tmp;
    try {
        std::error_code ec;
        fs::path target = path;
        // A link is replaced through its target, so the link itself stays.
        if (fs::is_symlink(fs::symlink_status(path, ec))) {
            fs::path resolved = fs::canonical(path, ec);
            if (!ec) target = resolved;
        }
        why = replaceRefusal(target);
        if (why.empty()) {
            static std::atomic<unsigned> counter{0};
            const auto tick = static_cast<unsigned long long>(
                std::chrono::steady_clock::now().time_since_epoch().count());
            fs::path dir = target.parent_path();
            for (int attempt = 0; attempt < 100; ++attempt) {
                const std::string suffix = ".tmp" + std::to_string(tick % 1000000007ull) + "_" +
                                           std::to_string(counter.fetch_add(1));
                fs::path candidate = dir / (target.filename().native() + PathFromUtf8(suffix).native());
                if (!fs::exists(fs::symlink_status(candidate, ec))) {
                    tmp = candidate;
                    break;
                }
            }
            if (tmp.empty()) {
                why = "no free temporary name beside " + target.string();
            } else if (writeWholeFile(tmp, bytes, flushToDisk, why)) {
                const auto st = fs::status(target, ec);
                if (!ec && fs::exists(st)) fs::permissions(tmp, st.permissions(), ec);
                fs::rename(tmp, target, ec);
                if (!ec) return true;
                why = "cannot replace " + target.string() + ": " + ec.message();
            }
        }
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
        why = "unexpected failure";
    }
    if (!tmp.empty()) {
        std::error_code ec;
        fs::remove(tmp, ec);
    }
    if (error) *error = why;
    return false;
}

bool BackupAndReplace(const fs::path& path, std::string_view bytes, const fs::path& moduleDir,
                      const Clock& clock, Reporter& reporter, std::string_view module,
                      std::string_view procedure) {
    const std::string access(ErrorDescription(err::PathFileAccess));
    try {
        std::error_code ec;
        fs::path target = path;
        if (fs::is_symlink(fs::symlink_status(path, ec))) {
            fs::path resolved = fs::canonical(path, ec);
            if (!ec) target = resolved;
        }
        // Refused before the backup, so a save that cannot happen leaves no copy behind.
        if (const std::string why = replaceRefusal(target); !why.empty()) {
            logErr(reporter, module, procedure, err::PathFileAccess, access + ": " + why);
            return false;
        }
        fs::path backup;
        if (fs::exists(fs::symlink_status(path, ec))) {
            backup = BackupFile(PathToUtf8(path.filename()), moduleDir, clock);
            std::string why;
            if (!copyWholeFile(path, backup, why)) {
                logErr(reporter, module, procedure, err::PathFileAccess,
                       access + ": " + PathToUtf8(path.filename()) +
                           " was not saved, because its backup copy could not be made (" + why + ")");
                return false;
            }
        }
        std::string why;
        if (!AtomicWriteFile(path, bytes, &why)) {
            // The original stays as it was, so its copy is not needed, and on a full disk it
            // only takes the space a second attempt needs.
            if (!backup.empty()) fs::remove(backup, ec);
            logErr(reporter, module, procedure, err::PathFileAccess,
                   access + ": " + PathToUtf8(path.filename()) + " was not saved (" + why + ")");
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        logErr(reporter, module, procedure, err::PathFileAccess, access + ": " + e.what());
    } catch (...) {
        logErr(reporter, module, procedure, err::PathFileAccess, access);
    }
    return false;
}

DiskSpaceLimit::DiskSpaceLimit(std::uintmax_t bytes) : previous_(gDiskSpaceLeft) {
    gDiskSpaceLeft = static_cast<std::intmax_t>(bytes);
}

DiskSpaceLimit::~DiskSpaceLimit() { gDiskSpaceLeft = previous_; }

}  // namespace foundation
