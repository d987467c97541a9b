#include "core/foundation/token_stream.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>

#include "core/foundation/files.h"

namespace foundation {

namespace {

// gFilePos (signed 32-bit) must be able to stand one past the last byte.
constexpr std::uintmax_t kMaxFileSize = 0x7FFFFFFE;
constexpr std::size_t kMaxLen = static_cast<std::size_t>(kMaxFileSize);

std::int32_t clampedLen(std::size_t n) { return static_cast<std::int32_t>(n < kMaxLen ? n : kMaxLen); }

// Space, CR and LF separate tokens; every other byte belongs to one.
struct SeparatorTable {
    bool sep[256] = {};
    constexpr SeparatorTable() {
        sep[' '] = true;
        sep['\r'] = true;
        sep['\n'] = true;
    }
};
constexpr SeparatorTable kSep;

inline bool isSep(char c) { return kSep.sep[static_cast<unsigned char>(c)]; }

bool StartsWithByteOrderMark(std::string_view bytes) { return bytes.substr(0, 3) == "\xEF\xBB\xBF"; }

std::string ByteOrderMarkText(std::string_view fileName) {
    return std::string(fileName) +
           " starts with a UTF-8 byte-order mark (the bytes EF BB BF that a text editor puts in "
           "front of a file saved as \"UTF-8 with BOM\"); the game's compiled files have none. Save "
           "it again without the mark (\"UTF-8\" without BOM, or ANSI), then open the module again";
}

}  // namespace

TokenStream::TokenStream(Reporter& reporter, std::string eofMessage)
    : reporter_(reporter), eofMessage_(std::move(eofMessage)) {}

bool TokenStream::open(const std::filesystem::path& path, std::string_view module,
                       std::string_view procedure) {
    close();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        logErr(reporter_, module, procedure, err::FileNotFound, ErrorDescription(err::FileNotFound));
        return false;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFileSize) {
        logErr(reporter_, module, procedure, err::PathFileAccess,
               std::string(ErrorDescription(err::PathFileAccess)) +
                   (ec ? ": " + ec.message() : std::string(": file too large")));
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logErr(reporter_, module, procedure, err::PathFileAccess,
               ErrorDescription(err::PathFileAccess));
        return false;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        logErr(reporter_, module, procedure, err::PathFileAccess,
               ErrorDescription(err::PathFileAccess));
        return false;
    }
    // A mark in front of the header word would make it select no edition: the table would be
    // misread record by record. It is named instead, and the file not read.
    if (StartsWithByteOrderMark(bytes)) {
        logErr(reporter_, module, procedure, "0",
               ByteOrderMarkText(PathToUtf8(path.filename())) + "; it was not read");
        return false;
    }
    openBytes(std::move(bytes));
    return true;
}

void TokenStream::openBytes(std::string bytes) {
    data_ = std::move(bytes);
    // Bytes beyond what the position can address stay in the buffer but are not read.
    gFileLen = clampedLen(data_.size());
    gFilePos = 1;
    open_ = true;
}

void TokenStream::close() {
    data_.clear();
    data_.shrink_to_fit();
    gFileLen = 0;
    gFilePos = 1;
    open_ = false;
}

std::size_t TokenStream::readableEnd() const {
    const std::size_t len = gFileLen < 0 ? 0 : static_cast<std::size_t>(gFileLen);
    return len < data_.size() ? len : data_.size();
}

std::string TokenStream::GetWord() {
    return std::string(NextWord());
}

std::string_view TokenStream::NextWord() {
    const std::size_t len = readableEnd();
    // A position before the first byte (moved there by a caller) reads as the end.
    const std::size_t pos = gFilePos < 1 ? len : static_cast<std::size_t>(gFilePos - 1);
    if (pos < len) {
        const char* const base = data_.data();
        const char* const end = base + len;
        const char* p = base + pos;
        while (p != end && isSep(*p)) ++p;
        const char* const start = p;
        while (p != end && !isSep(*p)) ++p;
        if (p != end) {
            gFilePos = static_cast<std::int32_t>(p - base) + 2;  // the separator is consumed
            return std::string_view(start, static_cast<std::size_t>(p - start));
        }
        gFilePos = static_cast<std::int32_t>(len + 1);
        logErr(reporter_, "GetWord", "", "0", eofMessage_);
        return std::string_view(start, static_cast<std::size_t>(p - start));
    }
    logErr(reporter_, "GetWord", "", "0", eofMessage_);
    return {};
}

bool TokenStream::MoreWords() const {
    const std::size_t len = readableEnd();
    for (std::size_t i = gFilePos < 1 ? len : static_cast<std::size_t>(gFilePos - 1); i < len; ++i)
        if (!isSep(data_[i])) return true;
    return false;
}

