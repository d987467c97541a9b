#pragma once
// Whole-file text reads with byte-order-mark detection (the display-name CSV files).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// Encoding kinds: 0 system code page (the locale's encoding), 1 UTF-8, 2 UTF-16 LE,
// 3 UTF-16 BE, 4 UTF-32 LE, 5 UTF-32 BE; -1 as a request means "detect".
struct BomInfo {
    int kind = 0;
    int length = 0;
};

// The first (up to) four bytes of a file; missing bytes count as 0.
BomInfo DetectBom(const unsigned char* bytes, std::size_t size);

// Reads the whole file and returns it as UTF-8 text (invalid sequences become U+FFFD).
// kind -1 is replaced by the detected kind. The mark is skipped only when the requested
// kind equals the detected one. nullopt ("no text") for a kind outside -1..5 (or one this
// reader does not decode), a file that cannot be opened, or one of 2^31 bytes or more.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path, int& kind);

// Appends one code point as UTF-8; a surrogate or a value past U+10FFFF becomes U+FFFD.
void AppendUtf8(std::string& out, std::uint32_t codePoint);
// Decoding helpers, also used by other readers.
std::string SanitizeUtf8(std::string_view bytes);        // invalid sequences -> U+FFFD
std::string LocaleToUtf8(std::string_view bytes);       // system code page -> UTF-8
// Bytes in the named charset (an iconv name such as "GBK", or "CP936" on Windows) -> UTF-8;
// undecodable bytes become U+FFFD. An unknown charset is read as UTF-8.
std::string CharsetToUtf8(std::string_view bytes, const std::string& charset);
// The charset of the user's environment (Windows: the ANSI code page); "UTF-8" for plain C.
std::string SystemCharset();

}  // namespace foundation
