/*
 * Turns one numeric operation block into indented pseudo-source lines. ConvertBlock reads the
 * words through a BlockReader that advances state.gScanPos, splits each operation code into
 * modifier and lookup with SplitOperationCode, finds its name in state.catalogue, indents it with
 * IndentFor and writes each argument with AppendArgument or, given module names,
 * AppendArgumentNamed, which quotes names through AppendQuotedName. The first layout fault is kept
 * in the result's malformed text; overflows, missing words and exceptions go to the reporter under
 * kModule and kConvert, and the result keeps the lines written before the failure. With kind
 * inference on, an operation's arguments are gathered first so the module's kindAt can see all of
 * them before any is written.
 */
#include "core/compiled_code/conversion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>
#include <exception>
#include <limits>

#include "core/compiled_code/argument_kinds.h"
#include "core/foundation/text.h"
#include "core/foundation/token_stream.h"
#include "core/foundation/u64.h"

namespace pyrnik {

namespace {

// The module and procedure names under which every error of the conversion is logged.
constexpr std::string_view kModule = "MainForm";
constexpr std::string_view kConvert = "Command2_Click";

// Indexed by the top byte of an argument (bits 56 to 63); entry 0 is empty so an untagged number
// gets no name, and TagName gives empty for any index past the last entry.
constexpr std::array<std::string_view, 0x18> kTagNames = {
    "",                  "tag_register",     "tag_variable",     "tag_string",
    "tag_item",          "tag_troop",        "tag_faction",      "tag_quest",
    "tag_party_tpl",     "tag_party",        "tag_scene",        "tag_mission_tpl",
    "tag_menu",          "tag_script",       "tag_particle_sys", "tag_scene_prop",
    "tag_sound",         "tag_local_variable", "tag_map_icon",   "tag_skill",
    "tag_mesh",          "tag_presentation", "tag_quick_string", "tag_track",
};

// The value of one hexadecimal digit in either case; -1 for any other character, which
// getParameterValue reports as a type mismatch.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Logs err::Overflow with its standard description under kModule and the given procedure.
void ReportOverflow(foundation::Reporter& reporter, std::string_view procedure) {
    foundation::logErr(reporter, kModule, procedure, foundation::err::Overflow,
                       foundation::ErrorDescription(foundation::err::Overflow));
}

// Words of the block in order. Unlike a bare scan, it tells when the text has run out: the
// last word is handed out once, and every word after it is missing.
class BlockReader {
public:
    // pos is held by reference, so each scan moves the caller's position (state.gScanPos in
    // ConvertBlock), and that variable must outlive the reader.
    BlockReader(std::string_view text, std::int32_t& pos) : text_(text), pos_(pos) {}
    std::optional<ScannedWord> next() {
        if (ended_) return std::nullopt;
        ScannedWord w = ScanWord(text_, pos_);
        // A word found at the end of the text is still returned when it is non-empty; an empty one
        // at the end means no word is left.
        if (w.reachedEnd) {
            ended_ = true;
            if (w.word.empty()) return std::nullopt;
        }
        // Recorded for each returned word, so end() after the last call is the offset just past
        // the block's final word, which becomes ConversionResult::end.
        end_ = w.start + w.word.size();
        return w;
    }
    // The offset just past the last word returned.
    std::size_t end() const { return end_; }

private:
    std::string_view text_;
    std::int32_t& pos_;
    bool ended_ = false;
    std::size_t end_ = 0;
};

// A word of the block in a malformed-block message: quoted, cut.
std::string QuotedWord(std::string_view word) { return "\"" + foundation::QuoteForReport(word, 40) + "\""; }

// A count word: a whole number of 32 bits (empty when it is one), or why not.
std::string CountProblem(std::string_view word, std::string_view what) {
    // Parses within the 32-bit signed range; on failure the word is sorted into too large (only
    // digits and minus signs, with at least one digit) or not a number at all, e.g. "3000000000"
    // does not fit 32 bits while "2.5" is not a whole number. An empty result means the count is
    // usable.
    const std::optional<std::int64_t> v = foundation::WholeNumberIn(word, INT32_MIN, INT32_MAX);
    if (!v) {
        const bool digits = word.find_first_not_of("-0123456789") == std::string_view::npos &&
                            word.find_first_of("0123456789") != std::string_view::npos;
        return std::string(what) + " " + QuotedWord(word) +
               (digits ? " does not fit 32 bits" : " is not a whole number");
    }
    // A value that parses but is below zero gets its own message; ConvertBlock still converts past
    // a negative count.
    if (*v < 0) return std::string(what) + " " + QuotedWord(word) + " is negative";
    return {};
}

}  // namespace

// Checks the word as text, so no value is parsed: after an optional minus and leading zeros, the
// digits must be shorter than the largest magnitude, or the same length and not above it, since
// equal-length digit strings compare as their numbers do. "18446744073709551615" passes,
// "18446744073709551616" does not; a lone "-" or an empty word fails.
bool IsArgumentWord(std::string_view word) {
    const bool negative = !word.empty() && word[0] == '-';
    std::string_view digits = negative ? word.substr(1) : word;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
    // The min keeps an all-zero word such as "000" as empty digits, which then passes as zero
    // instead of using npos as a count.
    digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
    const std::string_view limit = negative ? "9223372036854775808" : "18446744073709551615";
    return digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit);
}

