/*
 * Rebuilds a module's compiled text files from an edited readable source by patching the module's
 * own bytes rather than writing them anew. A layout walker per file kind reads the module's file
 * word by word through words_ alongside the source tree, checks that shapes and counts agree, and
 * queues replacements in file order on a Patch. Operation blocks are encoded from the source,
 * compared with the module's block from both ends, and only the differing middle is rewritten,
 * with loose forms (quoted names, shortened tags) keeping the module's word where they can stand
 * for it. Errors are collected with line and column; any error leaves the file without bytes.
 * SourceBuilder maps operation names to codes, learns argument limits and reads assigning
 * operations.
 */
#include "core/compiled_code/module_build.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "core/compiled_code/argument_kinds.h"
#include "core/compiled_code/conversion.h"
#include "core/compiled_code/module_decode.h"
#include "core/compiled_code/source_reader.h"
#include "core/compiled_code/txt_words.h"
#include "core/foundation/token_stream.h"
#include "core/foundation/u64.h"

namespace pyrnik {

// Formats the error as "file:line:column: message", the usual compiler-style prefix.
std::string BuildError::text() const {
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

namespace {

using foundation::U64;
using Node = SourceNode;

// Modifier bits ORed onto an operation code when the source writes "neg|" or "this_or_next|"
// before the operation name.
constexpr U64 kNeg = 0x80000000u;
constexpr U64 kThisOrNext = 0x40000000u;

// True only when w has at least one character from position from onwards and every one of them is
// an ASCII digit; an empty tail gives false.
bool IsDigits(std::string_view w, std::size_t from = 0) {
    return w.size() > from && w.find_first_not_of("0123456789", from) == std::string_view::npos;
}
// One leading minus is allowed, so "-12" is checked for digits from position 1; a lone "-" is
// false because nothing follows it.
bool IsInteger(std::string_view w) { return IsDigits(w, !w.empty() && w[0] == '-' ? 1 : 0); }

// Two words of a compiled file say the same when they are equal, or are the same whole number
// written differently ("007" and "7"): the module's own form is then kept. A module's word
// longer than L + 1 that is no number is shown by the value the conversion reads from it
// (foundation::U64FromDecimal), so that value written back stands for it too.
bool SameWord(std::string_view a, std::string_view b, int L = 0) {
    // Equal words always match. Example of the numeric case below: a = "007", b = "7" are both
    // integers with the same sign, both read as 7, so they match and the module's "007" is kept.
    if (a == b) return true;
    // A module word a that is not an integer but is longer than L + 1 matches a digit word b when
    // both read to the same value through U64FromDecimal.
    if (L > 0 && IsDigits(b) && !IsInteger(a) && !a.empty() && a[0] != '-' &&
        a.size() > static_cast<std::size_t>(L) + 1)
        return foundation::U64FromDecimal(a) == foundation::U64FromDecimal(b);
    // Both must be integers with the same sign, so "-0" and "0" are not the same word.
    if (!IsInteger(a) || !IsInteger(b) || (a[0] == '-') != (b[0] == '-')) return false;
    const std::size_t sign = a[0] == '-' ? 1 : 0;
    return foundation::U64FromDecimal(a.substr(sign)) == foundation::U64FromDecimal(b.substr(sign));
}

// Strips prefix only when w starts with it: with "menu_", "menu_start" gives "start" and "start"
// stays "start".
std::string_view WithoutPrefix(std::string_view w, std::string_view prefix) {
    return w.substr(0, prefix.size()) == prefix ? w.substr(prefix.size()) : w;
}

// The name in the quoted form AppendQuotedName writes, used in error messages and to compare with
// the dialog partner the decoder shows.
std::string Quoted(std::string_view s) {
    std::string out;
    AppendQuotedName(out, s);
    return out;
}

// The try words that check treats as taking no arguments at all.
bool IsBlockWord(std::string_view op) {
    return op == "try_begin" || op == "else_try" || op == "else_try_begin" || op == "try_end" || op == "end_try";
}

// Operations that check pushes on its stack of open blocks; each must later meet a try_end or
// end_try.
bool Opens(std::string_view op) {
    return op == "try_begin" || op == "try_for_range" || op == "try_for_range_backwards" || op == "try_for_parties" ||
           op == "try_for_agents" || op == "try_for_prop_instances" || op == "try_for_players";
}

// Thrown by stop to unwind the whole file walk; it carries nothing because the message is already
// recorded in the errors.
struct Abort {};

// One compiled word with its place in the file.
struct Span {
    std::string_view word;
    // Byte offset of word in the module's file, which Patch::replace takes as its range.
    std::size_t start = 0;
    std::size_t end() const { return start + word.size(); }
};

// The new bytes: the module's file with some of its ranges replaced, in file order.
class Patch {
public:
    // Reserves a little more than the module's size, since most edits change only a few words.
    explicit Patch(std::string_view orig) : orig_(orig) { out_.reserve(orig.size() + 64); }
    // Ranges must come in increasing order without overlap: bytes from copied_ up to start are
    // copied first, then text, and copying resumes at end. Example: orig "a b c", replace(2, 3,
    // "X") gives "a X" with copied_ = 3, and finish appends " c".
    void replace(std::size_t start, std::size_t end, std::string_view text) {
        out_.append(orig_, copied_, start - copied_);
        out_ += text;
        copied_ = end;
        changed_ = true;
    }
    // Appends the rest of the module's bytes after the last replacement and moves the result out,
    // so it is called once.
    std::string finish() {
        out_.append(orig_, copied_, orig_.size() - copied_);
        return std::move(out_);
    }
    // True after any replace, even one whose text equals the bytes it replaced.
    bool changed() const { return changed_; }

private:
    std::string_view orig_;
    std::string out_;
    std::size_t copied_ = 0;
    bool changed_ = false;
};

// The words of one operation block as encoded from the source.
// A quoted name or a short tag form may stand for more than one word: the readable output of
// pyrnik-cli module quotes a plain number named by its kind as it quotes a reference, names
// an object whose id is not unique, and keeps only the last digits of a tagged number. Such
// an argument matches the module's word when that word is one it can stand for, and keeps it;
// elsewhere it is the reference (a quoted name) or the error said here.
struct Loose {
    // The objects a quoted name names: it stands for each one's plain number too, and for each
    // one's reference when there are several.
    const std::vector<ModuleNames::Ref>* refs = nullptr;
    // A short tag form matches a module word whose top byte equals tag and whose bits under mask
    // equal low.
    unsigned tag = 0;                // a short tag form: the tag and the digits it kept
    U64 low = 0;
    U64 mask = 0;
    // Reported only when the argument ends up keeping no word of the module, for an ambiguous or
    // untagged quoted name.
    std::string error;  // when it has no word of its own
    // Set whenever the argument is loose in any way; encodeBlock records a Loose entry only when
    // this is non-null.
    const Node* node = nullptr;
};

// Marks an operation's code word, which matches by its split modifiers and lookup code rather than
// through a Loose entry.
constexpr std::int32_t kCodeWord = -2;  // NewBlock::looseOf of an operation's code

// Unlike the module's block, words holds no leading operation count: it starts with the first
// operation's code, and opStart indexes each operation's code in it.
struct NewBlock {
    std::vector<std::string> words;  // every operation's code, count and arguments
    std::vector<std::int32_t> looseOf;  // per word: index into loose, or -1
    std::vector<Loose> loose;
    std::vector<std::uint32_t> opStart;
    std::vector<const Node*> opNodes;
    std::vector<std::string_view> opNames;  // without modifiers; empty for a modified one
    // Words of operation i, counting code and argument count. Example: opStart {0, 4} with 7 words
    // gives 4 words for operation 0 and 3 for operation 1.
    std::size_t opWords(std::size_t i) const {
        return (i + 1 < opStart.size() ? opStart[i + 1] : words.size()) - opStart[i];
    }
};

// Walks one file once: words_ reads the module's bytes from the start, each layout method must ask
// for module words in exactly the order the file holds them, and every replacement reaches patch_
// in that same order.
class FileBuild {
public:
    FileBuild(const SourceBuilder& b, const SourceTree& tree, std::string_view readable, std::string_view orig,
              BuiltFile& out)
        : b_(b), tree_(tree), readable_(readable), orig_(orig), words_(orig), patch_(orig), out_(out) {}

    // --- errors
    void error(const Node& n, std::string message) {
        // Records an error and lets the walk go on, so several faults of one file are reported
        // together.
        out_.errors.push_back(BuildError{std::string(readable_), n.line, n.column, std::move(message)});
    }
    // Records the error, then unwinds to buildFile or buildBlock, which catch Abort.
    [[noreturn]] void stop(const Node& n, std::string message) {
        error(n, std::move(message));
        throw Abort{};
    }
    // The module's file no longer reads where the source stands: nothing more can be matched.
    [[noreturn]] void stopFile(const Node& n, const std::string& what) {
        stop(n, "the module's file does not read here (" + what + "); build from a source decoded from it");
    }

    // --- the module's file
    Span word(const Node& at, const char* what) {
        // An empty word means the file ended. The offset comes from pointer arithmetic, so words_
        // must view orig_ itself and not a copy.
        const std::string_view w = words_.next();
        if (w.empty()) stopFile(at, std::string("it ends before ") + what);
        return Span{w, static_cast<std::size_t>(w.data() - orig_.data())};
    }
    // A count is a whole number of zero or more; anything else stops the file.
    std::int64_t count(const Node& at, const char* what) {
        const Span s = word(at, what);
        const std::optional<std::int64_t> n = TxtWords::Number(s.word);
        if (!n || *n < 0) stopFile(at, std::string(what) + " is not a count");
        return *n;
    }
    // When the next word is no number, the rest of that line is skipped as a header before the
    // record count is read.
    std::int64_t recordCount(const Node& at) {
        if (!TxtWords::Number(words_.peek())) words_.restOfLine();
        return count(at, "the record count");
    }

    // --- the source
    const Node& child(const Node& n, std::uint32_t i) const { return tree_.child(n, i); }
    // Checks node type and child count against [min, max] and returns n so callers can bind the
    // checked node.
    const Node& seq(const Node& n, Node::Type type, std::uint32_t min, std::uint32_t max, const char* what) {
        if (n.type != type)
            stop(n, std::string(what) + " belongs here, as " + (type == Node::Type::List ? "[...]" : "(...)"));
        if (n.childCount < min || n.childCount > max)
            stop(n, std::string(what) + " has " + std::to_string(n.childCount) + " parts, not " + std::to_string(min) +
                        (max != min ? " or " + std::to_string(max) : std::string()));
        return n;
    }
    // The source list must hold exactly the module's count of entries.
    void sameCount(const Node& list, std::int64_t n, const char* what) {
        seq(list, Node::Type::List, 0, 0xFFFFFFFFu, what);
        if (list.childCount != n)
            stop(list, std::string(what) + " holds " + std::to_string(list.childCount) + " entries; the module's file " +
                           std::to_string(n) + " (adding or removing them is not supported)");
    }

    // --- fields shown in the source
    void replaceWord(const Span& s, std::string_view text) {
        // Written only when the texts differ in value under SameWord, so a source 7 leaves the
        // module's "007" untouched.
        if (!SameWord(s.word, text, L_)) patch_.replace(s.start, s.end(), text);
    }
    // A quoted id or text. prefix: what the decoder took off (kept when the module has it).
    void textField(const Node& n, const Span& s, std::string_view prefix = {}) {
        // The module's word without the prefix the decoder took off; a source text equal to it
        // changes nothing.
        const std::string_view shown = WithoutPrefix(s.word, prefix);
        if (n.type == Node::Type::Text && n.text == shown) return;
        if (n.type != Node::Type::Text) return error(n, "a quoted text belongs here");
        if (n.text.empty()) return error(n, "an empty text cannot be written to the compiled file");
        for (const char c : n.text) {
            if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F)
                return error(n, "a text of the compiled file is one word: blanks as \"_\", no control bytes");
        }
        // The prefix is written back only when the module's word had it: "menu_start" edited to
        // "camp" becomes "menu_camp", while a word "start" becomes "camp".
        const std::string_view keep = s.word.size() != shown.size() ? prefix : std::string_view{};
        patch_.replace(s.start, s.end(), std::string(keep) + std::string(n.text));
    }
    void wordField(const Node& n, const Span& s) {
        // A word of the module that would not read bare is quoted by the decoder.
        if ((n.type == Node::Type::Word || n.type == Node::Type::Text) && n.text == s.word) return;
        // Any other value must be a whole number, written through replaceWord so an equal number
        // keeps the module's form.
        if (n.type != Node::Type::Word || !IsInteger(n.text)) return error(n, "a whole number belongs here");
        replaceWord(s, n.text);
    }
    void realField(const Node& n, const Span& s) {
        // Unchanged when the source word is the token NumberTextToken makes of the module's word.
        if (n.type == Node::Type::Word && n.text == foundation::NumberTextToken(s.word)) return;
        const std::string t(n.text);
        char* end = nullptr;
        const double v = n.type == Node::Type::Word && !t.empty() ? std::strtod(t.c_str(), &end) : 0.0;
        // end must reach the end of the text, so trailing characters are refused; v != v rejects
        // NaN, and the ±1e15 bound keeps the %f text well inside buf.
        if (n.type != Node::Type::Word || t.empty() || end != t.c_str() + t.size() || v != v || v > 1e15 || v < -1e15)
            return error(n, "a number belongs here (an interval in seconds or hours)");
        char buf[64];
        // %f writes six decimals, so 0.5 becomes "0.500000" in the module's file.
        std::snprintf(buf, sizeof buf, "%f", v);
        patch_.replace(s.start, s.end(), buf);
    }

    // --- operation blocks
    std::optional<std::string> argument(const Node& n, Loose& loose) const;
    // Whether module word orig can stand for word k of the new block: equal in value first, then
    // an operation code by its parts, then a loose argument through its names or its tag form.
    bool matches(std::string_view orig, const NewBlock& nb, std::size_t k) const {
        if (SameWord(orig, nb.words[k], L_)) return true;
        const std::int32_t li = nb.looseOf[k];
        if (li == kCodeWord) {
            // An operation code is read as its modifiers and the code below them.
            const OperationCode a = SplitOperationCode(orig);
            const OperationCode b = SplitOperationCode(nb.words[k]);
            // An empty new code word, left by a failed lookup, never matches.
            return a.modifier == b.modifier && a.lookup == b.lookup && !nb.words[k].empty();
        }
        if (li < 0) return false;
        const Loose& l = nb.loose[static_cast<std::size_t>(li)];
        // Only a module word without a minus sign that is all digits or longer than L + 1 can be
        // read as a value here.
        if (l.refs && !orig.empty() && orig[0] != '-' &&
            (IsDigits(orig) || orig.size() > static_cast<std::size_t>(L_) + 1)) {
            const U64 v = foundation::U64FromDecimal(orig);
            for (const ModuleNames::Ref& r : *l.refs) {
                // The word may be any named object's plain number; with several objects, also its
                // tagged reference, tag shifted to the top byte plus the number.
                if (v == r.number) return true;
                if (l.refs->size() > 1 && r.tag < kTagCount && v == (U64{r.tag} << 56) + r.number) return true;
            }
        }
        // The conversion reads a value from any word longer than L + 1 without a minus sign.
        if (l.mask != 0 && !orig.empty() && orig[0] != '-' && orig.size() > static_cast<std::size_t>(L_) + 1) {
            const U64 v = foundation::U64FromDecimal(orig);
            return (v >> 56) == l.tag && (v & l.mask) == l.low;
        }
        return false;
    }

    std::optional<std::string> operation(const Node& n, std::string_view& name);
    void encodeBlock(const Node& list, NewBlock& nb);
    void block(const Node& n);
    void check(const NewBlock& nb, const std::vector<bool>& changed);

    // --- the layouts
    void triggerList(const Node& n, bool full);
    void simpleTrigger(const Node& n);
    void fullTrigger(const Node& n);
    void scripts(const Node& root);
    void triggers(const Node& root, bool full);
    void menus(const Node& root);
    void missionTemplates(const Node& root);
    void presentations(const Node& root);
    void sceneProps(const Node& root);
    void dialogs(const Node& root);
    std::optional<std::string> partnerWord(const Node& n);
    void items(const Node& root, bool withFactions);
    void mapIcons(const Node& root);
    void tableaus(const Node& root);
    void records(const Node& root, std::int64_t n) {
        seq(root, Node::Type::List, 0, 0xFFFFFFFFu, "the list of records");
        if (root.childCount != n)
            stop(root, "the source has " + std::to_string(root.childCount) + " records, the module's file " +
                           std::to_string(n) + " (adding or removing records is not supported)");
    }

    std::string finish() { return patch_.finish(); }
    void strict() { strict_ = true; }
    bool changed() const { return patch_.changed(); }

private:
    const SourceBuilder& b_;
    const SourceTree& tree_;
    std::string_view readable_;
    std::string_view orig_;
    TxtWords words_;
    Patch patch_;
    BuiltFile& out_;
    int L_ = b_.digitLength();
    bool strict_ = false;  // a source of exact forms: every word stands for itself alone
    std::vector<Span> ow_;  // reused from block to block
    std::vector<std::size_t> oStart_;
};

// One argument in the forms the decoder writes: a number, "12345=&H...", tag_troop5, reg0,
// ":l0", a quoted id (a tagged reference) or a bare id (the object's plain number).
std::optional<std::string> FileBuild::argument(const Node& n, Loose& loose) const {
    // argument is const, yet errors are recorded in the build's output, hence the const_cast.
    auto err = [&](std::string m) -> std::optional<std::string> {
        const_cast<FileBuild*>(this)->error(n, std::move(m));
        return std::nullopt;
    };
    const ModuleNames& names = b_.names();
    // Builds the message listing each object a name may mean, so the user can write the intended
    // one by its number.
    auto candidates = [&](std::string_view id, const std::vector<ModuleNames::Ref>& refs, bool tagged) {
        std::string m = Quoted(id) + " names " + std::to_string(refs.size()) + " objects of the module:";
        for (const ModuleNames::Ref& r : refs) {
            m += ' ';
            m += r.tag == kNamesAnimation ? std::string("animation") : std::string(TagName(r.tag));
            m += ' ';
            m += std::to_string(r.number);
            m += r.tag == kNamesAnimation && tagged ? " (no tag)" : "";
        }
        m += "; write the one meant by its number";
        return m;
    };
    if (n.type == Node::Type::Text) {
        const std::string_view t = n.text;
        // ":l7" becomes the local variable tag shifted into the top byte plus 7.
        if (t.size() > 2 && t.substr(0, 2) == ":l" && IsDigits(t, 2))
            return foundation::U64ToDecimal((U64{kTagLocalVariable} << 56) + foundation::U64FromDecimal(t.substr(2)));
        const std::vector<ModuleNames::Ref>* refs = names.find(t);
        if (!refs || refs->empty()) return err("the module has no object named " + Quoted(t));
        // Only refs whose tag is below kTagCount can be written as a tagged reference; one ends on
        // the last such ref.
        std::size_t taggedCount = 0;
        const ModuleNames::Ref* one = nullptr;
        for (const ModuleNames::Ref& r : *refs) {
            if (r.tag >= kTagCount) continue;
            ++taggedCount;
            one = &r;
        }
        loose.node = &n;
        // In strict mode no refs are kept, so only the exact encoded word matches the module.
        if (!strict_) loose.refs = refs;
        // Exactly one taggable object: the argument is its tagged reference, tag in the top byte
        // plus its number.
        if (taggedCount == 1) return foundation::U64ToDecimal((U64{one->tag} << 56) + one->number);
        std::vector<ModuleNames::Ref> tagged;
        for (const ModuleNames::Ref& r : *refs)
            if (r.tag < kTagCount) tagged.push_back(r);
        loose.error = tagged.empty() ? Quoted(t) + " has no tag: write it unquoted for its number"
                                     : candidates(t, tagged, true);
        // Empty word: block() reports loose.error only if no module word matched in its place.
        return std::string();
    }
    if (n.type != Node::Type::Word) return err("an argument belongs here: a number, a name or a local");
    const std::string_view w = n.text;
    // A plain whole number is kept exactly as written, minus sign included.
    if (IsInteger(w)) return std::string(w);
    const std::size_t hexAt = w.find("=&H");
    const std::string_view head = hexAt == std::string_view::npos ? w : w.substr(0, hexAt);
    // "12345=&H..." keeps only the digits before "=&H".
    if (hexAt != std::string_view::npos && IsDigits(head)) return std::string(head);
    if (head.substr(0, 4) == "tag_") {
        // Tags are tried from 1 upwards and the first whose name prefixes head and is followed by
        // digits wins.
        for (unsigned t = 1; t < kTagCount; ++t) {
            const std::string_view name = TagName(t);
            if (head.substr(0, name.size()) == name && IsDigits(head, name.size())) {
                const U64 number = foundation::U64FromDecimal(head.substr(name.size()));
                if (!strict_) {
                    // Only the last L digits are shown: a longer number of the module matches them.
                    const unsigned digits = L_ < 3 ? 3u : static_cast<unsigned>(L_);
                    loose.tag = t;
                    loose.low = number;
                    loose.mask = digits >= 14 ? 0x00FFFFFFFFFFFFFFull : (U64{1} << (4 * digits)) - 1;
                    loose.node = &n;
                }
                // The encoded word is the tag in the top byte plus the number, in both strict and
                // loose mode.
                return foundation::U64ToDecimal((U64{t} << 56) + number);
            }
        }
        return err("unknown tag in " + Quoted(w));
    }
    // "reg3" becomes the register tag shifted into the top byte plus 3.
    if (w.size() > 3 && w.substr(0, 3) == "reg" && IsDigits(w, 3))
        return foundation::U64ToDecimal((U64{kTagRegister} << 56) + foundation::U64FromDecimal(w.substr(3)));
    // A bare id stands for its object's plain number, so a name shared by several objects is
    // refused rather than guessed.
    if (!IsBareId(w)) return err("not an argument: " + Quoted(w));
    const std::vector<ModuleNames::Ref>* refs = names.find(w);
    if (!refs || refs->empty()) return err("the module has no object named " + std::string(w));
    if (refs->size() > 1) return err(candidates(w, *refs, false));
    return foundation::U64ToDecimal((*refs)[0].number);
}

// Returns the operation's code as decimal text, with modifier bits ORed in, and sets name to the
// bare operation name or to empty when modified.
std::optional<std::string> FileBuild::operation(const Node& n, std::string_view& name) {
    if (n.type != Node::Type::Word) {
        error(n, "an operation name belongs here");
        return std::nullopt;
    }
    std::string_view w = n.text;
    U64 bits = 0;
    // Each "|"-separated part before the last is a modifier: "neg|this_or_next|eq" sets both bits
    // and looks up "eq".
    for (std::size_t bar; (bar = w.find('|')) != std::string_view::npos;) {
        const std::string_view m = w.substr(0, bar);
        if (m == "neg") bits |= kNeg;
        else if (m == "this_or_next") bits |= kThisOrNext;
        else {
            error(n, "unknown modifier " + Quoted(m) + " (neg or this_or_next)");
            return std::nullopt;
        }
        w = w.substr(bar + 1);
    }
    std::string code = b_.codeOf(w);
    // A plain number is accepted as a code the catalogue has no name for.
    if (code.empty() && IsDigits(w)) code = std::string(w);  // a code the catalogue does not name
    if (code.empty()) {
        error(n, "unknown operation " + Quoted(w));
        return std::nullopt;
    }
    // name views n.text, so it lives as long as the source tree; check skips modified operations
    // because their name is empty.
    name = bits ? std::string_view{} : w;
    if (!bits) return code;
    // Example: code 31 with neg becomes 31 | 0x80000000, written "2147483679".
    return foundation::U64ToDecimal(foundation::U64FromDecimal(code) | bits);
}

// Each operation is written as its code, its argument count and its arguments, with looseOf filled
// in step with words; a failed code or argument pushes an empty word after its error, and block()
// then stops on the error count.
void FileBuild::encodeBlock(const Node& list, NewBlock& nb) {
    seq(list, Node::Type::List, 0, 0xFFFFFFFFu, "an operation block");
    nb.opStart.reserve(list.childCount);
    nb.opNodes.reserve(list.childCount);
    nb.opNames.reserve(list.childCount);
    for (std::uint32_t i = 0; i < list.childCount; ++i) {
        const Node& op = child(list, i);
        // A part that is no non-empty tuple gets an error and adds no words, so opStart stays in
        // step with the operations kept.
        if (op.type != Node::Type::Tuple || op.childCount == 0) {
            error(op, "an operation belongs here: (name, arguments...)");
            continue;
        }
        std::string_view name;
        std::optional<std::string> code = operation(child(op, 0), name);
        nb.opStart.push_back(static_cast<std::uint32_t>(nb.words.size()));
        nb.opNodes.push_back(&op);
        nb.opNames.push_back(name);
        nb.words.push_back(code ? std::move(*code) : std::string());
        // The count is taken from the source: every part after the operation name is one argument.
        nb.words.push_back(std::to_string(op.childCount - 1));
        nb.looseOf.push_back(kCodeWord);
        nb.looseOf.push_back(-1);
        for (std::uint32_t j = 1; j < op.childCount; ++j) {
            Loose loose;
            std::optional<std::string> a = argument(child(op, j), loose);
            nb.words.push_back(a ? std::move(*a) : std::string());
            if (loose.node) {
                nb.looseOf.push_back(static_cast<std::int32_t>(nb.loose.size()));
                nb.loose.push_back(std::move(loose));
            } else {
                nb.looseOf.push_back(-1);
            }
        }
    }
}

// Checks what the edit changed: argument counts, locals set before they are used, and that
// every try_begin (and loop) of the block is ended.
void FileBuild::check(const NewBlock& nb, const std::vector<bool>& changed) {
    // set holds the words of locals already set at this point in the block, in operation order.
    std::unordered_set<std::string_view> set;
    const U64 localTag = U64{kTagLocalVariable} << 56;
    std::vector<std::size_t> open;
    bool pairing = true;
    for (std::size_t i = 0; i < nb.opStart.size(); ++i) {
        const std::string_view name = nb.opNames[i];
        const Node& op = *nb.opNodes[i];
        // Argument count of operation i, excluding its code and count words.
        const std::size_t args = nb.opWords(i) - 2;
        if (changed[i]) {
            // The try words take none; other operations take at most the most arguments seen for
            // that code in the module; an unknown code has no limit.
            const std::optional<std::int64_t> most =
                !name.empty() && IsBlockWord(name) ? std::optional<std::int64_t>(0) : b_.argumentLimit(nb.words[nb.opStart[i]]);
            if (most && static_cast<std::int64_t>(args) > *most)
                error(op, std::string(child(op, 0).text) + " takes " +
                              (*most == 0 ? std::string("no arguments")
                                          : "at most " + std::to_string(*most) + " argument" + (*most == 1 ? "" : "s") +
                                                " in this module") +
                              ", not " + std::to_string(args));
        }
        for (std::size_t j = 0; j < args; ++j) {
            const std::string& w = nb.words[nb.opStart[i] + 2 + j];
            // Any word with a nonzero tag in its top byte has at least 17 decimal digits, so
            // shorter words are skipped before being read.
            if (w.size() < 17 || !IsDigits(w)) continue;
            const U64 v = foundation::U64FromDecimal(w);
            if ((v >> 56) != kTagLocalVariable) continue;
            // The first argument of an assigning operation sets the local, in changed and
            // unchanged operations alike.
            if (j == 0 && !name.empty() && b_.setsFirstArgument(name)) {
                set.insert(w);
            } else if (!set.count(w)) {
                // Use before set is reported only where the edit changed the operation; the local
                // is then added so each one is reported once.
                if (changed[i])
                    error(child(op, static_cast<std::uint32_t>(j + 1)),
                          "local \":l" + std::to_string(v - localTag) + "\" is used before it is set");
                set.insert(w);  // said once
            }
        }
        if (name.empty()) continue;
        if (Opens(name)) {
            open.push_back(i);
        } else if (name == "else_try" || name == "else_try_begin" || name == "try_end" || name == "end_try") {
            if (open.empty()) {
                if (pairing) error(op, std::string(name) + " without a try_begin before it");
                // After the first unmatched word, pairing is off, so one stray word gives one
                // message and no unended report.
                pairing = false;
            } else if (name == "try_end" || name == "end_try") {
                open.pop_back();
            }
        }
    }
    // Reports the innermost opener left open when pairing held throughout.
    if (pairing && !open.empty()) error(*nb.opNodes[open.back()], std::string(nb.opNames[open.back()]) + " is not ended (end_try missing)");
}

void FileBuild::block(const Node& n) {
    ++out_.blocks;
    // The module's block, word by word.
    const std::optional<std::string_view> view = words_.block();
    if (!view) stopFile(n, "an operation block does not read");
    std::vector<Span>& ow = ow_;
    ow.clear();
    {
        TxtWords w(*view);
        const std::size_t base = static_cast<std::size_t>(view->data() - orig_.data());
        for (std::string_view s = w.next(); !s.empty(); s = w.next())
            ow.push_back(Span{s, base + static_cast<std::size_t>(s.data() - view->data())});
    }
    std::vector<std::size_t>& oStart = oStart_;  // each operation's first word in ow
    oStart.clear();
    // Example: "2 31 1 5 2101 0" gives operations at words 1 (31, 1 argument, 5) and 4 (2101, no
    // arguments); k runs 1, 4, 6.
    for (std::size_t k = 1; k < ow.size();) {
        oStart.push_back(k);
        // A block the conversion stops in (a negative or missing count, an argument that is no
        // whole number, a block shorter than its counts) shows only its start in the source:
        // built from it, the block would lose the rest, so it is refused.
        const std::optional<std::int64_t> argc =
            k + 1 < ow.size() ? TxtWords::Number(ow[k + 1].word) : std::optional<std::int64_t>();
        // The count must be a non-negative number with that many words left after the code and
        // count.
        bool whole = argc && *argc >= 0 && static_cast<std::uint64_t>(*argc) <= ow.size() - k - 2;
        for (std::size_t a = 0; whole && a < static_cast<std::size_t>(*argc); ++a)
            whole = IsArgumentWord(ow[k + 2 + a].word);
        if (!whole) {
            error(n, "the module's block is malformed (a count or an argument that is no whole number, or fewer "
                     "words than its counts); it cannot be built from its source");
            // This block is refused but the file walk continues; the module's words past it are
            // not consumed here.
            return;
        }
        k += 2 + static_cast<std::size_t>(*argc);
    }
    // Words of the module's operation i, counting its code and count words, as opWords does for
    // the new block.
    auto oWords = [&](std::size_t i) { return (i + 1 < oStart.size() ? oStart[i + 1] : ow.size()) - oStart[i]; };

    NewBlock nb;
    const std::size_t errorsBefore = out_.errors.size();
    encodeBlock(n, nb);
    // Errors while encoding end this block; later blocks are still built so their errors are
    // reported too.
    if (out_.errors.size() != errorsBefore) return;

    const std::size_t on = oStart.size();
    const std::size_t nn = nb.opStart.size();
    auto same = [&](std::size_t oi, std::size_t ni) {
        if (oWords(oi) != nb.opWords(ni)) return false;
        for (std::size_t k = 0; k < oWords(oi); ++k)
            if (!matches(ow[oStart[oi] + k].word, nb, nb.opStart[ni] + k)) return false;
        return true;
    };
    std::size_t p = 0;
    while (p < on && p < nn && same(p, p)) ++p;
    std::size_t s = 0;
    while (s < on - p && s < nn - p && same(on - 1 - s, nn - 1 - s)) ++s;
    // Nothing is written for an unchanged block and it is not counted as changed.
    if (p == on && p == nn) return;  // unchanged

    ++out_.changedBlocks;
    std::vector<bool> changed(nn, false);
    // Only the middle run of the source counts as edited, so checks on counts and locals apply to
    // it alone.
    for (std::size_t i = p; i < nn - s; ++i) changed[i] = true;
    check(nb, changed);
    if (out_.errors.size() != errorsBefore) return;

    // Alike when the changed runs hold the same number of operations with equal word counts; A B C
    // D against A X D is not alike, 2 operations against 1.
    bool alike = on - s - p == nn - s - p;
    for (std::size_t i = p; alike && i < on - s; ++i) alike = oWords(i) == nb.opWords(i);
    // Each changed operation paired with the module's operation it replaces: the same place when
    // only words changed, else the next one in order with the same code and length, so a loose
    // word (a readable name) keeps the form the module gave it.
    std::vector<std::size_t> pair(nn, static_cast<std::size_t>(-1));
    // A module operation pairs with a new one only when it has the same word count and the very
    // same code word; j only advances, so pairs keep their order and each module operation pairs
    // at most once.
    for (std::size_t i = p, j = p; i < nn - s; ++i) {
        if (alike) {
            pair[i] = i;
            continue;
        }
        // A bounded look-ahead keeps a block rewritten as a whole linear.
        for (std::size_t k = j; k < on - s && k < j + 64; ++k) {
            if (oWords(k) == nb.opWords(i) && ow[oStart[k]].word == nb.words[nb.opStart[i]]) {
                pair[i] = k;
                j = k + 1;
                break;
            }
        }
    }
    // The module's word when the paired operation's word matches, else the encoded word, so
    // readable names keep the module's form.
    auto wordAt = [&](std::size_t i, std::size_t k) -> std::string_view {
        const std::size_t w = nb.opStart[i] + k;
        if (pair[i] != static_cast<std::size_t>(-1) && matches(ow[oStart[pair[i]] + k].word, nb, w))
            return ow[oStart[pair[i]] + k].word;
        return nb.words[w];
    };
    // A loose word that keeps no word of the module must stand alone.
    for (std::size_t i = p; i < nn - s; ++i) {
        for (std::size_t k = 0; k < nb.opWords(i); ++k) {
            const std::int32_t li = nb.looseOf[nb.opStart[i] + k];
            if (li < 0) continue;
            const Loose& l = nb.loose[static_cast<std::size_t>(li)];
            // Comparing data() tells whether wordAt fell back to the encoded word; a loose
            // argument with an error then has no word of its own to write.
            if (!l.error.empty() && wordAt(i, k).data() == nb.words[nb.opStart[i] + k].data()) error(*l.node, l.error);
        }
    }
    if (out_.errors.size() != errorsBefore) return;
    // The block's operation count word is rewritten when operations were added or removed.
    if (on != nn) replaceWord(ow[0], std::to_string(nn));
    if (alike) {
        // The same operations with other words: only the words that differ change.
        for (std::size_t i = p; i < on - s; ++i)
            for (std::size_t k = 0; k < oWords(i); ++k) replaceWord(ow[oStart[i] + k], wordAt(i, k));
        return;
    }
    // Operations added or removed: the changed run is written anew, one blank before each word.
    const std::size_t from = p == 0 ? ow[0].end() : ow[oStart[p - 1] + oWords(p - 1) - 1].end();
    const std::size_t to = on - s > p ? ow[oStart[on - s - 1] + oWords(on - s - 1) - 1].end() : from;
    std::string text;
    for (std::size_t i = p; i < nn - s; ++i)
        for (std::size_t k = 0; k < nb.opWords(i); ++k) {
            // A blank before each word joins the run to the word before it; the bytes after to
            // keep their own blank.
            text += ' ';
            text += wordAt(i, k);
        }
    patch_.replace(from, to, text);
}

// The interval word comes before the block in the file, and the calls follow that order.
void FileBuild::simpleTrigger(const Node& n) {
    seq(n, Node::Type::Tuple, 2, 2, "a trigger (interval, block)");
    realField(child(n, 0), word(n, "a trigger interval"));
    block(child(n, 1));
}
// Three interval words, then the conditions block and the consequences block.
void FileBuild::fullTrigger(const Node& n) {
    seq(n, Node::Type::Tuple, 5, 5, "a trigger (check, delay, rearm, conditions, consequences)");
    for (std::uint32_t i = 0; i < 3; ++i) realField(child(n, i), word(n, "a trigger interval"));
    block(child(n, 3));
    block(child(n, 4));
}
// The module's trigger count is read first and the source list must match it.
void FileBuild::triggerList(const Node& n, bool full) {
    const std::int64_t c = count(n, "a trigger count");
    sameCount(n, c, "the trigger list");
    for (std::uint32_t i = 0; i < n.childCount; ++i) full ? fullTrigger(child(n, i)) : simpleTrigger(child(n, i));
}

void FileBuild::scripts(const Node& root) {
    records(root, recordCount(root));
    for (std::uint32_t i = 0; i < root.childCount; ++i) {
        const Node& r = seq(child(root, i), Node::Type::Tuple, 2, 2, "a script (name, block)");
        textField(child(r, 0), word(r, "a script name"));
        // The script's number is consumed but cannot be changed from the source.
        word(r, "the script's number");
        block(child(r, 1));
    }
}

void FileBuild::triggers(const Node& root, bool full) {
    records(root, recordCount(root));
    for (std::uint32_t i = 0; i < root.childCount; ++i) full ? fullTrigger(child(root, i)) : simpleTrigger(child(root, i));
}

void FileBuild::menus(const Node& root) {
    records(root, recordCount(root));
    for (std::uint32_t i = 0; i < root.childCount; ++i) {
        const Node& r = seq(child(root, i), Node::Type::Tuple, 6, 6, "a menu (id, flags, text, mesh, block, options)");
        textField(child(r, 0), word(r, "a menu id"), "menu_");
        wordField(child(r, 1), word(r, "the menu flags"));
        textField(child(r, 2), word(r, "the menu text"));
        textField(child(r, 3), word(r, "the menu mesh"));
        block(child(r, 4));
        const Node& options = child(r, 5);
        sameCount(options, count(r, "the option count"), "the option list");
        for (std::uint32_t k = 0; k < options.childCount; ++k) {
            const Node& o = seq(child(options, k), Node::Type::Tuple, 4, 5, "a menu option (id, block, text, block)");
            textField(child(o, 0), word(o, "an option id"), "mno_");
            block(child(o, 1));
            textField(child(o, 2), word(o, "the option text"));
            block(child(o, 3));
            // The door text word is always read; a four-part option leaves "." in its place.
            const Span door = word(o, "the option's door text");
            if (o.childCount == 5) textField(child(o, 4), door);
            else if (door.word != ".") replaceWord(door, ".");
        }
    }
}

void FileBuild::missionTemplates(const Node& root) {
    records(root, recordCount(root));
    for (std::uint32_t i = 0; i < root.childCount; ++i) {
        const Node& r = seq(child(root, i), Node::Type::Tuple, 6, 6,
                            "a mission template (id, flags, type, description, entry points, triggers)");
        textField(child(r, 0), word(r, "a mission template id"), "mst_");
        // The name word is consumed unchanged; the source holds no field for it.
        word(r, "the mission template's name");
        wordField(child(r, 1), word(r, "the mission template flags"));
        wordField(child(r, 2), word(r, "the mission template type"));
        textField(child(r, 3), word(r, "the mission template description"));
        const Node& groups = child(r, 4);
        sameCount(groups, count(r, "the entry point count"), "the entry point list");
        for (std::uint32_t g = 0; g < groups.childCount; ++g) {
            const Node& e = seq(child(groups, g), Node::Type::Tuple, 6, 6, "an entry point (5 numbers, [items])");
            for (std::uint32_t k = 0; k < 5; ++k) wordField(child(e, k), word(e, "an entry point's numbers"));
            const Node& items = child(e, 5);
            sameCount(items, count(e, "the item override count"), "the item override list");
            for (std::uint32_t k = 0; k < items.childCount; ++k) wordField(child(items, k), word(items, "an item override"));
        }
        triggerList(child(r, 5), true);
    }
}

void FileBuild::presentations(const Node& root) {
    records(root, recordCount(root));
    for (std::uint32_t i = 0; i < root.childCount; ++i) {
        const Node& r = seq(child(root, i), Node::Type::Tuple, 4, 4, "a presentation (id, flags, mesh, triggers)");
        textField(child(r, 0), word(r, "a presentation id"), "prsnt_");
        wordField(child(r, 1), word(r, "the presentation flags"));
        wordField(child(r, 2), word(r, "the presentation mesh"));
        triggerList(child(r, 3), false);
    }
}

void FileBuild::sceneProps(const Node& root) {
    records(root, recordCount(root));
    for (std::uint32_t i = 0; i < root.childCount; ++i) {
        const Node& r = seq(child(root, i), Node::Type::Tuple, 6, 6,
                            "a scene prop (id, flags, hit points, mesh, physics, triggers)");
        textField(child(r, 0), word(r, "a scene prop id"), "spr_");
        wordField(child(r, 1), word(r, "the scene prop flags"));
        wordField(child(r, 2), word(r, "the scene prop's hit points"));
        textField(child(r, 3), word(r, "the scene prop mesh"));
        textField(child(r, 4), word(r, "the scene prop's physics object"));
        triggerList(child(r, 5), false);
    }
}

void FileBuild::dialogs(const Node& root) {
    records(root, recordCount(root));
    for (std::uint32_t i = 0; i < root.childCount; ++i) {
        const Node& r = seq(child(root, i), Node::Type::List, 6, 7,
                            "a dialog line [partner, state, block, text, next state, block]");
        // A dialog record starts with its id, partner and state words before the first block.
        const Span id = word(r, "a dialog id");
        const Span partner = word(r, "the dialog partner");
        const Span state = word(r, "the dialog state");
        const Node& who = child(r, 0);
        // The partner is encoded again only when the source differs from what the decoder would
        // show, so an untouched partner keeps its bytes.
        const std::string shownPartner = DialogPartnerText(partner.word, &b_.names());
        if ((who.type == Node::Type::Word ? std::string(who.text) : who.type == Node::Type::Text ? Quoted(who.text) : "") !=
            shownPartner) {
            if (const std::optional<std::string> w = partnerWord(who)) replaceWord(partner, *w);
        }
        const std::string_view states = WithoutPrefix(id.word, "dlga_");
        const std::size_t colon = states.find(':');
        // An id of the form "dlga_start:close" names both states, and the source must then show
        // them as texts "start" and "close"; otherwise it must equal the numbers.
        const bool named = id.word.substr(0, 5) == "dlga_" && colon != std::string_view::npos;
        auto sameState = [&](const Node& n, std::string_view name, std::string_view number) {
            const bool ok = named ? n.type == Node::Type::Text && n.text == name : n.text == number;
            if (!ok) error(n, "a dialog state cannot be changed here");
        };
        sameState(child(r, 1), named ? states.substr(0, colon) : std::string_view{}, state.word);
        block(child(r, 2));
        textField(child(r, 3), word(r, "the dialog text"));
        const Span next = word(r, "the next dialog state");
        sameState(child(r, 4), named ? states.substr(colon + 1) : std::string_view{}, next.word);
        block(child(r, 5));
        // A six-part line leaves "NO_VOICEOVER" as the voice-over word.
        const Span voice = word(r, "the voice-over");
        if (r.childCount == 7) textField(child(r, 6), voice);
        else if (voice.word != "NO_VOICEOVER") replaceWord(voice, "NO_VOICEOVER");
    }
}

// A dialog partner as the decoder writes it: flags, a repeat, then the troop (a party template
// with party_tpl), "anyone" or a number, joined by "|".
std::optional<std::string> FileBuild::partnerWord(const Node& n) {
    // Splits on "|" outside quotes; inside quotes a backslash and the next character are kept
    // together so an escaped quote does not end the quoted part.
    std::vector<std::string> parts;
    if (n.type == Node::Type::Text) {
        parts.push_back(Quoted(n.text));
    } else if (n.type == Node::Type::Word) {
        std::string part;
        bool quoted = false;
        for (std::size_t i = 0; i < n.text.size(); ++i) {
            const char c = n.text[i];
            if (c == '"') quoted = !quoted;
            if (c == '\\' && quoted && i + 1 < n.text.size()) {
                part += c;
                part += n.text[++i];
                continue;
            }
            if (c == '|' && !quoted) {
                parts.push_back(part);
                part.clear();
            } else {
                part += c;
            }
        }
        parts.push_back(part);
    }
    static constexpr std::pair<std::string_view, U64> kFlags[] = {
        {"plyr", 0x10000}, {"party_tpl", 0x20000}, {"auto_proceed", 0x40000}, {"multi_line", 0x80000},
        {"repeat_for_factions", 0x1000}, {"repeat_for_parties", 0x2000}, {"repeat_for_troops", 0x3000},
        {"repeat_for_100", 0x4000}, {"repeat_for_1000", 0x5000}};
    U64 v = 0;
    bool who = false;
    // Every part is a known flag, raw flag digits before the last part, or, as the last part, the
    // partner itself; any other part before the last stops the loop with no partner.
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::string& p = parts[k];
        bool flag = false;
        for (const auto& [name, bits] : kFlags)
            if (p == name) {
                v |= bits;
                flag = true;
            }
        if (flag) continue;
        if (k + 1 != parts.size() && IsDigits(p)) {
            v |= foundation::U64FromDecimal(p);  // bits without a name
            continue;
        }
        if (k + 1 != parts.size()) break;
        who = true;
        if (p == "anyone") {
            // Example: "plyr|repeat_for_troops|anyone" gives 0x10000 | 0x3000 | 0xFFF = 81919.
            v |= 0xFFF;
        } else if (IsDigits(p) && foundation::U64FromDecimal(p) < 0xFFF) {
            v |= foundation::U64FromDecimal(p);
        } else if (p.size() >= 2 && p.front() == '"' && p.back() == '"') {
            // The quoted id with its escapes read, as the source reader reads any quoted text.
            const std::string quoted = "x = " + p;
            const SourceTree one = ReadSource(quoted);
            const std::string id = one.root() ? std::string(one.root()->text) : std::string();
            // With the party_tpl flag the id is looked up among refs of tag 0x08, otherwise among
            // tag 0x05.
            const unsigned tag = (v & 0x20000) ? 0x08u : 0x05u;
            const std::vector<ModuleNames::Ref>* refs = b_.names().find(id);
            std::optional<U64> number;
            for (std::size_t r = 0; refs && r < refs->size(); ++r)
                if ((*refs)[r].tag == tag && (*refs)[r].number < 0xFFF) number = (*refs)[r].number;
            if (!number) {
                error(n, "the module has no " + std::string(tag == 0x08 ? "party template" : "troop") + " named " +
                             Quoted(id));
                return std::nullopt;
            }
            v |= *number;
        } else {
            who = false;
        }
    }
    if (!who) {
        error(n, "a dialog partner belongs here: flags (plyr, party_tpl, repeat_for_...) and a troop, anyone or a number, "
                 "joined by |");
        return std::nullopt;
    }
    return foundation::U64ToDecimal(v);
}

// Walks every item record of the module, consuming its fixed fields; only items with triggers
// appear in the source, in the module's order.
void FileBuild::items(const Node& root, bool withFactions) {
    seq(root, Node::Type::List, 0, 0xFFFFFFFFu, "the list of items with triggers");
    const std::int64_t n = recordCount(root);
    std::uint32_t listed = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const Span id = word(root, "an item id");
        word(root, "the item name");
        word(root, "the item's plural name");
        const std::int64_t meshes = count(root, "the mesh count");
        for (std::int64_t m = 0; m < meshes; ++m) {
            word(root, "a mesh name");
            word(root, "a mesh's modifier bits");
        }
        // Seventeen value words follow the meshes in each record.
        for (int k = 0; k < 17; ++k) word(root, "the item's values");
        if (withFactions) {
            const std::int64_t factions = count(root, "the faction count");
            for (std::int64_t f = 0; f < factions; ++f) word(root, "a faction");
        }
        const std::int64_t triggers = count(root, "the trigger count");
        if (triggers == 0) continue;
        // A module item with triggers needs the next listed source entry.
        if (listed >= root.childCount) stop(root, "item " + Quoted(id.word) + " has triggers but is not listed");
        const Node& r = seq(child(root, listed++), Node::Type::List, 2, 2, "an item [id, triggers]");
        if (child(r, 0).type != Node::Type::Text || child(r, 0).text != WithoutPrefix(id.word, "itm_"))
            stop(child(r, 0), "the items are listed in the module's order; " + Quoted(WithoutPrefix(id.word, "itm_")) +
                                  " belongs here");
        const Node& list = child(r, 1);
        sameCount(list, triggers, "the trigger list");
        for (std::uint32_t t = 0; t < list.childCount; ++t) simpleTrigger(child(list, t));
    }
    // Entries left over in the source have no item with triggers to go with them.
    if (listed < root.childCount)
        stop(child(root, listed), "the module's file has no more items with triggers");
}

