/*
 * Infers the object kind of locals and script parameters across a module's blocks. beginFile marks
 * where each file's blocks start, and addBlock, called once per block in order, classifies
 * argument words, records direct evidence as a bitmask of kinds on a node per local or parameter,
 * and records edges for a call_script passing a local, a store_script_param taking a parameter
 * into a local, and a local assigned from another. solve then spreads masks along the edges with a
 * worklist; kindAt answers for one argument from the masks, taking a kind only when a node holds
 * exactly one object kind, and explain walks the recorded reasons back to the first evidence.
 */
#include "core/compiled_code/kind_inference.h"

#include <algorithm>
#include <bit>

#include "core/compiled_code/argument_kinds.h"
#include "core/compiled_code/conversion.h"
#include "core/compiled_code/txt_words.h"

namespace pyrnik {

namespace {

// Clears the tag byte (bits 56 to 63), leaving an object or local number.
constexpr std::uint64_t kLow56 = 0x00FFFFFFFFFFFFFFull;
// Local numbers and script parameters are small in any real block; larger ones (a damaged or
// hostile block) are ignored rather than hashed into a key that could collide.
constexpr std::uint64_t kMaxLocal = 1u << 20;
// Parameter keys pack the number into 8 bits beside the script, so 255 is the largest that cannot
// spill into the script's bits; kMaxLocal does the same for the 20 bits of a local key.
constexpr std::uint64_t kMaxParam = 255;
// Steps of a why text before it is cut: a chain through many scripts says where it starts.
constexpr int kMaxSteps = 6;

// One argument word sorted by its tag byte; Other for anything that is no unsigned decimal of 64
// bits.
struct Arg {
    enum Type { Other, Plain, Local, Tagged } type = Other;
    std::uint64_t value = 0;  // the number, without its tag
    unsigned tag = 0;
};

// Only unsigned decimal digits are read; a sign or any other character gives Other. The test
// before each step rejects a value that would pass 2^64 - 1, so "18446744073709551616" is Other
// rather than wrapping to 0.
Arg Classify(std::string_view w) {
    Arg a;
    if (w.empty() || w.size() > 20) return a;
    std::uint64_t v = 0;
    for (char c : w) {
        if (c < '0' || c > '9') return a;
        const auto d = static_cast<std::uint64_t>(c - '0');
        if (v > (~std::uint64_t{0} - d) / 10) return a;
        v = v * 10 + d;
    }
    a.tag = static_cast<unsigned>(v >> 56);
    a.value = v & kLow56;
    // Tag 0 is a plain number and the local tag a local; every other tag, named or not, is Tagged.
    a.type = a.tag == 0 ? Arg::Plain : a.tag == kTagLocalVariable ? Arg::Local : Arg::Tagged;
    return a;
}

// The script a call_script names: a plain number or a tagged script reference.
bool ScriptOf(std::string_view w, std::uint64_t& script) {
    // A tagged reference counts only with the script tag; a plain number is taken as the script's
    // number.
    const Arg a = Classify(w);
    if (a.type == Arg::Plain || (a.type == Arg::Tagged && a.tag == kind::Script)) {
        script = a.value;
        return true;
    }
    return false;
}

// Operations whose other arguments take the kind of the local in front of them.
enum class Move { None, Assign, Equal, Range };
// For these operations kindAt takes an argument's kind from the local at argument 0 (for eq, from
// the other of its two).
Move MoveOf(std::string_view op) {
    if (op == "assign") return Move::Assign;
    if (op == "eq") return Move::Equal;
    if (op == "is_between" || op == "try_for_range" || op == "try_for_range_backwards" ||
        op == "store_random_in_range")
        return Move::Range;
    return Move::None;
}

// Only a lowercase first vowel chooses "an".
std::string_view Article(std::string_view kindName) {
    return !kindName.empty() && std::string_view("aeiou").find(kindName[0]) != std::string_view::npos ? "an " : "a ";
}

void AppendLocal(std::string& out, std::uint64_t number) {
    out += "\":l";
    out += std::to_string(number);
    out += '"';
}

}  // namespace

// Pairs the file with the index its first block will get, since blocks are numbered by the order
// of addBlock calls.
void ModuleKinds::beginFile(std::string_view file) { files_.emplace_back(std::string(file), blockScript_.size()); }

// The node of a local, created on first sight; the key is block << 20 | number, distinct while
// number stays below kMaxLocal, which callers check. Block 3, local 7 gives key 3145735. The new
// index is nodes_.size() taken before the push, so the map and the vector stay in step.
std::uint32_t ModuleKinds::local(std::uint64_t block, std::uint64_t number) {
    const std::uint64_t key = (block << 20) | number;
    const auto [it, added] = locals_.try_emplace(key, static_cast<std::uint32_t>(nodes_.size()));
    if (added) {
        Node n;
        n.owner = block;
        n.number = number;
        nodes_.push_back(n);
    }
    return it->second;
}

// As local, with key script << 8 | number; callers keep script below 2^48 and number at most
// kMaxParam so keys do not overlap.
std::uint32_t ModuleKinds::param(std::uint64_t script, std::uint64_t number) {
    const std::uint64_t key = (script << 8) | number;
    const auto [it, added] = params_.try_emplace(key, static_cast<std::uint32_t>(nodes_.size()));
    if (added) {
        Node n;
        n.param = true;
        n.owner = script;
        n.number = number;
        nodes_.push_back(n);
    }
    return it->second;
}

const ModuleKinds::Node* ModuleKinds::findLocal(std::uint64_t block, std::uint64_t number) const {
    if (number >= kMaxLocal) return nullptr;
    const auto it = locals_.find((block << 20) | number);
    return it == locals_.end() ? nullptr : &nodes_[it->second];
}

// Parameters are numbered from 1, so 0 never has a node; out-of-range numbers and scripts return
// null before a key is built.
const ModuleKinds::Node* ModuleKinds::findParam(std::uint64_t script, std::uint64_t number) const {
    if (number == 0 || number > kMaxParam || script >= (std::uint64_t{1} << 48)) return nullptr;
    const auto it = params_.find((script << 8) | number);
    return it == params_.end() ? nullptr : &nodes_[it->second];
}

// Bits accumulate; the reason is kept from the first evidence only, so explain reports what first
// gave the node a kind.
void ModuleKinds::evidence(std::uint32_t node, unsigned k, Reason reason) {
    Node& n = nodes_[node];
    if (n.mask == 0) n.reason = reason;
    n.mask |= std::uint64_t{1} << k;
}

// The block's index is the count of earlier calls. A negative script means the block is no script
// body, so store_script_param there is ignored.
void ModuleKinds::addBlock(std::string_view bytes, std::int64_t script) {
    const std::uint64_t block = blockScript_.size();
    blockScript_.push_back(script);
    TxtWords words(bytes);
    const std::optional<std::int64_t> count = words.nextNumber();
    if (!count || *count < 0) return;
    std::vector<std::string_view> args;
    for (std::int64_t i = 0; i < *count; ++i) {
        const std::string_view code = words.next();
        const std::optional<std::int64_t> argc = words.nextNumber();
        // A missing code, count or argument ends reading the block; kinds already recorded stay.
        if (code.empty() || !argc) return;
        args.clear();
        for (std::int64_t j = 0; j < *argc; ++j) {
            const std::string_view w = words.next();
            if (w.empty()) return;
            args.push_back(w);
        }
        const std::string* py = catalogue_->lookupName(SplitOperationCode(code).lookup);
        // An unknown code is skipped after its arguments are consumed, keeping the words in step.
        if (!py) continue;
        // Operations are numbered from 1 in reasons, as in ConvertBlock's messages.
        const auto op = static_cast<std::uint32_t>(i + 1);
        const ArgumentKinds* kinds = KindsOfArguments(*py);
        for (std::size_t j = 0; j < args.size() && kinds; ++j) {
            const unsigned k = kinds->at(static_cast<int>(j));
            if (k == 0) continue;
            const Arg a = Classify(args[j]);
            if (a.type == Arg::Local && a.value < kMaxLocal)
                evidence(local(block, a.value), k, Reason{From::Use, static_cast<std::uint8_t>(j), op, 0, kinds->operation});
        }
        // Edges run from the callee's parameter to the local passed, so what the callee does with
        // parameter j reaches the caller's local.
        if (*py == "call_script" && !args.empty()) {
            std::uint64_t callee = 0;
            if (!ScriptOf(args[0], callee) || callee >= (std::uint64_t{1} << 48)) continue;
            for (std::size_t j = 1; j < args.size() && j <= kMaxParam; ++j) {
                const Arg a = Classify(args[j]);
                if (a.type == Arg::Local && a.value < kMaxLocal)
                    edges_.push_back(Edge{param(callee, j), local(block, a.value), From::Param, op});
            }
        } else if (script >= 0 && (*py == "store_script_param_1" || *py == "store_script_param_2" ||
                                   *py == "store_script_param")) {
            if (args.empty()) continue;
            // store_script_param_2 and the general form start at 2; the general form then takes
            // its number from argument 1.
            std::uint64_t number = *py == "store_script_param_1" ? 1 : 2;
            if (*py == "store_script_param") {
                const Arg n = args.size() > 1 ? Classify(args[1]) : Arg{};
                if (n.type != Arg::Plain || n.value == 0 || n.value > kMaxParam) continue;
                number = n.value;
            }
            const Arg a = Classify(args[0]);
            if (a.type == Arg::Local && a.value < kMaxLocal && static_cast<std::uint64_t>(script) < (std::uint64_t{1} << 48))
                edges_.push_back(Edge{local(block, a.value), param(static_cast<std::uint64_t>(script), number),
                                      From::StoredIn, op});
        } else if (*py == "assign" && args.size() >= 2) {
            const Arg to = Classify(args[0]);
            if (to.type != Arg::Local || to.value >= kMaxLocal) continue;
            const Arg from = Classify(args[1]);
            if (from.type == Arg::Local && from.value < kMaxLocal && from.value != to.value) {
                edges_.push_back(Edge{local(block, to.value), local(block, from.value), From::Local, op});
            } else if (from.type == Arg::Tagged && kind::IsObject(from.tag)) {
                evidence(local(block, to.value), from.tag, Reason{From::Tagged, 1, op, 0, "assign"});
            }
        }
    }
}

// Groups edges by source: once the counts are summed, start[y] to start[y + 1] bounds the slots of
// y's edges in order. Sources 0, 2, 0 over three nodes give counts 2, 0, 1 and start 0, 2, 2, 3.
void ModuleKinds::solve() {
    // Edges by their source, so a node that gains kinds passes them on at once.
    std::vector<std::uint32_t> start(nodes_.size() + 1, 0);
    for (const Edge& e : edges_) ++start[e.from + 1];
    for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
    std::vector<std::uint32_t> order(edges_.size());
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::uint32_t i = 0; i < edges_.size(); ++i) order[fill[edges_[i].from]++] = i;

