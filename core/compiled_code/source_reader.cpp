/*
 * Parses module source text of the form "name = [ ... ]" into a SourceTree by recursive descent.
 * Each word, quoted text, list and tuple becomes one node in a flat array. A list or tuple points
 * to one contiguous run of child indexes in a shared children array. The children are gathered on
 * a stack while the sequence is read and copied into that array when it closes. The first error
 * records one SourceError with line and column and abandons the whole parse by throwing Stop. Line
 * and column are found lazily by counting newlines forward from the last position asked for.
 */
#include "core/compiled_code/source_reader.h"

#include <array>
#include <cstring>

namespace pyrnik {

namespace {

// value() and sequence() recurse through each other, and a sequence fails once it would open at
// depth 64, so this also bounds the stack depth.
constexpr int kMaxDepth = 64;  // the layouts nest five levels; more is not a module's source

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// The bytes a bare word is made of, as a table: the reader's innermost loop.
constexpr std::array<bool, 256> kWordBytes = [] {
    // Every byte is a word byte except whitespace, brackets, parentheses, comma, quote and '#'.
    // Since '=' is a word byte, the root name needs whitespace or a comment between it and '='.
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = true;
    for (const char c : std::string_view(" \t\r\n()[],\"#")) t[static_cast<unsigned char>(c)] = false;
    return t;
}();
inline bool IsWordByte(char c) { return kWordBytes[static_cast<unsigned char>(c)]; }
// Returns the digit's value, or -1 for any other byte; text() uses the -1 to reject a \x escape
// without two digits.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only run() catches this, so the first error recorded by failAt ends the parse.
struct Stop {};

}  // namespace

class SourceParser {
public:
    SourceParser(std::string_view text, SourceTree& tree) : t_(text), tree_(tree) {}

    void run() {
        // A guess of one node per eight bytes plus 16; an 800-byte text reserves 116, and the
        // vectors still grow past that.
        tree_.nodes_.reserve(t_.size() / 8 + 16);
        tree_.children_.reserve(t_.size() / 8 + 16);
        try {
            skip();
            const std::size_t nameAt = pos_;
            while (pos_ < t_.size() && IsWordByte(t_[pos_])) ++pos_;
            // rootName_ views the input text, as do unescaped word and text nodes, so the text
            // must outlive the tree.
            tree_.rootName_ = t_.substr(nameAt, pos_ - nameAt);
            skip();
            if (tree_.rootName_.empty() || pos_ >= t_.size() || t_[pos_] != '=')
                fail("the file does not start with \"name = [\"");
            ++pos_;
            skip();
            tree_.root_ = value(0);
            skip();
            if (pos_ < t_.size()) fail("text after the end of the list");
        } catch (const Stop&) {
            // Nodes and children added before the error stay in the tree; only root_ marks the
            // failure.
            tree_.root_ = static_cast<std::size_t>(-1);
        }
    }

private:
    [[noreturn]] void fail(std::string message) { failAt(pos_, std::move(message)); }
    // failAt lets quoted texts report at their opening quote instead of where the scan stopped.
    // That quote still lies after every place asked for earlier, as place() requires.
    [[noreturn]] void failAt(std::size_t at, std::string message) {
        const Place p = place(at);
        tree_.errors_.push_back(SourceError{p.line, p.column, std::move(message)});
        throw Stop{};
    }
    struct Place {
        std::uint32_t line, column;
    };
    // Lines are counted forward only: every place asked for lies at or after the last one.
    Place place(std::size_t at) {
        const std::size_t to = at < t_.size() ? at : t_.size();
        while (counted_ < to) {
            const void* nl = std::memchr(t_.data() + counted_, '\n', to - counted_);
            if (!nl) {
                counted_ = to;
                break;
            }
            counted_ = static_cast<std::size_t>(static_cast<const char*>(nl) - t_.data()) + 1;
            ++line_;
            lineStart_ = counted_;
        }
        return Place{line_, static_cast<std::uint32_t>(at - lineStart_ + 1)};
    }

    // A '#' comment is skipped up to its newline, which the next pass then consumes as whitespace.
    void skip() {
        while (pos_ < t_.size()) {
            if (IsSpace(t_[pos_])) {
                ++pos_;
            } else if (t_[pos_] == '#') {
                while (pos_ < t_.size() && t_[pos_] != '\n') ++pos_;
            } else {
                break;
            }
        }
    }

    // Callers fill text or child links afterwards by index, because later pushes may move nodes_.
    std::uint32_t add(SourceNode::Type type, std::size_t at) {
        const Place p = place(at);
        SourceNode n;
        n.type = type;
        n.line = p.line;
        n.column = p.column;
        tree_.nodes_.push_back(n);
        return static_cast<std::uint32_t>(tree_.nodes_.size() - 1);
    }

