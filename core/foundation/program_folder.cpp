#include "core/foundation/program_folder.h"

#include "core/foundation/files.h"

#include <fstream>
#include <system_error>

namespace foundation {

namespace fs = std::filesystem;

namespace {

bool IsShippedFile(const fs::path& p) {
    const std::string ext = PathToUtf8(p.extension());
    return ext == ".ini" || p.filename() == "header_operations.py";
}

// Copies `from` to `to` when `to` is missing or older; false with a reason on failure.
bool Refresh(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    if (fs::exists(to, ec)) {
        const auto shipped = fs::last_write_time(from, ec);
        if (ec) return true; // nothing to compare: keep the user's copy
        const auto copy = fs::last_write_time(to, ec);
        if (!ec && copy >= shipped) return true;
    }
    // Removed first: MinGW's copy_file refuses to overwrite even when told to. A copy that
    // fails after that is made again at the next start.
    fs::remove(to, ec);
    fs::copy_file(from, to, ec);
    if (ec) {
        error = "cannot copy " + PathToUtf8(from) + " to " + PathToUtf8(to) + ": " + ec.message();
        return false;
    }
    // The copy carries the shipped file's time: a later package brings a newer one, while a
    // copy the user edited is newer than what it came from.
    const auto shipped = fs::last_write_time(from, ec);
    if (!ec) fs::last_write_time(to, shipped, ec);
    return true;
}

} // namespace

bool FolderIsWritable(const fs::path& folder) {
    const fs::path probe = folder / ".ostrel-write-probe";
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out) return false;
    }
    std::error_code ec;
    fs::remove(probe, ec);
    return true;
}

fs::path ProgramFileForUser(const fs::path& programFile, bool programFolderWritable, const fs::path& userFolder,
                            std::string& error) {
    if (programFolderWritable) return programFile;
    const fs::path shipped = programFile.parent_path();
    std::error_code ec;
    fs::create_directories(userFolder / "troopsTree", ec);
    if (ec) {
        error = "cannot make " + PathToUtf8(userFolder / "troopsTree") + ": " + ec.message();
        return {};
    }
    for (fs::directory_iterator it(shipped, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || !IsShippedFile(it->path())) continue;
        if (!Refresh(it->path(), userFolder / it->path().filename(), error)) return {};
    }
    // The demo game, where a package keeps it (beside the program, or in the package's shared
    // data), copied once: the user saves into the copy, and a later start never replaces what
    // was saved there.
    for (const fs::path& demo : {shipped / "demo", shipped.parent_path().parent_path() / "share" / "ostrel" / "demo"}) {
        if (!fs::is_directory(demo, ec)) continue;
        if (!fs::exists(userFolder / "demo", ec)) {
            fs::copy(demo, userFolder / "demo.copying", fs::copy_options::recursive, ec);
            if (!ec) fs::rename(userFolder / "demo.copying", userFolder / "demo", ec);
            if (ec) {
                error = "cannot copy " + PathToUtf8(demo) + " to " + PathToUtf8(userFolder / "demo") + ": " +
                        ec.message();
                fs::remove_all(userFolder / "demo.copying", ec);
                return {};
            }
        }
        break;
    }
    const fs::path tree = shipped / "troopsTree";
    if (fs::is_directory(tree, ec))
        for (fs::directory_iterator it(tree, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && !Refresh(it->path(), userFolder / "troopsTree" / it->path().filename(), error))
                return {};
    return userFolder / programFile.filename();
}

} // namespace foundation
