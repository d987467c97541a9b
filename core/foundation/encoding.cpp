/*
 * Turns file bytes into UTF-8 text. ReadTextFile reads a file, detects a byte-order mark with
 * DetectBom, and decodes by the requested or detected kind. UTF-16 and UTF-32 go through the local
 * decoders, UTF-8 through SanitizeUtf8, and anything else through the system charset with
 * CharsetToUtf8, which uses the Windows code-page API or iconv. The local decoders and
 * SanitizeUtf8 write invalid input as U+FFFD instead of failing, and AppendUtf8 is the one encoder
 * the wide decoders share.
 */
#include "core/foundation/encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/foundation/files.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <cerrno>
#include <clocale>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#endif

namespace foundation {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD


std::string decodeUtf16(std::string_view b, bool bigEndian) {
    std::string out;
    out.reserve(b.size() + b.size() / 2);
    const auto* p = reinterpret_cast<const unsigned char*>(b.data());
    const std::size_t units = b.size() / 2;
    auto unit = [&](std::size_t i) -> std::uint32_t {
        return bigEndian ? (std::uint32_t(p[2 * i]) << 8) | p[2 * i + 1]
                         : (std::uint32_t(p[2 * i + 1]) << 8) | p[2 * i];
    };
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint32_t u = unit(i);
        // A high surrogate followed by a low one combines into one code point. D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const std::uint32_t v = unit(i + 1);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, u);  // a lone surrogate becomes U+FFFD
    }
    // A trailing odd byte cannot form a unit, so it becomes one U+FFFD.
    if (b.size() % 2) out += kReplacement;
    return out;
}

std::string decodeUtf32(std::string_view b, bool bigEndian) {
    std::string out;
    out.reserve(b.size());
    const auto* p = reinterpret_cast<const unsigned char*>(b.data());
    const std::size_t units = b.size() / 4;
    for (std::size_t i = 0; i < units; ++i) {
        const unsigned char* q = p + 4 * i;
        const std::uint32_t cp =
            bigEndian ? (std::uint32_t(q[0]) << 24) | (std::uint32_t(q[1]) << 16) | (std::uint32_t(q[2]) << 8) | q[3]
                      : (std::uint32_t(q[3]) << 24) | (std::uint32_t(q[2]) << 16) | (std::uint32_t(q[1]) << 8) | q[0];
        // Values above U+10FFFF or in the surrogate range come out of AppendUtf8 as U+FFFD.
        AppendUtf8(out, cp);
    }
    // One to three leftover bytes give a single U+FFFD.
    if (b.size() % 4) out += kReplacement;
    return out;
}

bool isUtf8Name(std::string_view cs) {
    std::string lower;
    for (char c : cs)
        if (c != '-' && c != '_') lower += static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    return lower == "utf8";
}

bool isAsciiName(std::string_view cs) {
    // These are spellings of ASCII as a charset name. ASCII text is valid UTF-8, so these charsets
    // take the UTF-8 path.
    return cs == "ANSI_X3.4-1968" || cs == "ASCII" || cs == "US-ASCII" || cs == "646";
}

}  // namespace

void AppendUtf8(std::string& out, std::uint32_t cp) {
    // Values out of range and surrogates, which UTF-8 may not encode, become U+FFFD. U+00E9 takes
    // the two-byte branch and gives C3 A9.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        out += kReplacement;
    } else if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

BomInfo DetectBom(const unsigned char* bytes, std::size_t size) {
    unsigned char b[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < 4 && i < size; ++i) b[i] = bytes[i];
    // Missing bytes stay zero. The UTF-32 LE mark FF FE 00 00 is tested before the UTF-16 LE mark
    // FF FE, which is its prefix. Each result pairs the kind that ReadTextFile switches on (1 for
    // UTF-8, 2 and 3 for UTF-16 LE and BE, 4 and 5 for UTF-32 LE and BE) with the mark's length.
    if (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) return {4, 4};
    if (b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return {5, 4};
    if (b[0] == 0xFF && b[1] == 0xFE) return {2, 2};
    if (b[0] == 0xFE && b[1] == 0xFF) return {3, 2};
    if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return {1, 3};
    return {0, 0};
}

std::string SanitizeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII go over in one piece.
        std::size_t j = i;
        while (j < n && s[j] < 0x80) ++j;
        if (j > i) {
            out.append(bytes.data() + i, j - i);
            i = j;
            if (i >= n) break;
        }
        const unsigned char c = s[i];
        std::size_t need = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        // C0, C1, F5–FF and bare continuation bytes can never start a valid sequence, so each such
        // byte becomes its own U+FFFD.
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            if (c == 0xE0) lo = 0xA0;           // no overlong forms
            if (c == 0xED) hi = 0x9F;           // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;           // nothing above U+10FFFF
        } else {
            out += kReplacement;
            ++i;
            continue;
        }
        // The longest valid prefix of a broken sequence is replaced by one U+FFFD.
        std::size_t k = 1;
        // k counts the lead byte and the continuation bytes accepted so far. The loop also stops
        // at the end of the input, so a cut-off sequence ends as broken.
        for (; k <= need && i + k < n; ++k) {
            const unsigned char t = s[i + k];
            const unsigned char l = (k == 1) ? lo : 0x80, h = (k == 1) ? hi : 0xBF;
            if (t < l || t > h) break;
        }
        if (k == need + 1) {
            out.append(bytes.data() + i, need + 1);
        } else {
            out += kReplacement;
        }
        // Advancing by k leaves the byte that broke the sequence to be read again, so E2 82 41
        // gives one U+FFFD and then "A".
        i += k;
    }
    return out;
}