// *replaced is cleared first, so it reads true only when the 5 is substituted.
std::optional<int> DigitLength(std::string_view boxText, bool* replaced) {
    if (replaced) *replaced = false;
    const std::optional<std::int16_t> v = foundation::IntegerToken16(boxText);
    if (!v) return std::nullopt;
    // A length of 0 is replaced by 5; any other 16-bit value, negative included, is returned as
    // read.
    if (*v == 0) {
        if (replaced) *replaced = true;
        return 5;
    }
    return *v;
}

// Only codes of ten or more characters can reach bit 28, so shorter ones are looked up as written.
// For example 2147483679 is 0x8000001F: its nibble at bits 28 to 31 is 8, giving "neg|" and the
// lookup "31".
OperationCode SplitOperationCode(std::string_view codeWord) {
    OperationCode oc;
    if (codeWord.size() >= 10) {
        const foundation::U64 v = foundation::U64FromDecimal(codeWord);
        switch ((v >> 28) & 0xF) {
            case 0x8: oc.modifier = "neg|"; break;
            case 0x4: oc.modifier = "this_or_next|"; break;
            // Real compiled scripts combine both: (this_or_next|neg|eq, ...).
            case 0xC: oc.modifier = "neg|this_or_next|"; break;
            default: break;
        }
        // Any other nibble leaves the modifier empty, and then the whole word, high bits included,
        // is the lookup key.
        if (!oc.modifier.empty()) {
            oc.lookup = foundation::U64ToDecimal(v & 0x0FFFFFFFu);
            return oc;
        }
    }
    oc.lookup = std::string(codeWord);
    return oc;
}

// Bounds-checked, so a top byte past 0x17 yields an empty name rather than reading beyond the
// table.
std::string_view TagName(unsigned tag) { return tag < kTagNames.size() ? kTagNames[tag] : std::string_view{}; }