    // Every node with evidence starts on the worklist, and queued keeps a node from being pushed
    // twice. Masks only grow, within 64 bits, so the loop ends.
    std::vector<std::uint32_t> work;
    std::vector<bool> queued(nodes_.size(), false);
    for (std::uint32_t i = 0; i < nodes_.size(); ++i) {
        if (nodes_[i].mask != 0) {
            work.push_back(i);
            queued[i] = true;
        }
    }
    while (!work.empty()) {
        const std::uint32_t y = work.back();
        work.pop_back();
        queued[y] = false;
        for (std::uint32_t k = start[y]; k < start[y + 1]; ++k) {
            const Edge& e = edges_[order[k]];
            Node& x = nodes_[e.to];
            const std::uint64_t gained = nodes_[y].mask & ~x.mask;
            if (gained == 0) continue;
            // The reason points at the node the kind came from, which explain follows back.
            if (x.mask == 0) x.reason = Reason{e.how, 0, e.op, y, {}};
            x.mask |= gained;
            if (!queued[e.to]) {
                queued[e.to] = true;
                work.push_back(e.to);
            }
        }
    }
}

// Each file's blocks run from its start index to the next file's; an ordinal outside that range
// gives npos. Only the first file of a name is searched.
std::size_t ModuleKinds::blockOf(std::string_view file, std::int64_t ordinal) const {
    for (std::size_t f = 0; f < files_.size(); ++f) {
        if (files_[f].first != file) continue;
        const std::size_t end = f + 1 < files_.size() ? files_[f + 1].second : blockScript_.size();
        if (ordinal < 0 || files_[f].second + static_cast<std::size_t>(ordinal) >= end) return npos;
        return files_[f].second + static_cast<std::size_t>(ordinal);
    }
    return npos;
}

