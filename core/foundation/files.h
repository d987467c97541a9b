#pragma once
// Files: whole-file reads, dated backups and the one safe way to overwrite a module file.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/report.h"
#include "core/foundation/seams.h"

namespace foundation {

// A UTF-8 path text as a filesystem path, and back.
std::filesystem::path PathFromUtf8(std::string_view text);
std::string PathToUtf8(const std::filesystem::path& path);

bool FileExists(const std::filesystem::path& path);
// Size of a regular file; nullopt when there is none or it cannot be examined.
std::optional<std::uintmax_t> RegularFileSize(const std::filesystem::path& path);
// "" for a path that is no folder; otherwise what a report adds when a file was expected
// there: that it is a folder and what to do.
std::string FolderInPlaceOfFile(const std::filesystem::path& path);
// The whole file as bytes; nullopt when it cannot be read.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);

// Path for a backup copy of fileName: moduleDir/backup/yyyy-mm-dd_hh.mm.ss_fileName, local
// time, hours 00-23. Creates the backup folder. When that path is already taken (two saves in
// one second), "_2", "_3", ... is put after the time so an earlier backup is never replaced.
// Failures are ignored: the path is returned as far as it was built.
std::filesystem::path BackupFile(std::string_view fileName, const std::filesystem::path& moduleDir,
                                 const Clock& clock);

// Writes bytes to path through a temporary file in the same folder renamed over the original.
// On failure the original is untouched, the temporary removed, and *error (if given) says why.
// Refused without writing: a folder at path, a read-only file (by its permission bits, so
// also for the administrator) or a read-only folder.
// flushToDisk forces the bytes to the disk before the rename (module files); the INI layer,
// which writes one key at a time, leaves it to the system: the rename alone already keeps
// readers from ever seeing a half-written file.
bool AtomicWriteFile(const std::filesystem::path& path, std::string_view bytes,
                     std::string* error = nullptr, bool flushToDisk = true);

// The one helper every module-file writer uses: the current file (if it exists) becomes its
// dated backup in moduleDir/backup, then AtomicWriteFile. The backup is a second name of the
// old file (a hard link, made before the new file is renamed over it), or, where the file
// system has none, a copy written under a temporary name, forced to the disk and renamed, so
// a dated backup is always whole. The write holds the module's lock (ModuleLock) and first
// finishes a save left interrupted (RecoverInterruptedSave). If the
// backup copy or the write fails, the original file is untouched, no partial backup or
// temporary file remains, the failure is reported with module/procedure (75 "Path/File
// access error", the file's name, that it was not saved and why), and false is returned. A
// file AtomicWriteFile refuses gets no backup either; so does a file, or a backup folder,
// that a link leads out of the module folder (LinkLeavesFolder).
bool BackupAndReplace(const std::filesystem::path& path, std::string_view bytes,
                      const std::filesystem::path& moduleDir, const Clock& clock, Reporter& reporter,
                      std::string_view module, std::string_view procedure);

// One file of a save that replaces several module files together.
struct FileReplacement {
    std::filesystem::path path;
    std::string_view bytes;
    std::string_view procedure;  // names the writer in its reports
};

// BackupAndReplace for files that belong together (the tables of one save): every check is
// made, every backup and every new file written to its temporary name and forced to the disk
// first; the files are renamed into place only when all of that succeeded. For more than one
// file a journal (kJournalName: which temporary becomes which file, its size and checksum, its
// backup) is written and synced before the first rename and removed after the last, so a
// kill between the renames is completed or undone by the next RecoverInterruptedSave. A failure before
// that point leaves every file as it was and no backup or temporary file of this call behind,
// and its report says that nothing was saved. module names the reporter of the reports.
bool BackupAndReplaceAll(const std::vector<FileReplacement>& files, const std::filesystem::path& moduleDir,
                         const Clock& clock, Reporter& reporter, std::string_view module);

// "" when a write to path, with every symbolic link on its way followed, stays inside folder
// (itself followed); otherwise the refusal: the link, its target, and that `what` was not
// written. A module shared as an archive can carry links; writes stay where the user sees them.
std::string LinkLeavesFolder(const std::filesystem::path& path, const std::filesystem::path& folder,
                             std::string_view folderName);

// "" when a module file at path can be replaced (BackupAndReplace would not refuse it for a
// link leaving folder, a folder in its place, a read-only file or folder); otherwise why not.
// For commands that check every file before they write any.
std::string WhyNotReplaceable(const std::filesystem::path& path, const std::filesystem::path& folder);

// The program's name as the lock file names a writer to another program ("ostrel",
// "ostrel-cli", ...); set once at start. "ostrel" until then.
void SetProgramName(std::string_view name);
std::string ProgramName();

// Every temporary file the programs write starts with this prefix and ends
// "<name>.tmp<digits>_<digits>": ".ostrel-tmp-troops.txt.tmp123_4". No user file has such a
// name, so only these are ever swept.
inline constexpr std::string_view kTemporaryPrefix = ".ostrel-tmp-";
// The journal of a save of several files, in the module folder, while its renames run.
inline constexpr std::string_view kJournalName = ".ostrel-journal";
// The lock file a writer holds open (flock / LockFileEx) while it changes the module.
inline constexpr std::string_view kLockName = ".ostrel-lock";

// Whether a file name ends "<name>.tmp<digits>_<digits>", the ending of every temporary name
// this module writes (older versions wrote it without the prefix). A user file can end so too:
// commands remove only names that are also IsOurTemporaryName.
bool IsLeftTemporaryName(std::string_view fileName);
// Whether a file name is a temporary name of this module: kTemporaryPrefix, then a
// IsLeftTemporaryName ending.
bool IsOurTemporaryName(std::string_view fileName);
// Removes every IsLeftTemporaryName file in moduleDir and its backup folder (the backup folder
// only while it lies inside the module), and reports them once, naming them. The names
// removed, as moduleDir-relative UTF-8 texts. It takes user files with such an ending too, so
// no command calls it: they call RecoverInterruptedSave.
std::vector<std::string> RemoveLeftTemporaryFiles(const std::filesystem::path& moduleDir, Reporter& reporter,
                                                  std::string_view module, std::string_view procedure);

// One writer at a time: while one lives, this program holds the module's lock file
// (moduleDir/.ostrel-lock, locked with flock / LockFileEx and naming this program). Another
// writer waits up to `wait`, then is refused; why() names the program that holds it. A folder
// where no file can be made (read-only) is not locked, and the write that follows is refused
// there anyway. The lock file is removed when the lock ends.
class ModuleLock {
public:
    explicit ModuleLock(const std::filesystem::path& moduleDir,
                        std::chrono::milliseconds wait = std::chrono::milliseconds(2000));
    ~ModuleLock();
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;
    // false when another program holds the module (or the lock file cannot be used).
    bool acquired() const { return acquired_; }
    const std::string& why() const { return why_; }

private:
    std::filesystem::path path_;
    bool acquired_ = false;
    bool held_ = false;
    std::string why_;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// For the editor's open and every command that writes the module: under the module's lock,
// finishes a save of several files that was interrupted (its journal lists which temporary
// becomes which file): when every new file is there and whole, the renames are completed
// ("the save of ... interrupted at ... was completed"); otherwise every file is put back from
// the save's backups. Then removes the temporary files of this program (IsOurTemporaryName) in
// the module, its backup folder and the folders of link targets inside the module. Everything
// done is reported. A journal that is not this program's (wrong content, paths leaving the
// module) is reported and left alone. When another program holds the lock, nothing is done.
void RecoverInterruptedSave(const std::filesystem::path& moduleDir, Reporter& reporter, std::string_view module,
                            std::string_view procedure);
// For read-only commands: reports an interrupted save (or one running in another program)
// and changes nothing on disk. Whether there was one.
bool ReportInterruptedSave(const std::filesystem::path& moduleDir, Reporter& reporter, std::string_view module,
                           std::string_view procedure);

// Writes a file a command produces outside any module (a page, converted sources). A link at
// path, or a link on its way that leaves outputFolder, is refused: nothing is written and
// *error says which link. Otherwise as AtomicWriteFile.
bool WriteOutputFile(const std::filesystem::path& path, std::string_view bytes,
                     const std::filesystem::path& outputFolder, std::string* error = nullptr,
                     bool flushToDisk = false);

// Test seam standing in for a full disk: while one lives, the writes of this module (the
// temporary file of AtomicWriteFile, the backup copy of BackupAndReplace) put at most `bytes`
// more bytes on disk, and the write that passes the limit fails as on a full disk ("No space
// left on device"). It stands in for a full file system without hard links, so backups are
// copies while it lives (the copy is what a full disk can break). One at a time; not for use
// across threads.
class DiskSpaceLimit {
public:
    explicit DiskSpaceLimit(std::uintmax_t bytes);
    ~DiskSpaceLimit();
    DiskSpaceLimit(const DiskSpaceLimit&) = delete;
    DiskSpaceLimit& operator=(const DiskSpaceLimit&) = delete;

private:
    std::intmax_t previous_;
};

// Test seam standing in for a kill (power cut, kill -9): while one lives, the file steps of
// this module (creating a file, each write, each sync, rename and remove) are counted, and the
// step numbered `step` (from 0) and every step after it do nothing, as if the process had died
// there; a write cut there puts half its bytes on disk. What stays on disk is what a kill at
// that moment leaves. One at a time; not for use across threads.
class SimulatedKill {
public:
    explicit SimulatedKill(int step);
    ~SimulatedKill();
    SimulatedKill(const SimulatedKill&) = delete;
    SimulatedKill& operator=(const SimulatedKill&) = delete;
    // Whether the kill point was reached.
    bool happened() const;
};

}  // namespace foundation