// Same walk as items: seven value words per icon, and only icons with triggers are listed, by id
// without any prefix taken off.
void FileBuild::mapIcons(const Node& root) {
    seq(root, Node::Type::List, 0, 0xFFFFFFFFu, "the list of map icons with triggers");
    const std::int64_t n = recordCount(root);
    std::uint32_t listed = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        const Span id = word(root, "a map icon id");
        for (int k = 0; k < 7; ++k) word(root, "the icon's values");
        const std::int64_t triggers = count(root, "the trigger count");
        if (triggers == 0) continue;
        if (listed >= root.childCount) stop(root, "map icon " + Quoted(id.word) + " has triggers but is not listed");
        const Node& r = seq(child(root, listed++), Node::Type::Tuple, 2, 2, "a map icon (id, triggers)");
        if (child(r, 0).type != Node::Type::Text || child(r, 0).text != id.word)
            stop(child(r, 0), "the map icons are listed in the module's order; " + Quoted(id.word) + " belongs here");
        const Node& list = child(r, 1);
        sameCount(list, triggers, "the trigger list");
        for (std::uint32_t t = 0; t < list.childCount; ++t) simpleTrigger(child(list, t));
    }
    if (listed < root.childCount)
        stop(child(root, listed), "the module's file has no more map icons with triggers");
}

