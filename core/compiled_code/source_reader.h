#pragma once
// Reads the pseudo source that pyrnik-cli module writes (scripts.py, menus.py, ...) into a
// tree of lists, tuples, quoted texts and bare words, each with its line and column, for
// pyrnik-cli build. The reader knows no file's layout: "name = [ ... ]" at the top, values
// separated by commas, "#" comments to the end of the line.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace pyrnik {

struct SourceNode {
    enum class Type : std::uint8_t { List, Tuple, Text, Word };
    Type type = Type::Word;
    std::uint32_t line = 0;    // 1-based
    std::uint32_t column = 0;  // 1-based, in bytes
    // A word as written (a word may end in a quoted text: plyr|"trp_x"); a text without its
    // quotes, escapes read.
    std::string_view text;
    std::uint32_t firstChild = 0;  // index into SourceTree::children
    std::uint32_t childCount = 0;
};

struct SourceError {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    std::string message;
};

class SourceTree {
public:
    // The top-level assignment's value ("scripts = [...]"), or nullptr when the text did not read.
    const SourceNode* root() const { return root_ < nodes_.size() ? &nodes_[root_] : nullptr; }
    std::string_view rootName() const { return rootName_; }
    const SourceNode& child(const SourceNode& n, std::uint32_t i) const {
        return nodes_[children_[n.firstChild + i]];
    }
    const std::vector<SourceError>& errors() const { return errors_; }

private:
    friend class SourceParser;
    std::vector<SourceNode> nodes_;
    std::vector<std::uint32_t> children_;
    std::deque<std::string> unescaped_;  // texts with escapes; a deque keeps their bytes in place
    std::string_view rootName_;
    std::size_t root_ = static_cast<std::size_t>(-1);
    std::vector<SourceError> errors_;
};

// Reads text (which must outlive the tree). Errors name line and column; nesting deeper than
// a bound is an error, not a deep recursion.
SourceTree ReadSource(std::string_view text);

}  // namespace pyrnik