// mask & (mask - 1) clears the lowest bit, so it is zero only for a single bit: 0b100 gives 2,
// 0b110 gives 0. A single bit that is no object kind also gives 0.
unsigned ModuleKinds::Single(std::uint64_t mask) {
    if (mask == 0 || (mask & (mask - 1)) != 0) return 0;
    const auto k = static_cast<unsigned>(std::countr_zero(mask));
    return kind::IsObject(k) ? k : 0;
}

// Nodes that settled on exactly one object kind.
std::size_t ModuleKinds::typedNodes() const {
    return static_cast<std::size_t>(
        std::count_if(nodes_.begin(), nodes_.end(), [](const Node& n) { return Single(n.mask) != 0; }));
}

// Walks from a node along its reasons, joining steps with "; "; after kMaxSteps steps it writes
// "..." and stops. A parameter step names the local that stores it and moves there; a direct use
// or a tagged assign ends the chain.
void ModuleKinds::explain(const Node* n, const ModuleNames* names, std::string& out) const {
    for (int step = 0; n; ++step) {
        if (step > 0) out += "; ";
        if (step == kMaxSteps) {
            out += "...";
            return;
        }
        const Reason& r = n->reason;
        const std::string_view kindName = KindName(Single(n->mask));
        if (n->param) {
            out += "parameter ";
            out += std::to_string(n->number);
            out += " of ";
            const std::optional<std::string_view> id = names ? names->name(kind::Script, n->owner) : std::nullopt;
            if (id) {
                out += '"';
                out += *id;
                out += '"';
            } else {
                out += "script ";
                out += std::to_string(n->owner);
            }
            out += " is stored in ";
            AppendLocal(out, nodes_[r.node].number);
            out += " (operation ";
            out += std::to_string(r.op);
            out += ')';
            n = &nodes_[r.node];
            continue;
        }
        AppendLocal(out, n->number);
        switch (r.from) {
            case From::Use:
            case From::Tagged:
                out += r.from == From::Use ? " is used as " : " is assigned ";
                out += Article(kindName);
                out += kindName;
                if (r.from == From::Use) {
                    out += " by ";
                    out += r.operation;
                    out += ", argument ";
                    out += std::to_string(r.arg + 1);
                }
                out += " (operation ";
                out += std::to_string(r.op);
                out += ')';
                return;
            case From::Param:
                out += " is passed as parameter ";
                out += std::to_string(nodes_[r.node].number);
                out += " (operation ";
                out += std::to_string(r.op);
                out += ')';
                break;
            case From::Local:
                out += " is assigned to ";
                AppendLocal(out, nodes_[r.node].number);
                out += " (operation ";
                out += std::to_string(r.op);
                out += ')';
                break;
            default:
                return;
        }
        n = &nodes_[r.node];
    }
}

