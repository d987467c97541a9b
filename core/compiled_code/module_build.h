#pragma once
// The way back from the pseudo source of pyrnik-cli module to the compiled files: each
// readable file is read (source_reader.h) and laid over the module's own compiled file, record
// by record in the decoder's layout. What the source shows (operation blocks, ids, flags,
// texts, intervals) is taken from it; every byte the source does not show (the words of a
// record the decoder leaves out, blanks and line ends) stays as the module's file has it. A
// word whose value did not change keeps its bytes, so a source without edits builds the
// module's file byte for byte, and one number changed changes that word only.
//
// Nothing is built from a source with an error: an unknown operation, a wrong argument
// count, a name the module does not have or has more than once, a local used before it is
// set, a try_begin without its end, a changed record count; each names file, line and column.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/compiled_code/catalogue.h"
#include "core/compiled_code/module_names.h"

namespace pyrnik {

struct BuildError {
    std::string file;  // the readable file ("scripts.py")
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    std::string message;
    std::string text() const;  // "scripts.py:12:9: message"
};

struct BuiltFile {
    std::string bytes;  // the compiled file; empty when errors is not
    bool changed = false;
    std::int64_t blocks = 0;         // operation blocks read
    std::int64_t changedBlocks = 0;  // of those, blocks whose words changed
    std::vector<BuildError> errors;
};

// The operation names of the catalogue read back to their codes, the module's ids (names
// must be indexed: ModuleNames::indexIds) and the operations that set their first argument.
class SourceBuilder {
public:
    SourceBuilder(const OperationCatalogue& catalogue, const ModuleNames& names);

    // The operations whose first argument a local gets its value from (header_operations.py's
    // lhs_operations). Without them, assign, store_* and try_for_* set it.
    void setAssigningOperations(std::unordered_set<std::string> ops) { lhs_ = std::move(ops); }

    // Builds compiled file `file` ("scripts.txt") from the source text of its readable file
    // over original, the module's bytes of that file.
    BuiltFile buildFile(std::string_view file, std::string_view source, std::string_view original) const;

    // One operation block from the lines of a block as the decoder writes them ("(assign,
    // \":l0\", 1)," ...), without the brackets around them: its compiled words, or errors
    // (lines and columns of blockText). original, the block the lines were decoded from, gives
    // the words and blanks the lines did not change (and the plain or tagged form of a
    // quoted name); "0" when there is none.
    struct Block {
        std::string words;
        std::vector<BuildError> errors;
    };
    Block buildBlock(std::string_view blockText, std::string_view original = "0") const;

    // What one operation line's name stands for: the code word with its modifiers, or empty.
    std::string codeOf(std::string_view operation) const;

    // How many arguments each operation code takes at most in the module's compiled files
    // (ArgumentsOfModule): an edited operation with more is refused. Asked for only when a
    // block changed.
    using ArgumentLimits = std::unordered_map<std::string, std::int64_t>;
    void setArgumentLimits(std::function<ArgumentLimits()> learn) { learnLimits_ = std::move(learn); }
    // nullopt when the module never uses the code.
    std::optional<std::int64_t> argumentLimit(const std::string& code) const;

    // The digit length the source was decoded with (--len): a tag form (tag_troop5) keeps
    // only that many hexadecimal digits of its number.
    void setDigitLength(int L) { L_ = L; }
    int digitLength() const { return L_; }

    const ModuleNames& names() const { return names_; }
    bool setsFirstArgument(std::string_view op) const;

private:
    const OperationCatalogue& catalogue_;
    const ModuleNames& names_;
    std::unordered_map<std::string, std::string> codes_;  // name -> code
    std::unordered_set<std::string> lhs_;
    std::function<ArgumentLimits()> learnLimits_;
    int L_ = 4;
    mutable std::optional<ArgumentLimits> limits_;
};

// The most arguments each operation code has in the blocks of one compiled file, added to limits.
void LearnArgumentLimits(SourceBuilder::ArgumentLimits& limits, std::string_view file, std::string_view bytes);

// The names of header_operations.py's lhs_operations list (empty when it has none).
std::unordered_set<std::string> ReadAssigningOperations(std::string_view headerBytes);

}  // namespace pyrnik