std::size_t TokenStream::BlanksAfterLastSeparator() const {
    // The word just read ended at a blank that GetWord consumed; count the blanks after it.
    const std::size_t len = readableEnd();
    std::size_t i = gFilePos < 1 ? 0 : static_cast<std::size_t>(gFilePos - 1);
    if (i < 1 || i > len || data_[i - 1] != ' ') return 0;
    const std::size_t start = i;
    while (i < len && data_[i] == ' ') ++i;
    return i - start;
}

std::string TokenStream::GetLine() {
    const std::size_t len = readableEnd();
    std::size_t i = gFilePos < 1 ? len : static_cast<std::size_t>(gFilePos - 1);
    if (i >= len) return {};
    const char* d = data_.data();
    while (i < len && (d[i] == '\r' || d[i] == '\n')) ++i;
    const std::size_t start = i;
    while (i < len && d[i] != '\r' && d[i] != '\n') ++i;
    std::string line(d + start, i - start);
    gFilePos = static_cast<std::int32_t>(i < len ? i + 2 : len + 1);
    return line;
}

std::string TokenStream::GetRealLine() {
    const std::size_t len = readableEnd();
    std::size_t i = gFilePos < 1 ? len : static_cast<std::size_t>(gFilePos - 1);
    if (i >= len) return {};
    const char* d = data_.data();
    const std::size_t start = i;
    const void* cr = std::memchr(d + i, '\r', len - i);
    i = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - d) : len;
    std::string line(d + start, i - start);
    if (i < len) {
        ++i;  // the CR
        // Only an LF is taken with the CR: a lone CR must not swallow the next line's first byte.
        if (i < len && d[i] == '\n') ++i;
    }
    gFilePos = static_cast<std::int32_t>(i + 1);
    return line;
}

