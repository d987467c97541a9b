#pragma once
// Files: whole-file reads, dated backups and the one safe way to overwrite a module file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/report.h"
#include "foundation/seams.h"

namespace foundation {

// A UTF-8 path text as a filesystem path, and back.
std::filesystem::path PathFromUtf8(std::string_view text);
std::string PathToUtf8(const std::filesystem::path& path);

bool FileExists(const std::filesystem::path& path);
// Size of a regular file; nullopt when there is none or it cannot be examined.
std::optional<std::uintmax_t> RegularFileSize(const std::filesystem::path& path);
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
// flushToDisk forces the bytes to the disk before the rename (module files); the INI layer,
// which writes one key at a time, leaves it to the system: the rename alone already keeps
// readers from ever seeing a half-written file.
bool AtomicWriteFile(const std::filesystem::path& path, std::string_view bytes,
                     std::string* error = nullptr, bool flushToDisk = true);

// The one helper every module-file writer uses: copy the current file (if it exists) to its
// dated backup in moduleDir/backup, then AtomicWriteFile. If the backup copy or the write
// fails, the original file is untouched, the failure is reported with module/procedure
// (75 "Path/File access error" and the reason), and false is returned.
bool BackupAndReplace(const std::filesystem::path& path, std::string_view bytes,
                      const std::filesystem::path& moduleDir, const Clock& clock, Reporter& reporter,
                      std::string_view module, std::string_view procedure);

}  // namespace foundation
