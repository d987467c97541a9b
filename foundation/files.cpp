#include "foundation/files.h"

#include <atomic>
#include <cerrno>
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

// Writes all bytes to a new file; with sync, forces them to the disk before it is closed.
bool writeWholeFile(const fs::path& path, std::string_view bytes, bool sync, std::string& why) {
#ifdef _WIN32
    std::FILE* f = _wfopen(path.c_str(), L"wb");
#else
    std::FILE* f = std::fopen(path.c_str(), "wb");
#endif
    if (!f) {
        why = "cannot create " + path.string() + ": " + errnoText(errno);
        return false;
    }
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (!ok) why = "cannot write " + path.string() + ": " + errnoText(errno);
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
        if (fs::is_directory(target, ec)) {
            why = target.string() + " is a folder";
        } else {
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
        if (fs::exists(fs::symlink_status(path, ec))) {
            const fs::path backup = BackupFile(PathToUtf8(path.filename()), moduleDir, clock);
            fs::copy_file(path, backup, fs::copy_options::none, ec);
            if (ec) {
                logErr(reporter, module, procedure, err::PathFileAccess,
                       access + ": backup copy " + backup.string() + " failed: " + ec.message());
                return false;
            }
        }
        std::string why;
        if (!AtomicWriteFile(path, bytes, &why)) {
            logErr(reporter, module, procedure, err::PathFileAccess, access + ": " + why);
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

}  // namespace foundation
