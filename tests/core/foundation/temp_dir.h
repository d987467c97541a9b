#pragma once
// Test helpers: a fresh folder per test, removed afterwards; whole-file bytes; a moment given
// in local time.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/foundation/files.h"

namespace foundation_test {

// Removes a folder and everything in it. Windows refuses to remove a read-only file, and some
// tests make one: such files are made writable first.
inline void removeTree(const std::filesystem::path& p) {
    namespace fs = std::filesystem;
    std::error_code ec;
#ifdef _WIN32
    for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code ignored;
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ignored);
    }
#endif
    fs::remove_all(p, ec);
}

class TempDir {
public:
    // The folder is named after the prefix and the running test.
    explicit TempDir(const std::string& prefix = "ostrel_foundation_") {
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = prefix;
        if (info) name += std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(counter++));
        removeTree(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { removeTree(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void writeBytes(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Copies a file or a folder as the user's own copy: the copies are writable even when the
// source is not (the shared real modules are read-only).
inline void copyAsOwn(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_write, fs::perm_options::add);
    if (fs::is_directory(to))
        for (const auto& e : fs::recursive_directory_iterator(to))
            fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
}

inline std::string readBytes(const std::filesystem::path& p) {
    auto b = foundation::ReadFileBytes(p);
    return b ? *b : std::string("<missing>");
}

// The moment y-mo-d h:mi:s in local time.
inline std::chrono::system_clock::time_point localTime(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// The names of the entries of a folder, sorted; none when it does not exist.
inline std::vector<std::string> namesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    if (!std::filesystem::exists(dir)) return names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

inline std::filesystem::path fixture(const std::string& name) {
    return std::filesystem::path(OSTREL_FIXTURES_DIR) / "foundation" / name;
}

}  // namespace foundation_test