std::string CharsetToUtf8(std::string_view bytes, const std::string& charset) {
    // ASCII is a subset of UTF-8, so these charsets need only validation.
    if (charset.empty() || isUtf8Name(charset) || isAsciiName(charset)) return SanitizeUtf8(bytes);
    if (bytes.empty()) return {};
#ifdef _WIN32
    // Windows names its code pages by number ("CP936", "1252").
    std::string digits;
    for (char c : charset)
        if (c >= '0' && c <= '9') digits += c;
    // With no digits this falls back to the process's ANSI code page. "CP936" gives 936 and "1252"
    // gives 1252.
    const UINT cp = digits.empty() ? CP_ACP : static_cast<UINT>(std::stoul(digits));
    const int inLen = static_cast<int>(bytes.size());
    // The first call measures the UTF-16 length and the second fills it, and the same two steps
    // size the UTF-8 output. A failed measurement falls back to reading the bytes as UTF-8.
    const int wlen = MultiByteToWideChar(cp, 0, bytes.data(), inLen, nullptr, 0);
    if (wlen <= 0) return SanitizeUtf8(bytes);
    std::wstring w(static_cast<std::size_t>(wlen), L'\0');
    MultiByteToWideChar(cp, 0, bytes.data(), inLen, w.data(), wlen);
    const int olen = WideCharToMultiByte(CP_UTF8, 0, w.data(), wlen, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(olen > 0 ? olen : 0), '\0');
    if (olen > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), wlen, out.data(), olen, nullptr, nullptr);
    return out;
#else
    iconv_t cd = iconv_open("UTF-8", charset.c_str());
    // An unknown charset name falls back to reading the bytes as UTF-8.
    if (cd == reinterpret_cast<iconv_t>(-1)) return SanitizeUtf8(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    std::string in(bytes);  // iconv takes a non-const input pointer
    char* inPtr = in.data();
    std::size_t inLeft = in.size();
    char buf[16384];
    while (inLeft > 0) {
        char* outPtr = buf;
        std::size_t outLeft = sizeof buf;
        // Output goes through a 16 KiB buffer. E2BIG only means the buffer filled, so the
        // converted part is appended and the loop continues where iconv stopped.
        const std::size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buf, static_cast<std::size_t>(outPtr - buf));
        if (r == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) continue;
            // An invalid or cut-off sequence: one replacement character, then go on after it.
            out += kReplacement;
            ++inPtr;
            --inLeft;
            // Resetting the conversion state keeps a stateful charset from carrying a shift state
            // past the skipped byte.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* outPtr = buf;
    std::size_t outLeft = sizeof buf;
    // With no input, this call writes whatever sequence returns a stateful encoding to its initial
    // state.
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buf, static_cast<std::size_t>(outPtr - buf));
    iconv_close(cd);
    return out;
#endif
}

std::string SystemCharset() {
#ifdef _WIN32
    // For example "CP1252", which CharsetToUtf8 turns back into code page 1252.
    return "CP" + std::to_string(GetACP());
#else
    // The charset of the user's environment, not of the process's current C locale (which
    // stays "C" unless someone calls setlocale).
    static const std::string cached = [] {
        // An empty locale name takes LC_CTYPE from the environment. The result is computed once
        // and reused on later calls.
        locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
        if (loc == static_cast<locale_t>(nullptr)) return std::string("UTF-8");
        std::string cs = nl_langinfo_l(CODESET, loc);
        freelocale(loc);
        // The plain C locale names ASCII; read it as UTF-8, as the rest of the desktop does.
        if (cs.empty() || isAsciiName(cs)) cs = "UTF-8";
        return cs;
    }();
    return cached;
#endif
}

std::string LocaleToUtf8(std::string_view bytes) { return CharsetToUtf8(bytes, SystemCharset()); }

std::optional<std::string> ReadTextFile(const std::filesystem::path& path, int& kind) {
    // kind is both input and output. -1 asks for detection and is replaced by the detected kind, 0
    // means the system charset, and 1 to 5 are as DetectBom returns them. Any other value, or a
    // file that cannot be read, gives nullopt.
    if (kind < -1 || kind > 5) return std::nullopt;
    auto bytes = ReadFileBytes(path);
    if (!bytes) return std::nullopt;
    const BomInfo bom = DetectBom(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size());
    if (kind == -1) kind = bom.kind;
    std::string_view body(*bytes);
    // A short file padded with zeros can claim a longer mark than it has.
    if (kind == bom.kind) body.remove_prefix(std::min<std::size_t>(static_cast<std::size_t>(bom.length), body.size()));
    switch (kind) {
    case 0: return LocaleToUtf8(body);
    case 1: return SanitizeUtf8(body);
    case 2: return decodeUtf16(body, false);
    case 3: return decodeUtf16(body, true);
    case 4: return decodeUtf32(body, false);
    case 5: return decodeUtf32(body, true);
    default: return std::nullopt;
    }
}

}  // namespace foundation