void FileBuild::tableaus(const Node& root) {
    records(root, recordCount(root));
    for (std::uint32_t i = 0; i < root.childCount; ++i) {
        const Node& r = seq(child(root, i), Node::Type::Tuple, 10, 10,
                            "a tableau (id, flags, material, width, height, four bounds, block)");
        textField(child(r, 0), word(r, "a tableau id"), "tab_");
        wordField(child(r, 1), word(r, "the tableau flags"));
        textField(child(r, 2), word(r, "the tableau material"));
        // Children 3 to 8: width, height and the four bounds, in file order.
        for (std::uint32_t k = 3; k < 9; ++k) wordField(child(r, k), word(r, "the tableau's size and bounds"));
        block(child(r, 9));
    }
}

}  // namespace

// The first pass makes the name the decoder writes for each code read back to that code.
SourceBuilder::SourceBuilder(const OperationCatalogue& catalogue, const ModuleNames& names)
    : catalogue_(catalogue), names_(names) {
    // The name the decoder writes for a code reads back to that code; other names to the
    // code of their first line.
    for (const OPInfo& e : catalogue_.gOPInfo()) {
        const std::string* shown = catalogue_.lookupName(e.code);
        if (shown) codes_[*shown] = e.code;
    }
    // try_emplace keeps names already mapped, so another name maps to the code of its first line.
    for (const OPInfo& e : catalogue_.gOPInfo()) codes_.try_emplace(e.py, e.code);
}