// Keeps the last L digits (at least 3, all of them when the text is shorter) and reads them as one
// number. With L = 5 and a tail of 0000C the result is "12=&H0000C"; a tail of 00005 gives just
// "5", as values up to 9 read the same in both bases. An empty tail or a non-hex digit is reported
// as a type mismatch and gives an empty text.
std::string getParameterValue(std::string_view hexText, int L, foundation::Reporter& reporter) {
    const std::size_t take = L < 3 ? 3 : static_cast<std::size_t>(L);
    const std::string_view digits = take >= hexText.size() ? hexText : hexText.substr(hexText.size() - take);
    if (digits.empty()) {
        foundation::logErr(reporter, kModule, "getParameterValue", foundation::err::TypeMismatch,
                           foundation::ErrorDescription(foundation::err::TypeMismatch));
        return {};
    }
    std::uint64_t v = 0;
    for (char c : digits) {
        const int d = HexValue(c);
        if (d < 0) {
            foundation::logErr(reporter, kModule, "getParameterValue", foundation::err::TypeMismatch,
                               foundation::ErrorDescription(foundation::err::TypeMismatch));
            return {};
        }
        // The 32-bit check after each digit also keeps v from wrapping: before the multiply v is
        // at most 0xFFFFFFFF, so v * 16 + 15 still fits 64 bits.
        v = v * 16 + static_cast<unsigned>(d);
        // An eight-digit tail with its top bit set reads as a positive number: these are
        // indices, never negative.
        if (v > 0xFFFFFFFFull) {
            ReportOverflow(reporter, "getParameterValue");
            return {};
        }
    }
    std::string out = std::to_string(v);
    if (v > 9) {
        out += "=&H";
        // The suffix repeats the digits as taken, leading zeros included.
        out += digits;
    }
    return out;
}

// Words of at most L + 1 characters are written unchanged, e.g. with L = 5 "123456" stays as it is
// while "1234567" is decoded. Longer words have their top byte read as a tag: a named tag is
// followed by the readable low part from getParameterValue, so (5 << 56) | 12 becomes tag_troop
// then 12 with its hex tail; any other top byte, zero included, gives the decimal, "=&H" and the
// full hexadecimal.
void AppendArgument(std::string& out, std::string_view word, int L, foundation::Reporter& reporter) {
    // A minus sign marks a plain signed number (tagged references are never negative);
    // reading it as an unsigned word would drop the sign.
    if (static_cast<std::int64_t>(word.size()) <= static_cast<std::int64_t>(L) + 1 ||
        (!word.empty() && word[0] == '-')) {
        out += word;
        return;
    }
    const foundation::U64 v = foundation::U64FromDecimal(word);
    const std::string h = foundation::U64ToHex(v);
    const std::string_view tag = TagName(static_cast<unsigned>(v >> 56));
    if (!tag.empty()) {
        out += tag;
        // When getParameterValue reports an overflow or bad digit it returns an empty text, so
        // only the tag name is written here.
        out += getParameterValue(h, L, reporter);
    } else {
        out += foundation::U64ToDecimal(v);
        out += "=&H";
        out += h;
    }
}

namespace {
// The length of the control character or stray C1 byte at text[i] that a quoted name escapes,
// 0 for a byte kept.
std::size_t ControlLength(std::string_view text, std::size_t i) {
    // Utf8At length 0 marks a byte that starts no valid sequence; of those only 0x80 to 0x9F are
    // escaped, one byte at a time, while other invalid bytes are kept. A valid sequence is escaped
    // in full when its code point is a control character.
    const foundation::Utf8Sequence u = foundation::Utf8At(text, i);
    if (u.length == 0) {
        const auto c = static_cast<unsigned char>(text[i]);
        return c >= 0x80 && c <= 0x9F ? 1 : 0;
    }
    return foundation::IsControlCharacter(u.codePoint) ? u.length : 0;
}
}  // namespace

void AppendQuotedName(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const char ch = text[i];
        // Quote and backslash are handled before the control test, as single-byte escapes.
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
            ++i;
            continue;
        }
        std::size_t n = ControlLength(text, i);
        if (n == 0) {
            // A whole sequence at once: its continuation bytes are no stray bytes.
            const std::size_t keep = std::max<std::size_t>(foundation::Utf8At(text, i).length, 1);
            out.append(text.substr(i, keep));
            i += keep;
            continue;
        }
        // Each byte of a control sequence becomes \x and two lowercase hex digits, so a tab is
        // written \x09.
        for (; n > 0; --n, ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    out += '"';
}

