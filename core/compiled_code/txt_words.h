#pragma once
// Word-by-word reading of a compiled module file held in memory, for the readers that only
// need the words of a record (ids, counts, operation blocks) and not the exact layout of
// its lines. Separators are blank, tab, CR and LF.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pyrnik {

class TxtWords {
public:
    explicit TxtWords(std::string_view bytes) : bytes_(bytes) {}

    // The next word, or an empty view at the end of the bytes.
    std::string_view next() {
        skipSeparators();
        const std::size_t start = pos_;
        while (pos_ < bytes_.size() && !IsSeparator(bytes_[pos_])) ++pos_;
        return bytes_.substr(start, pos_ - start);
    }
    // The next word without consuming it.
    std::string_view peek() {
        const std::size_t keep = pos_;
        const std::string_view w = next();
        pos_ = keep;
        return w;
    }
    // The rest of the current line (after the words read so far), without its line end.
    std::string_view restOfLine() {
        const std::size_t start = pos_;
        while (pos_ < bytes_.size() && bytes_[pos_] != '\r' && bytes_[pos_] != '\n') ++pos_;
        return bytes_.substr(start, pos_ - start);
    }
    bool atEnd() {
        skipSeparators();
        return pos_ >= bytes_.size();
    }
    std::size_t position() const { return pos_; }
    std::string_view bytes() const { return bytes_; }

    // A count word: plain decimal digits (an optional minus sign) that fit 32 bits.
    static std::optional<std::int64_t> Number(std::string_view w) {
        if (w.empty()) return std::nullopt;
        std::size_t i = 0;
        const bool negative = w[0] == '-';
        if (negative) i = 1;
        if (i >= w.size()) return std::nullopt;
        std::int64_t v = 0;
        for (; i < w.size(); ++i) {
            if (w[i] < '0' || w[i] > '9') return std::nullopt;
            v = v * 10 + (w[i] - '0');
            if (v > 0x7FFFFFFF) return std::nullopt;
        }
        return negative ? -v : v;
    }
    std::optional<std::int64_t> nextNumber() { return Number(next()); }

    // Skips one operation block (a count, then per operation its code, its argument count
    // and its arguments) and returns it as a view of the bytes, or nullopt when the bytes
    // end inside it or a count is not a number. Cost is linear in the block's words, whatever
    // the counts say.
    std::optional<std::string_view> block() {
        skipSeparators();
        const std::size_t start = pos_;
        const std::optional<std::int64_t> n = nextNumber();
        if (!n || *n < 0) return std::nullopt;
        for (std::int64_t i = 0; i < *n; ++i) {
            if (next().empty()) return std::nullopt;
            const std::optional<std::int64_t> argc = nextNumber();
            if (!argc) return std::nullopt;
            for (std::int64_t j = 0; j < *argc; ++j) {
                if (next().empty()) return std::nullopt;
            }
        }
        return bytes_.substr(start, pos_ - start);
    }

    static bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

private:
    void skipSeparators() {
        while (pos_ < bytes_.size() && IsSeparator(bytes_[pos_])) ++pos_;
    }
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

}  // namespace pyrnik