std::string SourceBuilder::codeOf(std::string_view operation) const {
    const auto it = codes_.find(std::string(operation));
    // An unknown name, or a code that is not all digits, gives an empty string, which callers
    // treat as unknown.
    return it == codes_.end() || !IsDigits(it->second) ? std::string() : it->second;
}

std::optional<std::int64_t> SourceBuilder::argumentLimit(const std::string& code) const {
    // The limits are learnt once, on first use; without learnLimits_ the map stays empty and no
    // code has a limit.
    if (!limits_) limits_ = learnLimits_ ? learnLimits_() : ArgumentLimits{};
    const auto it = limits_->find(code);
    if (it == limits_->end()) return std::nullopt;
    return it->second;
}

// Reads each block's operation count, then each operation's code and argument count, keeping the
// largest count per code; a block stops at its first operation that does not read.
void LearnArgumentLimits(SourceBuilder::ArgumentLimits& limits, std::string_view file, std::string_view bytes) {
    ForEachBlock(file, bytes, [&](std::string_view block) {
        TxtWords w(block);
        const std::optional<std::int64_t> n = w.nextNumber();
        for (std::int64_t i = 0; n && i < *n; ++i) {
            const std::string_view code = w.next();
            const std::optional<std::int64_t> argc = w.nextNumber();
            if (code.empty() || !argc) return;
            for (std::int64_t j = 0; j < *argc; ++j) w.next();
            const auto [it, added] = limits.try_emplace(std::string(code), *argc);
            if (!added && *argc > it->second) it->second = *argc;
        }
    });
}

