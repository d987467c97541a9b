#pragma once
// What local variables and script parameters carry, learnt from the whole module, so that a
// plain number assigned to a local or passed to a script can be named like the object it is.
//
// Every local variable of a block and every parameter of a script is a node with the set of
// kinds it is used as (a bit per kind of argument_kinds.h). A local used at an argument of
// the kinds table gets that kind; a local passed to a script gets every kind of that
// parameter; a local assigned to another gets the kinds of the other; a parameter gets the
// kinds of the locals it is stored in. The sets only grow, so a worklist reaches the fixed
// point after at most one visit per node and kind: the cost is linear in the module. A node
// with exactly one kind, an object kind, names the plain numbers it receives; two kinds (a
// troop and a party, a troop and a slot number) name nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/compiled_code/catalogue.h"
#include "core/compiled_code/module_names.h"

namespace pyrnik {

class ModuleKinds {
public:
    // The catalogue names the operations; it must outlive the analysis (not the results).
    explicit ModuleKinds(const OperationCatalogue& catalogue) : catalogue_(&catalogue) {}

    // The blocks of one file follow, in the order the decoder meets them.
    void beginFile(std::string_view file);
    // One operation block of the current file; script is the number of the script whose body
    // it is, -1 for any other block. A block that does not read is skipped word by word.
    void addBlock(std::string_view block, std::int64_t script);
    // Spreads the kinds until nothing changes.
    void solve();

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    // The block index of the ordinal-th block of file (0-based), or npos.
    std::size_t blockOf(std::string_view file, std::int64_t ordinal) const;

    // The object kind that an argument takes through a local or a script parameter (0 for
    // none): the value assigned to a local, compared with it, or bounding its range, and the
    // values passed to call_script. why, when given, gets where the kind came from.
    unsigned kindAt(std::size_t block, std::string_view operation, const std::vector<std::string_view>& args,
                    std::size_t j, const ModuleNames* names, std::string* why) const;

    // Figures for reports: nodes with one object kind, and all nodes.
    std::size_t typedNodes() const;
    std::size_t nodes() const { return nodes_.size(); }

private:
    enum class From : std::uint8_t { None, Use, Tagged, Param, Local, StoredIn };
    struct Reason {
        From from = From::None;
        std::uint8_t arg = 0;
        std::uint32_t op = 0;      // 1-based operation in the block
        std::uint32_t node = 0;    // the node the kinds came from
        std::string_view operation;
    };
    struct Node {
        std::uint64_t mask = 0;
        bool param = false;
        std::uint64_t owner = 0;   // block of a local, script of a parameter
        std::uint64_t number = 0;  // local or parameter number
        Reason reason;
    };
    struct Edge {
        std::uint32_t from;  // kinds of from flow into to
        std::uint32_t to;
        From how;
        std::uint32_t op;
    };

    std::uint32_t local(std::uint64_t block, std::uint64_t number);
    std::uint32_t param(std::uint64_t script, std::uint64_t number);
    const Node* findLocal(std::uint64_t block, std::uint64_t number) const;
    const Node* findParam(std::uint64_t script, std::uint64_t number) const;
    void evidence(std::uint32_t node, unsigned kind, Reason reason);
    void explain(const Node* n, const ModuleNames* names, std::string& out) const;
    static unsigned Single(std::uint64_t mask);

    const OperationCatalogue* catalogue_;
    std::vector<std::pair<std::string, std::size_t>> files_;  // file, first block
    std::vector<std::int64_t> blockScript_;
    std::vector<Node> nodes_;
    std::vector<Edge> edges_;
    std::unordered_map<std::uint64_t, std::uint32_t> locals_;
    std::unordered_map<std::uint64_t, std::uint32_t> params_;
};

// What a named conversion of one block needs to name through locals and parameters.
struct BlockKinds {
    const ModuleKinds* module = nullptr;
    std::size_t block = ModuleKinds::npos;
    bool why = false;  // explain each name inferred on a line in a comment after it
};

}  // namespace pyrnik