// Steps through the text exactly as AppendQuotedName does, so a continuation byte is never judged
// alone; quotes and backslashes are not counted.
bool HasControlBytes(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (ControlLength(text, i) > 0) return true;
        i += std::max<std::size_t>(foundation::Utf8At(text, i).length, 1);
    }
    return false;
}

void AppendWord(std::string& out, std::string_view word) {
    // Plain words are appended raw; only a word with a control byte is turned into a quoted name.
    if (HasControlBytes(word)) AppendQuotedName(out, word);
    else out += word;
}

// Rejects what would read back as something else: an empty id, a leading digit, a tag_ prefix, any
// character outside letters, digits and underscore, the word anyone, and reg followed only by
// digits. So "reg12" is rejected while "reg" and "regent" pass.
bool IsBareId(std::string_view id) {
    if (id.empty() || (id[0] >= '0' && id[0] <= '9') || id.substr(0, 4) == "tag_") return false;
    for (const char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    const bool reg = id.size() > 3 && id.substr(0, 3) == "reg" &&
                     id.find_first_not_of("0123456789", 3) == std::string_view::npos;
    return !reg && id != "anyone";
}

bool AppendArgumentNamed(std::string& out, std::string_view word, int L, const ModuleNames& names,
                         foundation::Reporter& reporter, NameCounts* counts, unsigned kind, bool exact) {
    // A plain number where the operation takes an object of a known kind.
    if (kind != 0 && !word.empty() && word.size() <= 17 &&
        word.find_first_not_of("0123456789") == std::string_view::npos) {
        const foundation::U64 v = foundation::U64FromDecimal(word);
        if ((v >> 56) == 0) {
            std::optional<std::string_view> id = names.name(kind, v);
            // In exact mode a name is used only when it stands unquoted as itself and names this
            // one object; otherwise the number falls through to the forms below.
            if (id && exact && (!IsBareId(*id) || !names.uniqueId(kind, v))) id.reset();
            if (id) {
                if (exact) out += *id;
                else AppendQuotedName(out, *id);
                if (counts) ++counts->namedPlain;
                // true is returned only here, for a plain number named by its kind; ConvertBlock
                // uses it to count names that came from inference.
                return true;
            }
        }
    }
    // Same pass-through as AppendArgument, checked after the kind naming so even a short plain
    // number can be named.
    if (static_cast<std::int64_t>(word.size()) <= static_cast<std::int64_t>(L) + 1 ||
        (!word.empty() && word[0] == '-')) {
        out += word;
        return false;
    }
    const foundation::U64 v = foundation::U64FromDecimal(word);
    const auto tag = static_cast<unsigned>(v >> 56);
    // A top byte with no tag name is written by AppendArgument as decimal and hexadecimal.
    if (TagName(tag).empty()) {
        AppendArgument(out, word, L, reporter);
        return false;
    }
    // The tag byte is cleared, leaving the object number.
    const std::uint64_t number = v & 0x00FFFFFFFFFFFFFFull;
    std::optional<std::string_view> id;
    if (tag == kTagRegister) {
        out += "reg";
        out += std::to_string(number);
    } else if (tag == kTagLocalVariable) {
        out += "\":l";
        out += std::to_string(number);
        out += '"';
    } else if ((id = names.name(tag, number)) && (!exact || names.uniqueId(tag, number))) {
        AppendQuotedName(out, *id);
    } else {
        // Only this branch counts an unnamed reference; registers, locals and named references are
        // counted as named at the end.
        if (counts) ++counts->unnamed[tag];
        // The tag form keeps only the last L hexadecimal digits (3 at least, 8 at most).
        const unsigned digits = L < 3 ? 3u : static_cast<unsigned>(L);
        // Testing digits > 8 first keeps the shift below 64 bits. With L = 3 the number 0x1234
        // shifted by 12 leaves 1, so exact mode writes it in full rather than letting
        // getParameterValue keep only 234.
        if (exact && (digits > 8 || (number >> (4 * digits)) != 0)) {
            out += foundation::U64ToDecimal(v);
            out += "=&H";
            out += foundation::U64ToHex(v);
            return false;
        }
        AppendArgument(out, word, L, reporter);
        return false;
    }
    if (counts) ++counts->named[tag];
    // Tagged references return false even when named; the return value speaks only of plain
    // numbers.
    return false;
}

// The decoded form of a single word, as its own text.
std::string DecodeArgument(std::string_view word, int L, foundation::Reporter& reporter) {
    std::string out;
    AppendArgument(out, word, L, reporter);
    return out;
}

// Openers indent at the current depth and raise it; else_try sits one level out without changing
// it; try_end sits one level out and lowers it. So try_begin, an operation, else_try, an
// operation, try_end give 0, 2, 0, 2, 0 blanks and end at depth 0. The lambda turns negative depth
// into no blanks, so a try_end at depth 0 writes at column 0 and leaves depth at -1.
std::size_t IndentFor(std::string_view name, std::int64_t& depth) {
    auto blanks = [](std::int64_t levels) -> std::size_t {
        return levels > 0 ? static_cast<std::size_t>(levels) * 2 : 0;
    };
    // try_for_prop_instances and try_for_players open loops like the others, and
    // else_try_begin is the header's other name for else_try; without them every line
    // after such a block would sit one level off.
    if (name == "try_begin" || name == "try_for_range" || name == "try_for_range_backwards" ||
        name == "try_for_parties" || name == "try_for_agents" || name == "try_for_prop_instances" ||
        name == "try_for_players") {
        // Post-increment: the opener itself stays at the outer level.
        return blanks(depth++);
    }
    if (name == "else_try" || name == "else_try_begin") return blanks(depth - 1);
    if (name == "try_end" || name == "end_try") {
        const std::size_t n = blanks(depth - 1);
        --depth;
        return n;
    }
    return blanks(depth);
}

// The plain overload: no names, no counts and no inference.
ConversionResult ConvertBlock(ConverterState& state, std::string_view input, int L,
                              foundation::Reporter& reporter) {
    return ConvertBlock(state, input, L, nullptr, reporter, nullptr);
}

ConversionResult ConvertBlock(ConverterState& state, std::string_view input, int L,
                              const ModuleNames* names, foundation::Reporter& reporter,
                              NameCounts* counts, const BlockKinds* inferred) {
    ConversionResult r;
    // The scan starts over at 1 for every block, whatever a previous call left.
    state.gScanPos = 1;
    try {
        // The scan position is a 32-bit signed value, so a longer input is refused as an overflow
        // before reading.
        if (input.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
            ReportOverflow(reporter, kConvert);
            return r;
        }
        BlockReader reader(input, state.gScanPos);
        // The first word is the operation count; it is missing when the input holds no word.
        const std::optional<ScannedWord> countWord = reader.next();
        // The first fault of the layout is kept; a later one adds nothing.
        auto malformed = [&](std::string text, std::size_t at) {
            if (!r.malformed.empty()) return;
            r.malformed = std::move(text);
            r.malformedAt = at;
        };
        // An empty problem text leaves malformed empty, so a later fault can still take its place
        // and its offset.
        if (countWord) malformed(CountProblem(countWord->word, "the operation count"), countWord->start);
        // A missing count is read as an empty word; a count IntegerToken cannot read ends the
        // conversion with nothing written.
        const std::optional<std::int32_t> n = foundation::IntegerToken(countWord ? countWord->word : "");
        if (!n) {
            ReportOverflow(reporter, kConvert);
            return r;
        }
        // A negative count runs no operation and still completes, with malformed saying why.
        r.declared = *n;
        // "operation 2 of 5 (assign)": where in the block a fault is.
        std::int32_t current = 0;
        std::string_view currentModifier;
        const std::string* currentName = nullptr;  // known once the code is looked up
        // Builds the location prefix of a message from the current index and, once the lookup has
        // succeeded, the modifier and name, e.g. "operation 2 of 5 (neg|eq)".
        auto operation = [&] {
            std::string t = "operation " + std::to_string(current + 1) + " of " + std::to_string(*n);
            if (currentName) t += " (" + std::string(currentModifier) + *currentName + ")";
            return t;
        };
        auto pastEnd = [&](std::string_view missing) {
            foundation::logErr(reporter, kModule, kConvert, foundation::err::InputPastEnd,
                               foundation::ErrorDescription(foundation::err::InputPastEnd));
            // A missing word is placed at the input's end.
            malformed(operation() + ": the block ends before " + std::string(missing), input.size());
        };
        // An argument that is no number of 64 bits would be shown as another number: stop.
        auto badArgument = [&](const ScannedWord& w, std::int32_t j, std::int32_t argc) {
            malformed(operation() + ", argument " + std::to_string(j + 1) + " of " + std::to_string(argc) + ": " +
                          QuotedWord(w.word) + " is not a whole number of 64 bits",
                      w.start);
        };

        r.output.reserve(input.size() * 2);
        std::string line;        // the current line; carried over after a negative count
        std::int64_t depth = 0;
        // Inference needs names, the block's kinds and a module; otherwise arguments are written
        // as they are read.
        const bool inferring = names && inferred && inferred->module;
        std::vector<std::string_view> args;  // the words of one operation, when inferring
        std::string notes;                   // why each inferred name of the line
        for (std::int32_t i = 0; i < *n; ++i) {
            current = i;
            // Cleared so a message raised before the lookup names no operation.
            currentName = nullptr;
            const std::optional<ScannedWord> codeWord = reader.next();
            if (!codeWord) {
                pastEnd("its operation code");
                return r;
            }
            // The argument count is read before the lookup, but its absence is reported only after
            // a known code.
            const std::optional<ScannedWord> argcWord = reader.next();
            const OperationCode oc = SplitOperationCode(codeWord->word);
            const std::string* py = state.catalogue.lookupName(oc.lookup);
            // An unknown code stops the block without completing; failedAt is where
            // InputAfterUnknownCode cuts the input.
            if (!py) {
                r.unknownCode = true;
                r.lookupCode = oc.lookup;
                r.status = "找不到[" + oc.lookup + "]对应的code！";
                r.failedAt = codeWord->start;
                return r;
            }
            currentModifier = oc.modifier;
            currentName = py;
            if (!argcWord) {
                pastEnd("its argument count");
                return r;
            }
            const std::string argcProblem = CountProblem(argcWord->word, "the argument count");
            if (!argcProblem.empty()) malformed(operation() + ": " + argcProblem, argcWord->start);
            // IntegerToken may read a bad count such as "2.5" as some number; the check below
            // decides whether to go on.
            const std::optional<std::int32_t> argc = foundation::IntegerToken(argcWord->word);
            if (!argc) {
                ReportOverflow(reporter, kConvert);
                return r;
            }
            // A count like "2.5" or "x" reads as some number; what follows cannot be trusted.
            if (!argcProblem.empty() && !foundation::WholeNumberIn(argcWord->word, INT32_MIN, INT32_MAX)) return r;
            // A modified name never matches the block words, so it keeps the current depth.
            std::size_t indent = IndentFor(oc.modifier.empty() ? std::string_view(*py) : oc.modifier, depth);
            const auto level = static_cast<std::int64_t>(indent / 2);
            // Past kMaxIndentLevels the indent is held at 80 blanks: a line at level 45 keeps 80
            // blanks and ends with "nested 45 levels deep", and deepLines and deepest record it.
            const bool deep = level > kMaxIndentLevels;
            if (deep) {
                indent = static_cast<std::size_t>(kMaxIndentLevels) * 2;
                ++r.deepLines;
                r.deepest = std::max(r.deepest, level);
            }
            line.append(indent, ' ');
            line += '(';
            line += oc.modifier;
            line += *py;
            // Argument kinds are looked up only when names are given, for naming plain numbers.
            const ArgumentKinds* kinds = names ? KindsOfArguments(*py) : nullptr;
            // With a negative count no argument is read and the line is left open, so the next
            // operation's text joins this line.
            if (*argc >= 0) {
                args.clear();
                for (std::int32_t j = 0; j < *argc; ++j) {
                    const std::optional<ScannedWord> arg = reader.next();
                    if (!arg) {
                        pastEnd("argument " + std::to_string(j + 1) + " of " + std::to_string(*argc));
                        return r;
                    }
                    // The word is rejected before its line is written, so the output holds only
                    // operations read in full.
                    if (!IsArgumentWord(arg->word)) {
                        badArgument(*arg, j, *argc);
                        return r;
                    }
                    if (inferring) {
                        // While inferring, words are only gathered; the loop below writes them
                        // once kindAt can see every argument.
                        args.push_back(arg->word);
                        continue;
                    }
                    line += ", ";
                    if (names)
                        AppendArgumentNamed(line, arg->word, L, *names, reporter, counts, kinds ? kinds->at(j) : 0u,
                                            state.sourceForms);
                    else AppendArgument(line, arg->word, L, reporter);
                }
                // Notes start empty for each line; without inference args is empty after the clear
                // above, so the loop below writes nothing.
                notes.clear();
                for (std::size_t j = 0; j < args.size(); ++j) {
                    // The operation's own kinds first; what a local or parameter carries
                    // only where the operation says nothing of an object there.
                    unsigned k = kinds ? kinds->at(static_cast<int>(j)) : 0u;
                    std::string why;
                    bool fromInference = false;
                    // The module is asked only where the operation's own kind is no object kind.
                    if (!kind::IsObject(k)) {
                        k = inferred->module->kindAt(inferred->block, *py, args, j, names,
                                                     inferred->why ? &why : nullptr);
                        fromInference = k != 0;
                    }
                    line += ", ";
                    // The offset before this argument, so the note quotes only what was written
                    // for it.
                    const std::size_t at = line.size();
                    const bool named =
                        AppendArgumentNamed(line, args[j], L, *names, reporter, counts, k, state.sourceForms);
                    // A note is added only for a plain number named through an inferred kind.
                    if (named && fromInference) {
                        if (counts) ++counts->namedInferred;
                        if (inferred->why) {
                            notes += notes.empty() ? "  # " : " | ";
                            notes.append(line, at, line.size() - at);
                            notes += ": ";
                            // Ids of scripts in it come from the module: quoted.
                            notes += foundation::QuoteForReport(why, foundation::kNoCut);
                        }
                    }
                }
                line += "),";
                line += notes;
                // The depth note shares the separator, so a line with inference notes gets " | "
                // before it.
                if (deep) {
                    line += notes.empty() ? "  # " : " | ";
                    line += "nested ";
                    line += std::to_string(level);
                    line += " levels deep";
                }
                line += "\r\n";
                r.output += line;
                line.clear();
            }
            // Counts every operation past its argument count, including one whose line was left
            // open.
            ++r.converted;
        }
        r.completed = true;
        // Only a completed conversion sets end.
        r.end = reader.end();
    } catch (const std::exception& ex) {
        foundation::logErr(reporter, kModule, kConvert, 7, ex.what());
        r.completed = false;
    }
    return r;
}

std::string InputAfterUnknownCode(std::string_view input, const ConversionResult& r,
                                  std::string_view lineBreak) {
    std::string out;
    // failedAt is clamped to the input's length, so an offset past the end gives an empty tail.
    const std::size_t at = r.failedAt <= input.size() ? r.failedAt : input.size();
    out.reserve(input.size() * 2 + 4);
    out += input;
    out += lineBreak;
    out += lineBreak;
    out += input.substr(at);
    return out;
}

}  // namespace pyrnik