bool SourceBuilder::setsFirstArgument(std::string_view op) const {
    // Assigning operations read from the header take precedence; without them, assign, store_ and
    // try_for_ operations count as setting their first argument.
    if (!lhs_.empty()) return lhs_.count(std::string(op)) > 0;
    return op == "assign" || op.substr(0, 6) == "store_" || op.substr(0, 8) == "try_for_";
}

BuiltFile SourceBuilder::buildFile(std::string_view file, std::string_view source, std::string_view original) const {
    BuiltFile out;
    const DecodableFile* f = FindDecodableFile(file);
    const std::string readable = f ? std::string(f->output) : std::string(file);
    // Reader errors are kept, and a tree with a root is still walked so its layout errors join
    // them.
    const SourceTree tree = ReadSource(source);
    for (const SourceError& e : tree.errors()) out.errors.push_back(BuildError{readable, e.line, e.column, e.message});
    if (!tree.root()) {
        // "no source" is added only when the reader gave no error of its own.
        if (out.errors.empty()) out.errors.push_back(BuildError{readable, 1, 1, "no source"});
        return out;
    }
    FileBuild b(*this, tree, readable, original, out);
    // A source that starts with the exact forms line is built strictly: loose forms must match the
    // module word for word.
    if (source.substr(0, kExactFormsLine.size()) == kExactFormsLine) b.strict();
    const Node& root = *tree.root();
    try {
        if (file == "scripts.txt") b.scripts(root);
        else if (file == "triggers.txt") b.triggers(root, true);
        else if (file == "simple_triggers.txt") b.triggers(root, false);
        else if (file == "menus.txt") b.menus(root);
        else if (file == "mission_templates.txt") b.missionTemplates(root);
        else if (file == "presentations.txt") b.presentations(root);
        else if (file == "scene_props.txt") b.sceneProps(root);
        else if (file == "conversation.txt") b.dialogs(root);
        else if (file == "item_kinds1.txt") b.items(root, original.substr(0, 19) == "itemsfile version 3");
        else if (file == "map_icons.txt") b.mapIcons(root);
        else if (file == "tableau_materials.txt") b.tableaus(root);
        else b.error(root, "not a file with operation blocks: " + Quoted(file));
    } catch (const Abort&) {
    }
    // Any error, even one recorded before an Abort, returns the file with no bytes.
    if (!out.errors.empty()) return out;
    out.changed = b.changed();
    out.bytes = b.finish();
    return out;
}