// For call_script, argument j of 1 or more maps to the callee's parameter j. For the moves, the
// kind comes from the local at another argument: eq looks at the other of its first two, while
// argument 1 of assign and arguments 1 and 2 of a range look at argument 0. So with (assign, :l3,
// 5) and :l3 known as a troop, 5 gets the troop kind.
unsigned ModuleKinds::kindAt(std::size_t block, std::string_view operation, const std::vector<std::string_view>& args,
                             std::size_t j, const ModuleNames* names, std::string* why) const {
    if (block == npos || block >= blockScript_.size() || j >= args.size()) return 0;
    const Node* n = nullptr;
    if (operation == "call_script") {
        std::uint64_t callee = 0;
        if (j == 0 || !ScriptOf(args[0], callee)) return 0;
        n = findParam(callee, j);
    } else {
        const Move move = MoveOf(operation);
        std::size_t other = 0;
        if (move == Move::None || args.size() < 2) return 0;
        if (move == Move::Equal) {
            if (j > 1) return 0;
            other = 1 - j;
        } else if (j == 0 || (move == Move::Assign && j != 1) || (move == Move::Range && j > 2)) {
            return 0;
        }
        const Arg a = Classify(args[other]);
        if (a.type == Arg::Local) n = findLocal(block, a.value);
    }
    if (!n) return 0;
    const unsigned k = Single(n->mask);
    // why is filled only when a single kind is found.
    if (k != 0 && why) explain(n, names, *why);
    return k;
}

}  // namespace pyrnik