    std::uint32_t value(int depth) {
        if (pos_ >= t_.size()) fail("the file ends where a value belongs");
        const char c = t_[pos_];
        if (c == '[' || c == '(') return sequence(depth);
        if (c == '"') return text();
        if (!IsWordByte(c)) fail(std::string("\"") + c + "\" where a value belongs");
        const std::size_t at = pos_;
        while (pos_ < t_.size() && IsWordByte(t_[pos_])) ++pos_;
        // The word and its quoted tail form one Word node, quotes included; a backslash skips the
        // byte after it so an escaped quote does not end the tail.
        if (pos_ < t_.size() && t_[pos_] == '"') {
            // A quoted name right after a word belongs to it (a dialog partner's flags).
            const std::size_t quote = pos_++;
            while (pos_ < t_.size() && t_[pos_] != '"' && t_[pos_] != '\n') pos_ += t_[pos_] == '\\' ? 2 : 1;
            if (pos_ >= t_.size() || t_[pos_] != '"') failAt(quote, "a quoted text does not end on its line");
            ++pos_;
        }
        const std::uint32_t n = add(SourceNode::Type::Word, at);
        tree_.nodes_[n].text = t_.substr(at, pos_ - at);
        return n;
    }

    std::uint32_t sequence(int depth) {
        if (depth >= kMaxDepth) fail("lists nested too deep");
        const char open = t_[pos_];
        const char close = open == '[' ? ']' : ')';
        const std::uint32_t n = add(open == '[' ? SourceNode::Type::List : SourceNode::Type::Tuple, pos_);
        ++pos_;
        const std::size_t mark = kids_.size();  // this sequence's children sit above it on the stack
        skip();
        while (true) {
            if (pos_ >= t_.size()) fail(std::string("the file ends before \"") + close + "\"");
            if (t_[pos_] == close) {
                ++pos_;
                break;
            }
            const std::uint32_t kid = value(depth + 1);
            kids_.push_back(kid);
            skip();
            // A comma right before the closing bracket is accepted: the next pass sees the close
            // and stops.
            if (pos_ < t_.size() && t_[pos_] == ',') {
                ++pos_;
                skip();
            } else if (pos_ < t_.size() && t_[pos_] != close) {
                fail(std::string("\",\" or \"") + close + "\" expected");
            }
        }
        // Re-fetched by index here because reading the children appended nodes and may have moved
        // the array.
        SourceNode& node = tree_.nodes_[n];
        // A parent's run is appended after all its descendants' runs, since those close first;
        // kids_ is cut back to mark so the enclosing sequence sees only its own children.
        node.firstChild = static_cast<std::uint32_t>(tree_.children_.size());
        node.childCount = static_cast<std::uint32_t>(kids_.size() - mark);
        tree_.children_.insert(tree_.children_.end(), kids_.begin() + static_cast<std::ptrdiff_t>(mark), kids_.end());
        kids_.resize(mark);
        return n;
    }

    std::uint32_t text() {
        const std::size_t at = pos_++;
        const std::size_t from = pos_;
        bool escaped = false;
        while (pos_ < t_.size() && t_[pos_] != '"') {
            if (t_[pos_] == '\n' || t_[pos_] == '\r') failAt(at, "a quoted text does not end on its line");
            if (t_[pos_] == '\\') {
                escaped = true;
                ++pos_;
            }
            ++pos_;
        }
        if (pos_ >= t_.size()) failAt(at, "a quoted text does not end");
        const std::string_view raw = t_.substr(from, pos_ - from);
        ++pos_;
        const std::uint32_t n = add(SourceNode::Type::Text, at);
        // Without escapes the node views the input directly; only escaped texts cost a new string.
        if (!escaped) {
            tree_.nodes_[n].text = raw;
            return n;
        }
        std::string s;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\') {
                s += raw[i];
                continue;
            }
            const char e = i + 1 < raw.size() ? raw[++i] : '\0';
            switch (e) {
                case '"': s += '"'; break;
                case '\\': s += '\\'; break;
                case 'n': s += '\n'; break;
                case 'r': s += '\r'; break;
                case 't': s += '\t'; break;
                case 'x': {
                    const int hi = i + 1 < raw.size() ? Hex(raw[i + 1]) : -1;
                    const int lo = i + 2 < raw.size() ? Hex(raw[i + 2]) : -1;
                    // Exactly two digits are read; "\x4f" gives the byte 4*16+15=79 and moves i
                    // past both digits.
                    if (hi < 0 || lo < 0) failAt(from + i - 1, "\\x needs two hexadecimal digits");
                    s += static_cast<char>(hi * 16 + lo);
                    i += 2;
                    break;
                }
                default: failAt(from + i - 1, "unknown escape in a quoted text");
            }
        }
        tree_.unescaped_.push_back(std::move(s));
        tree_.nodes_[n].text = tree_.unescaped_.back();
        return n;
    }

    std::string_view t_;
    SourceTree& tree_;
    std::size_t pos_ = 0;
    std::size_t counted_ = 0;
    std::size_t lineStart_ = 0;
    std::uint32_t line_ = 1;
    std::vector<std::uint32_t> kids_;
};

// A failed parse still returns a tree, carrying its error in errors_ and root_ set to the all-ones
// value.
SourceTree ReadSource(std::string_view text) {
    SourceTree tree;
    SourceParser(text, tree).run();
    return tree;
}

}  // namespace pyrnik
