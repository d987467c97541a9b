/*
 * Gives a command-line program its arguments and its own file path as UTF-8. On Windows the
 * arguments come from the process's wide command line, split by CommandLineToArgvW and converted
 * by Utf8FromWide. Elsewhere, or when that call fails, the narrow argv is copied as it is.
 * RunningProgramFile asks the system first and falls back to making argv0 absolute.
 */
#include "core/foundation/program_args.h"

#include <cstdint>
#include <system_error>

#include "core/foundation/encoding.h"
#include "core/foundation/files.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shellapi.h>
#endif

namespace foundation {

// A high surrogate followed by a low one becomes one code point; any other unit goes to AppendUtf8
// unchanged. For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
std::string Utf8FromWide(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = static_cast<std::uint32_t>(text[i]);
        // Only where wchar_t is 16 bits; with a 32-bit wchar_t each unit is already a code point.
        if constexpr (sizeof(wchar_t) == 2) {
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size()) {
                const auto low = static_cast<std::uint32_t>(text[i + 1]);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
#ifdef _WIN32
    (void)argv;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide != nullptr) {
        std::vector<std::string> args;
        // Index 0 is the program name, skipped just as argv[0] is below.
        for (int i = 1; i < count; ++i)
            args.push_back(Utf8FromWide(wide[i]));
        // The array was allocated by CommandLineToArgvW and is freed once its strings are copied.
        LocalFree(wide);
        return args;
    }
#endif
    if (argc <= 1 || argv == nullptr) return {};
    return std::vector<std::string>(argv + 1, argv + argc);
}

std::filesystem::path RunningProgramFile(const char* argv0) {
    std::error_code ec;
#ifdef _WIN32
    // Long paths are rare, but a cut name would point at another folder: grow until it fits.
    std::wstring buffer(MAX_PATH, L'\0');
    // Up to eight attempts, doubling from MAX_PATH each time; a result equal to the buffer size
    // means the name was cut. A zero return or a name still too long falls through to argv0.
    for (int tries = 0; tries < 8; ++tries) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) break;
        if (n < buffer.size()) {
            buffer.resize(n);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
#elif defined(__linux__)
    // On Linux this link names the running executable; on failure argv0 is used instead.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && !self.empty()) return self;
#endif
    // A null or empty argv0 gives an empty path, as does a failure to make it absolute.
    if (argv0 == nullptr || *argv0 == '\0') return {};
    const std::filesystem::path p = std::filesystem::absolute(PathFromUtf8(argv0), ec);
    return ec ? std::filesystem::path() : p;
}

void UseUtf8Console() {
#ifdef _WIN32
    // Only console output is switched to UTF-8; input keeps its code page.
    SetConsoleOutputCP(CP_UTF8);
#endif
}

}  // namespace foundation