SourceBuilder::Block SourceBuilder::buildBlock(std::string_view blockText, std::string_view original) const {
    // The block's lines inside a scripts file of one script, so the one walker reads them.
    Block result;
    // Wrapping the text as "b = [ ... ]" lets the one block walker read it; the added first line
    // is why add subtracts one from each line.
    const std::string source = "b = [\n" + std::string(blockText) + "\n]\n";
    const SourceTree tree = ReadSource(source);
    auto add = [&](std::uint32_t line, std::uint32_t column, std::string message) {
        result.errors.push_back(BuildError{"", line > 1 ? line - 1 : 1, column, std::move(message)});
    };
    for (const SourceError& e : tree.errors()) add(e.line, e.column, e.message);
    if (!tree.root()) return result;
    BuiltFile scratch;
    // Without an original, an empty block: every operation of the text is new, so every check applies.
    TxtWords check(original);
    const std::optional<std::string_view> whole = check.block();
    // The whole text, blanks around the block included, so they stay as they were.
    const std::string_view orig = whole && check.atEnd() ? original : std::string_view("0");
    FileBuild b(*this, tree, "", orig, scratch);
    try {
        b.block(*tree.root());
    } catch (const Abort&) {
    }
    for (const BuildError& e : scratch.errors) add(e.line, e.column, e.message);
    // The rebuilt words are returned only when no error was found.
    if (result.errors.empty()) {
        std::string words = b.finish();
        result.words = words;
    }
    return result;
}

std::unordered_set<std::string> ReadAssigningOperations(std::string_view headerBytes) {
    std::unordered_set<std::string> ops;
    // Looks for lhs_operations at the start of a line, then takes the first "[" and the first "]"
    // after it.
    std::size_t at = headerBytes.find("\nlhs_operations");
    if (at == std::string_view::npos) return ops;
    const std::size_t open = headerBytes.find('[', at);
    const std::size_t close = headerBytes.find(']', at);
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return ops;
    std::string name;
    // Reaching close itself flushes the last name: "[assign, store_add]" gives assign and
    // store_add.
    for (std::size_t i = open + 1; i <= close; ++i) {
        const char c = headerBytes[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_') {
            name += c;
        } else {
            if (!name.empty()) ops.insert(name);
            name.clear();
        }
    }
    return ops;
}

}  // namespace pyrnik