void TokenStream::PutWord(std::string_view text) {
    // One leading blank (the sign position of a number printed as text) is dropped.
    if (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    for (char c : text) {
        if (gFilePos < 1 || gFilePos == std::numeric_limits<std::int32_t>::max()) {
            logErr(reporter_, "Functions", "PutWord", 63, "Bad record number");
            return;
        }
        const auto at = static_cast<std::size_t>(gFilePos - 1);
        if (at >= data_.size()) data_.resize(at + 1, '\0');
        data_[at] = c;
        ++gFilePos;
    }
    if (data_.size() > static_cast<std::size_t>(gFileLen)) gFileLen = clampedLen(data_.size());
}

void TokenStream::PutSpc() {
    if (gFilePos < 1 || gFilePos == std::numeric_limits<std::int32_t>::max()) {
        logErr(reporter_, "Functions", "PutSpc", 63, "Bad record number");
        return;
    }
    const auto at = static_cast<std::size_t>(gFilePos - 1);
    if (at >= data_.size()) data_.resize(at + 1, '\0');
    data_[at] = ' ';
    ++gFilePos;
    if (data_.size() > static_cast<std::size_t>(gFileLen)) gFileLen = clampedLen(data_.size());
}

void TokenStream::PutReturn() {
    if (gFilePos < 1 || gFilePos >= std::numeric_limits<std::int32_t>::max() - 1) {
        logErr(reporter_, "Functions", "PutReturn", 63, "Bad record number");
        return;
    }
    const auto at = static_cast<std::size_t>(gFilePos - 1);
    if (at + 1 >= data_.size()) data_.resize(at + 2, '\0');
    data_[at] = '\r';
    data_[at + 1] = '\n';
    gFilePos += 2;
    if (data_.size() > static_cast<std::size_t>(gFileLen)) gFileLen = clampedLen(data_.size());
}

// ---------------------------------------------------------------------------------------
// Token conversions

namespace {

struct ParsedNumber {
    bool any = false;       // at least one mantissa digit
    bool negative = false;
    double value = 0.0;     // magnitude; +inf when it does not fit a double
};

ParsedNumber parseLeading(std::string_view s) {
    ParsedNumber out;
    std::size_t i = 0;
    const std::size_t n = s.size();
    auto skipTabs = [&] {
        while (i < n && s[i] == '\t') ++i;
    };
    skipTabs();
    if (i < n && (s[i] == '+' || s[i] == '-')) {
        out.negative = s[i] == '-';
        ++i;
    }
    // Mantissa digits without tabs and without leading zeros, and where the point sits.
    std::string digits;
    long long pointShift = 0;  // power of ten applied to the digits as an integer
    bool leading = true;
    auto takeDigit = [&](char c, bool fraction) {
        out.any = true;
        if (leading && c == '0') {
            if (fraction) --pointShift;
            return;
        }
        leading = false;
        // Beyond 800 digits further ones cannot change a correctly rounded double.
        if (digits.size() < 800) {
            digits += c;
            if (fraction) --pointShift;
        } else if (!fraction) {
            ++pointShift;
        }
    };
    for (skipTabs(); i < n && s[i] >= '0' && s[i] <= '9'; skipTabs()) takeDigit(s[i++], false);
    if (i < n && s[i] == '.') {
        ++i;
        for (skipTabs(); i < n && s[i] >= '0' && s[i] <= '9'; skipTabs()) takeDigit(s[i++], true);
    }
    if (!out.any) return out;
    long long exp = 0;
    if (i < n && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        std::size_t j = i + 1;
        while (j < n && s[j] == '\t') ++j;
        bool expNeg = false;
        if (j < n && (s[j] == '+' || s[j] == '-')) {
            expNeg = s[j] == '-';
            ++j;
        }
        for (; j < n; ++j) {
            if (s[j] == '\t') continue;
            if (s[j] < '0' || s[j] > '9') break;
            if (exp < 100000000) exp = exp * 10 + (s[j] - '0');
        }
        if (expNeg) exp = -exp;
    }
    if (digits.empty()) return out;  // zero
    const long long e10 = exp + pointShift;
    // Order of magnitude of the first digit decides overflow and underflow up front.
    const long long magnitude = e10 + static_cast<long long>(digits.size()) - 1;
    if (magnitude > 309) {
        out.value = std::numeric_limits<double>::infinity();
        return out;
    }
    if (magnitude < -330) return out;  // far below the smallest double: 0
    std::string text = digits;
    text += 'e';
    text += std::to_string(e10);
    double v = 0.0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
    if (res.ec == std::errc::result_out_of_range)
        v = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    out.value = v;
    return out;
}

std::optional<std::int64_t> roundToInt(std::string_view token, std::int64_t lo, std::int64_t hi) {
    const ParsedNumber p = parseLeading(token);
    if (!std::isfinite(p.value)) return std::nullopt;
    // nearbyint in the default rounding mode rounds ties to the even neighbour.
    const double r = std::nearbyint(p.negative ? -p.value : p.value);
    if (r < static_cast<double>(lo) || r > static_cast<double>(hi)) return std::nullopt;
    return static_cast<std::int64_t>(r);
}

}  // namespace

double LeadingNumber(std::string_view token) {
    const ParsedNumber p = parseLeading(token);
    return p.negative ? -p.value : p.value;
}

void ExplainFailedTableRead(Reporter& reporter, const TokenStream& tokens, std::string_view procedure,
                            std::string_view sourceName) {
    if (!StartsWithByteOrderMark(tokens.bytes())) return;
    logErr(reporter, "Functions", procedure, "0", ByteOrderMarkText(sourceName));
}

std::optional<std::int32_t> IntegerToken(std::string_view token) {
    auto v = roundToInt(token, std::numeric_limits<std::int32_t>::min(),
                        std::numeric_limits<std::int32_t>::max());
    if (!v) return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

std::optional<std::int16_t> IntegerToken16(std::string_view token) {
    auto v = roundToInt(token, std::numeric_limits<std::int16_t>::min(),
                        std::numeric_limits<std::int16_t>::max());
    if (!v) return std::nullopt;
    return static_cast<std::int16_t>(*v);
}

std::string NumberText(double value) {
    if (value == 0.0) return "0";  // also -0
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    return std::string(buf, res.ptr);
}

std::string NumberTextToken(std::string_view token) {
    const double v = LeadingNumber(token);
    // A number beyond the range of a double has no text form; the token is kept as it stands
    // rather than written back as something the game cannot read.
    if (!std::isfinite(v)) return std::string(token);
    return NumberText(v);
}

std::int32_t MinusIT(std::string_view text, Reporter& reporter) {
    if (text.size() > 9) text = text.substr(text.size() - 9);
    const auto n = IntegerToken(text);
    if (!n) {
        logErr(reporter, "Functions", "MinusIT", err::Overflow, ErrorDescription(err::Overflow));
        return 0;
    }
    const std::int64_t r = static_cast<std::int64_t>(*n) + 2000000000LL - 2147483647LL - 1LL;
    if (r < std::numeric_limits<std::int32_t>::min()) {
        logErr(reporter, "Functions", "MinusIT", err::Overflow, ErrorDescription(err::Overflow));
        return 0;
    }
    return static_cast<std::int32_t>(r);
}

std::int32_t MinusIT(std::string_view text) {
    NullReporter quiet;
    return MinusIT(text, quiet);
}

}  // namespace foundation
