/*
 * Reads the compiled text files of a module that hold operation blocks, walking each by its own
 * record layout, and writes each block as readable operation lines (through ConvertBlock) inside a
 * layout close to the module source. A Decoder owns the word stream and the DecodedFile it fills.
 * One function per file (Scripts, Menus, Dialogs, ...) reads the record count, then each record's
 * words, and calls block() for every operation block. Walk chooses that function by file name and
 * turns a StopFile into a problem line and a "stopped here" comment, keeping the text so far. The
 * same walk also hands raw blocks to a visitor (ForEachBlock) or feeds them to ModuleKinds
 * (AnalyseModuleFile), so all three modes see the blocks in the same order.
 */
#include "core/compiled_code/module_decode.h"

#include <exception>
#include <functional>
#include <optional>

#include "core/compiled_code/conversion.h"
#include "core/compiled_code/txt_words.h"
#include "core/foundation/token_stream.h"

namespace pyrnik {

namespace {

// Each nesting level adds this many blanks. Records sit at kStep, menu options and mission entry
// points at 2 * kStep, and a block's lines one kStep deeper than the line that opens the block.
constexpr std::size_t kStep = 4;  // blanks per level of the module source layout

// Passes reports on and counts them, so a block whose conversion reported is known.
class CountingReporter final : public foundation::Reporter {
public:
    // block() compares count after conversion, so a block whose conversion completed but reported
    // anything is still marked failed.
    explicit CountingReporter(foundation::Reporter& to) : to_(to) {}
    void report(const foundation::ErrorReport& r) override {
        ++count;
        to_.report(r);
    }
    int count = 0;

private:
    foundation::Reporter& to_;
};

// Thrown by every read that finds the file short or malformed, and caught only in Walk, which ends
// the file there. what is the text of the problem, without the record prefix.
struct StopFile {
    std::string what;
};

// Text parts are appended one by one: no temporaries per record, and a Q part is quoted.
struct Q {
    std::string_view w;
};
// A field written bare (flags, numbers): quoted instead when a byte of it would not read back
// as one bare word (a blank, a bracket, a comma, a quote, "#") or is a control character (C0,
// C1, bidirectional), which never reaches a written file raw.
struct W {
    std::string_view w;
};
// Empty is never bare, so an empty field is written quoted instead of vanishing from the line.
// Bytes up to 0x20 cover the blank and the C0 controls, and 0x7F is DEL. Bytes from 0x80 pass here
// and are left to the HasControlBytes check in PutOne. Example: "0x10" stays bare, "a b" and "x#"
// are quoted.
bool IsBareWord(std::string_view w) {
    if (w.empty()) return false;
    for (const char ch : w) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F || ch == '(' || ch == ')' || ch == '[' || ch == ']' || ch == ',' || ch == '"' ||
            ch == '#')
            return false;
    }
    return true;
}
// A plain view is appended as it stands, so only layout text the decoder itself writes should take
// this overload. Module words go through Q or W.
inline void PutOne(std::string& o, std::string_view s) { o += s; }
inline void PutOne(std::string& o, Q q) { AppendQuotedName(o, q.w); }
inline void PutOne(std::string& o, W w) {
    if (IsBareWord(w.w) && !HasControlBytes(w.w)) o += w.w;
    else AppendQuotedName(o, w.w);
}
// A comment line of the readable file: module bytes in it are quoted, a line break too.
std::string Comment(std::string_view text) { return foundation::QuoteForReport(text, foundation::kNoCut); }
// The fold appends the parts left to right, choosing the PutOne overload by each part's type.
template <class... T>
void Put(std::string& o, const T&... parts) {
    (PutOne(o, parts), ...);
}

// A word of the module in a problem line: long words are cut and their length given, so a
// hostile file cannot make every line as long as itself.
std::string Shown(std::string_view w) {
    // Example: a 200-byte word shows as its first 80 bytes followed by "... (200 bytes)".
    constexpr std::size_t kMax = 80;
    if (w.size() <= kMax) return std::string(w);
    return std::string(w.substr(0, kMax)) + "... (" + std::to_string(w.size()) + " bytes)";
}

// Strips the prefix only when the word starts with it. "menu_start" gives "start", while "start"
// comes back unchanged.
std::string_view WithoutPrefix(std::string_view w, std::string_view prefix) {
    return w.substr(0, prefix.size()) == prefix ? w.substr(prefix.size()) : w;
}

class Decoder {
public:
    // state is held by reference and nameUnknownCodes adds to its catalogue, so DecodeModuleFile
    // hands in a copy of its own.
    Decoder(ConverterState& state, std::string_view bytes, const ModuleNames* names, int L,
            foundation::Reporter& reporter, DecodedFile& out)
        : state_(state), words_(bytes), names_(names), L_(L), reporter_(reporter), out_(out) {}

    // Reads the blocks into kinds instead of converting them.
    void analyseInto(ModuleKinds* kinds) { analyse_ = kinds; }
    // Hands every block to visit instead of converting it.
    void visitWith(const std::function<void(std::string_view)>* visit) { visit_ = visit; }
    // Names through what locals and script parameters carry, as learnt for file.
    void inferWith(const ModuleKinds* kinds, std::string_view file, bool why) {
        // kinds_ turns on name inference in block(). DecodeModuleFile sets it only when names are
        // given as well.
        kinds_ = kinds;
        file_ = file;
        why_ = why;
    }
    // The script whose body the next blocks are (-1: not a script).
    void script(std::int64_t number) { script_ = number; }

    // Every layout function appends to this string directly, so the output is the text of the
    // records in file order.
    std::string& text() { return out_.text; }

    // The record count, after the header line when the file has one.
    std::int64_t count() {
        // A first word that is not a number means the whole first line is a header, and it is
        // skipped. Example: "scriptsfile version 1" then "3" gives 3. A missing or negative count
        // stops the file.
        if (!TxtWords::Number(words_.peek())) words_.restOfLine();
        const std::optional<std::int64_t> n = words_.nextNumber();
        if (!n || *n < 0) throw StopFile{"no record count where one belongs"};
        // Stored before any record is read, so a file that stops early still reports how many
        // records it claimed.
        out_.declared = *n;
        return *n;
    }

    // An empty view means the input has ended. Every field is read through here, so a short file
    // stops with the name of the field it was missing.
    std::string_view word(const char* what) {
        const std::string_view w = words_.next();
        if (w.empty()) throw StopFile{std::string("the file ends before ") + what};
        return w;
    }
    std::int64_t number(const char* what) {
        const std::string_view w = word(what);
        const std::optional<std::int64_t> n = TxtWords::Number(w);
        if (!n) throw StopFile{std::string(what) + " \"" + Shown(w) + "\" is not a number"};
        return *n;
    }
    // A count of things that follow, each taking at least one word.
    std::int64_t listCount(const char* what) {
        const std::int64_t n = number(what);
        if (n < 0) throw StopFile{std::string(what) + " is negative"};
        return n;
    }
    // A real number as the module source writes it ("0.100000" -> 0.1).
    std::string real(const char* what) { return foundation::NumberTextToken(word(what)); }

    // One operation block: "[]" or "[", its lines one level deeper than indent, "]".
    void block(std::size_t indent) {
        // The view covers the block's own words, which ConvertBlock, the visitor and the analysis
        // all read.
        const std::optional<std::string_view> view = words_.block();
        if (!view) throw StopFile{"an operation block does not read"};
        // The ordinal is taken before the visit and analysis modes return, so it is the block's
        // position in walk order in every mode. kinds_->blockOf uses it to find the analysis of
        // this same block.
        const std::int64_t ordinal = out_.blocks++;
        if (visit_) {
            (*visit_)(*view);
            return;
        }
        if (analyse_) {
            analyse_->addBlock(*view, script_);
            // In analysis mode the text is thrown away, but "[]" keeps the record text balanced.
            out_.text += "[]";
            return;
        }
        // A code the catalogue does not name is written as its number, so the rest of the
        // block still reads; each such code is reported once per file. One pass over the
        // block finds them all before it is converted (the catalogue here is the decoder's
        // own copy), so many unknown codes cost no more than known ones.
        nameUnknownCodes(*view);
        CountingReporter counting(reporter_);
        NameCounts counts;
        BlockKinds inferred;
        // inferred is built only with kinds_, and its address is passed only then. Without kinds_
        // the conversion gets nullptr and keeps plain numbers.
        if (kinds_) inferred = BlockKinds{kinds_, kinds_->blockOf(file_, ordinal), why_};
        ConversionResult r = ConvertBlock(state_, *view, L_, names_, counting, &counts, kinds_ ? &inferred : nullptr);
        out_.counts.add(counts);
        if (r.deepLines > 0) {
            out_.problems.push_back(where_ + ": operations nested " + std::to_string(r.deepest) +
                                    " levels deep; lines below level " + std::to_string(kMaxIndentLevels) +
                                    " keep its indentation and say how deep they are");
        }
        std::string& o = out_.text;
        // Any one of these four marks the block failed. A failed block is always written bracketed
        // with a closing comment, even when its output is empty.
        const bool failed = r.unknownCode || !r.completed || counting.count > 0 || !r.malformed.empty();
        // Only a clean, empty conversion is written inline as "[]".
        if (r.output.empty() && !failed) {
            o += "[]";
            return;
        }
        o += "[\n";
        std::size_t from = 0;
        // The conversion separates lines with CRLF. Each line is reindented and ended with LF. The
        // last piece has no CRLF, so end becomes size and from = size + 2 ends the loop. Example:
        // "a\r\nb" gives two lines, and a trailing "\r\n" adds no empty line.
        while (from < r.output.size()) {
            std::size_t end = r.output.find("\r\n", from);
            if (end == std::string::npos) end = r.output.size();
            o.append(indent + kStep, ' ');
            o.append(r.output, from, end - from);
            o += '\n';
            from = end + 2;
        }
        if (failed) {
            ++out_.failedBlocks;
            // The operation that stopped is counted from 1: with r.converted at 2 the message
            // names operation 3.
            const std::string why = r.unknownCode       ? r.status + " (operation " + std::to_string(r.converted + 1) + ")"
                                    : !r.malformed.empty() ? "malformed block: " + r.malformed
                                                           : std::string("conversion stopped, see the report");
            o.append(indent + kStep, ' ');
            // Comment quotes the status, so module bytes inside it cannot break the comment line
            // or the lines below it.
            Put(o, "# ", Comment(why), "\n");
            out_.problems.push_back(where_ + ": " + why);
        }
        o.append(indent, ' ');
        o += ']';
    }

    // Walks the block by its layout: a count, then for each operation its code, an argument count
    // and that many arguments. A missing code or count ends the walk without a report and leaves
    // the error to the conversion. Each unknown code is added to state_'s catalogue under its
    // shown text, so later blocks of the file find it and it is reported only once.
    void nameUnknownCodes(std::string_view block) {
        TxtWords w(block);
        const std::optional<std::int64_t> n = w.nextNumber();
        for (std::int64_t i = 0; n && i < *n; ++i) {
            const std::string_view code = w.next();
            const std::optional<std::int64_t> argc = w.nextNumber();
            if (code.empty() || !argc) return;
            for (std::int64_t j = 0; j < *argc; ++j) w.next();
            const OperationCode oc = SplitOperationCode(code);
            // Codes added by earlier blocks are found here too, which is what stops a repeated
            // report.
            if (state_.catalogue.lookupName(oc.lookup)) continue;
            out_.problems.push_back(where_ + ": operation code " + Shown(oc.lookup) +
                                    " has no name in the catalogue; written as its number");
            out_.unknownCodes.push_back(oc.lookup);
            // A code that would not read back as one word is shown quoted.
            std::string shown;
            Put(shown, W{oc.lookup});
            state_.catalogue.add(shown, oc.lookup);
        }
    }

    // A trigger of presentations, scene props, items and simple triggers: interval, block.
    void simpleTrigger(std::size_t indent) {
        std::string& o = out_.text;
        o.append(indent, ' ');
        o += '(';
        o += real("a trigger interval");
        o += ", ";
        block(indent);
        o += "),\n";
    }
    // A trigger with check, delay and rearm intervals and its two blocks.
    void fullTrigger(std::size_t indent) {
        std::string& o = out_.text;
        o.append(indent, ' ');
        o += '(';
        o += real("a check interval");
        o += ", ";
        o += real("a delay interval");
        o += ", ";
        o += real("a rearm interval");
        o += ", ";
        block(indent);
        o += ", ";
        block(indent);
        o += "),\n";
    }
    // An empty list is written inline as "[]". Otherwise each trigger sits one level deeper and
    // the closing bracket at indent. The caller writes what follows the bracket.
    void triggerList(std::size_t indent, bool full) {
        const std::int64_t n = listCount("a trigger count");
        std::string& o = out_.text;
        if (n == 0) {
            o += "[]";
            return;
        }
        o += "[\n";
        for (std::int64_t i = 0; i < n; ++i) {
            if (full) fullTrigger(indent + kStep);
            else simpleTrigger(indent + kStep);
        }
        o.append(indent, ' ');
        o += ']';
    }

    // Sets the prefix of every problem raised while this record is read, e.g. "record 3
    // (script_x)".
    void record(std::int64_t i, std::string_view id) {
        where_ = "record " + std::to_string(i) + (id.empty() ? std::string() : " (" + Shown(id) + ")");
    }
    // Counts only records read to their end. Walk sets complete separately, once the whole layout
    // returns.
    void done() { ++out_.records; }
    bool atEnd() { return words_.atEnd(); }
    std::string_view restOfLine() { return words_.restOfLine(); }
    const ModuleNames* names() const { return names_; }
    const std::string& where() const { return where_; }

private:
    ConverterState& state_;
    TxtWords words_;
    const ModuleNames* names_;
    int L_;
    foundation::Reporter& reporter_;
    DecodedFile& out_;
    std::string where_;
    ModuleKinds* analyse_ = nullptr;
    const std::function<void(std::string_view)>* visit_ = nullptr;
    const ModuleKinds* kinds_ = nullptr;
    std::string_view file_;
    bool why_ = false;
    std::int64_t script_ = -1;
};

// The number word after the name is read and dropped. The analysis gets the record index i as the
// script number, and script(-1) afterwards keeps later blocks from taking that number.
void Scripts(Decoder& d) {
    std::string& o = d.text();
    o += "scripts = [\n";
    const std::int64_t n = d.count();
    for (std::int64_t i = 0; i < n; ++i) {
        const std::string_view name = d.word("a script name");
        d.record(i, name);
        d.word("the script's number");
        Put(o, "    (", Q{name}, ", ");
        d.script(i);
        d.block(kStep);
        d.script(-1);
        o += "),\n";
        d.done();
    }
    o += "]\n";
}

// Trigger records carry no id, so their problems name the index alone.
void Triggers(Decoder& d) {
    std::string& o = d.text();
    o += "triggers = [\n";
    const std::int64_t n = d.count();
    for (std::int64_t i = 0; i < n; ++i) {
        d.record(i, {});
        d.fullTrigger(kStep);
        d.done();
    }
    o += "]\n";
}

void SimpleTriggers(Decoder& d) {
    std::string& o = d.text();
    o += "simple_triggers = [\n";
    const std::int64_t n = d.count();
    for (std::int64_t i = 0; i < n; ++i) {
        d.record(i, {});
        d.simpleTrigger(kStep);
        d.done();
    }
    o += "]\n";
}

// A menu record: id, flags, text, mesh, block, then an option count and, for each option, an id, a
// condition block, a text, a consequence block and a door text.
void Menus(Decoder& d) {
    std::string& o = d.text();
    o += "game_menus = [\n";
    const std::int64_t n = d.count();
    for (std::int64_t i = 0; i < n; ++i) {
        const std::string_view id = d.word("a menu id");
        d.record(i, id);
        const std::string_view flags = d.word("the menu flags");
        const std::string_view text = d.word("the menu text");
        const std::string_view mesh = d.word("the menu mesh");
        Put(o, "    (", Q{WithoutPrefix(id, "menu_")}, ", ", W{flags}, ", ", Q{text}, ", ", Q{mesh}, ", ");
        d.block(kStep);
        o += ", ";
        const std::int64_t options = d.listCount("the option count");
        if (options == 0) {
            o += "[]";
        } else {
            o += "[\n";
            for (std::int64_t k = 0; k < options; ++k) {
                const std::string_view option = d.word("an option id");
                // Options sit two levels deep, and their blocks indent from there.
                constexpr std::size_t in = 2 * kStep;
                o.append(in, ' ');
                Put(o, "(", Q{WithoutPrefix(option, "mno_")}, ", ");
                d.block(in);
                const std::string_view optionText = d.word("the option text");
                Put(o, ", ", Q{optionText}, ", ");
                d.block(in);
                const std::string_view door = d.word("the option's door text");
                // "." stands for no door text.
                if (door != ".") Put(o, ", ", Q{door});
                o += "),\n";
            }
            o.append(kStep, ' ');
            o += ']';
        }
        o += "),\n";
        d.done();
    }
    o += "]\n";
}

// The template's name word is read and dropped. Each entry point group is five words, then an item
// override list, and the trailing trigger list uses the full form with check, delay and rearm
// intervals.
void MissionTemplates(Decoder& d) {
    std::string& o = d.text();
    o += "mission_templates = [\n";
    const std::int64_t n = d.count();
    for (std::int64_t i = 0; i < n; ++i) {
        const std::string_view id = d.word("a mission template id");
        d.record(i, id);
        d.word("the mission template's name");
        const std::string_view flags = d.word("the mission template flags");
        const std::string_view type = d.word("the mission template type");
        const std::string_view description = d.word("the mission template description");
        Put(o, "    (", Q{WithoutPrefix(id, "mst_")}, ", ", W{flags}, ", ", W{type}, ", ", Q{description}, ", ");
        const std::int64_t groups = d.listCount("the entry point count");
        if (groups == 0) {
            o += "[]";
        } else {
            o += "[\n";
            for (std::int64_t g = 0; g < groups; ++g) {
                o.append(2 * kStep, ' ');
                o += '(';
                // Each of the five words is written bare when it reads back as one word, and
                // quoted otherwise.
                for (const char* what : {"an entry point", "the spawn flags", "the alter flags", "the ai flags",
                                         "the troop count"}) {
                    Put(o, W{d.word(what)}, ", ");
                }
                o += '[';
                const std::int64_t items = d.listCount("the item override count");
                for (std::int64_t k = 0; k < items; ++k) {
                    // Commas go only between overrides, so an empty list is written as "[]".
                    if (k > 0) o += ", ";
                    Put(o, W{d.word("an item override")});
                }
                o += "]),\n";
            }
            o.append(kStep, ' ');
            o += ']';
        }
        o += ", ";
        d.triggerList(kStep, true);
        o += "),\n";
        d.done();
    }
    o += "]\n";
}

void Presentations(Decoder& d) {
    std::string& o = d.text();
    o += "presentations = [\n";
    const std::int64_t n = d.count();
    for (std::int64_t i = 0; i < n; ++i) {
        const std::string_view id = d.word("a presentation id");
        d.record(i, id);
        const std::string_view flags = d.word("the presentation flags");
        const std::string_view mesh = d.word("the presentation mesh");
        Put(o, "    (", Q{WithoutPrefix(id, "prsnt_")}, ", ", W{flags}, ", ", W{mesh}, ", ");
        d.triggerList(kStep, false);
        o += "),\n";
        d.done();
    }
    o += "]\n";
}

void SceneProps(Decoder& d) {
    std::string& o = d.text();
    o += "scene_props = [\n";
    const std::int64_t n = d.count();
    for (std::int64_t i = 0; i < n; ++i) {
        const std::string_view id = d.word("a scene prop id");
        d.record(i, id);
        const std::string_view flags = d.word("the scene prop flags");
        const std::string_view hitPoints = d.word("the scene prop's hit points");
        const std::string_view mesh = d.word("the scene prop mesh");
        const std::string_view physics = d.word("the scene prop's physics object");
        Put(o, "    (", Q{WithoutPrefix(id, "spr_")}, ", ", W{flags}, ", ", W{hitPoints}, ", ", Q{mesh}, ", ", Q{physics},
            ", ");
        d.triggerList(kStep, false);
        o += "),\n";
        d.done();
    }
    o += "]\n";
}

// The speaker word of a dialog line: the troop (or "anyone") in the low 12 bits, the
// speaker flags above them.
std::string Partner(std::string_view word, const ModuleNames* names) {
    const std::optional<std::int64_t> v = TxtWords::Number(word);
    if (!v || *v < 0) {
        std::string s;
        Put(s, W{word});
        return s;
    }
    const auto p = static_cast<std::uint64_t>(*v);
    std::string s;
    auto flag = [&](std::uint64_t bit, std::string_view name) {
        if (p & bit) {
            s += name;
            s += '|';
        }
    };
    flag(0x10000, "plyr");
    flag(0x20000, "party_tpl");
    flag(0x40000, "auto_proceed");
    flag(0x80000, "multi_line");
    const std::uint64_t rest = p & ~std::uint64_t{0xFFFFF};
    if (rest != 0) s += std::to_string(rest) + "|";
    const std::uint64_t who = p & 0xFFF;
    const std::uint64_t repeat = p & 0xF000;
    static constexpr std::string_view kRepeat[] = {"", "repeat_for_factions", "repeat_for_parties",
                                                   "repeat_for_troops", "repeat_for_100", "repeat_for_1000"};
    if (repeat != 0) {
        const std::uint64_t r = repeat >> 12;
        // Repeat values 1 to 5 have names. A larger one is written as its masked value, e.g. a
        // nibble of 6 writes "24576".
        s += r < std::size(kRepeat) ? std::string(kRepeat[r]) : std::to_string(repeat);
        s += '|';
    }
    // The name is looked up under tag 0x08 when the party_tpl bit is set and under 0x05 otherwise.
    const unsigned tag = (p & 0x20000) ? 0x08u : 0x05u;
    const std::optional<std::string_view> name = names ? names->name(tag, who) : std::nullopt;
    // 0xFFF is tested before the name lookup, so it always writes "anyone".
    if (who == 0xFFF) s += "anyone";
    else if (name) Put(s, Q{*name});
    else s += std::to_string(who);
    return s;
}

// A dialog record: id, partner, state, condition block, text, next state, consequence block and
// voice-over. When the id has the form "dlga_a:b", both state names are taken from it and quoted.
// Otherwise the two state words are written as they stand.
void Dialogs(Decoder& d) {
    std::string& o = d.text();
    o += "dialogs = [\n";
    const std::int64_t n = d.count();
    for (std::int64_t i = 0; i < n; ++i) {
        const std::string_view id = d.word("a dialog id");
        d.record(i, id);
        const std::string_view partner = d.word("the dialog partner");
        const std::string_view state = d.word("the dialog state");
        // The id "dlga_<state>:<next state>" keeps the names of both states.
        const std::string_view states = WithoutPrefix(id, "dlga_");
        const std::size_t colon = states.find(':');
        // The prefix is tested as well, because without "dlga_" states is the whole id and a colon
        // anywhere in it would be taken as the separator.
        const bool named = id.substr(0, 5) == "dlga_" && colon != std::string_view::npos;
        Put(o, "    [", Partner(partner, d.names()), ", ");
        if (named) Put(o, Q{states.substr(0, colon)}, ", ");
        else Put(o, W{state}, ", ");
        d.block(kStep);
        const std::string_view text = d.word("the dialog text");
        const std::string_view next = d.word("the next dialog state");
        Put(o, ", ", Q{text}, ", ");
        if (named) Put(o, Q{states.substr(colon + 1)}, ", ");
        else Put(o, W{next}, ", ");
        d.block(kStep);
        const std::string_view voice = d.word("the voice-over");
        // The voice-over is written only when it differs from "NO_VOICEOVER", so the usual case
        // adds nothing to the line.
        if (voice != "NO_VOICEOVER") Put(o, ", ", Q{voice});
        o += "],\n";
        d.done();
    }
    o += "]\n";
}

// Every field of every item is read to keep the stream in step. Only items that have triggers are
// written, each as [id, [triggers]]. withFactions comes from the file header.
void Items(Decoder& d, bool withFactions) {
    std::string& o = d.text();
    o += "# items with triggers\n";
    o += "items = [\n";
    const std::int64_t n = d.count();
    for (std::int64_t i = 0; i < n; ++i) {
        const std::string_view id = d.word("an item id");
        d.record(i, id);
        d.word("the item name");
        d.word("the item's plural name");
        const std::int64_t meshes = d.listCount("the mesh count");
        for (std::int64_t m = 0; m < meshes; ++m) {
            d.word("a mesh name");
            d.word("a mesh's modifier bits");
        }
        // flags, capabilities, price, modifiers, weight, abundance, three armours,
        // difficulty, hit points, speed, missile speed, length, ammo, two damages
        for (int k = 0; k < 17; ++k) d.word("the item's values");
        if (withFactions) {
            const std::int64_t factions = d.listCount("the faction count");
            for (std::int64_t f = 0; f < factions; ++f) d.word("a faction");
        }
        const std::int64_t triggers = d.listCount("the trigger count");
        if (triggers > 0) {
            Put(o, "    [", Q{WithoutPrefix(id, "itm_")}, ", [\n");
            // Triggers sit two levels deep inside the item's list, which closes with "]],".
            for (std::int64_t t = 0; t < triggers; ++t) d.simpleTrigger(2 * kStep);
            o += "    ]],\n";
        }
        d.done();
    }
    o += "]\n";
}

// The seven icon words are read only to reach the trigger count. Like items, only icons with
// triggers are written.
void MapIcons(Decoder& d) {
    std::string& o = d.text();
    o += "# map icons with triggers\n";
    o += "map_icons = [\n";
    const std::int64_t n = d.count();
    for (std::int64_t i = 0; i < n; ++i) {
        const std::string_view id = d.word("a map icon id");
        d.record(i, id);
        for (const char* what : {"the icon flags", "the icon mesh", "the icon scale", "the icon sound",
                                 "an icon offset", "an icon offset", "an icon offset"}) {
            d.word(what);
        }
        const std::int64_t triggers = d.listCount("the trigger count");
        if (triggers > 0) {
            Put(o, "    (", Q{id}, ", [\n");
            for (std::int64_t t = 0; t < triggers; ++t) d.simpleTrigger(2 * kStep);
            o += "    ]),\n";
        }
        d.done();
    }
    o += "]\n";
}

// A tableau record: id, flags, material, six words for width, height and four bounds, then a
// single block.
void TableauMaterials(Decoder& d) {
    std::string& o = d.text();
    o += "tableaus = [\n";
    const std::int64_t n = d.count();
    for (std::int64_t i = 0; i < n; ++i) {
        const std::string_view id = d.word("a tableau id");
        d.record(i, id);
        const std::string_view flags = d.word("the tableau flags");
        const std::string_view material = d.word("the tableau material");
        Put(o, "    (", Q{WithoutPrefix(id, "tab_")}, ", ", W{flags}, ", ", Q{material});
        for (const char* what : {"the tableau width", "the tableau height", "a tableau bound", "a tableau bound",
                                 "a tableau bound", "a tableau bound"}) {
            Put(o, ", ", W{d.word(what)});
        }
        o += ", ";
        d.block(kStep);
        o += "),\n";
        d.done();
    }
    o += "]\n";
}

}  // namespace

// Built once on first use. Each entry names a compiled file and its readable file, and Walk has a
// branch for each of the eleven compiled names.
const std::vector<DecodableFile>& DecodableFiles() {
    static const std::vector<DecodableFile> files = {
        {"scripts.txt", "scripts.py"},
        {"triggers.txt", "triggers.py"},
        {"simple_triggers.txt", "simple_triggers.py"},
        {"menus.txt", "menus.py"},
        {"mission_templates.txt", "mission_templates.py"},
        {"presentations.txt", "presentations.py"},
        {"scene_props.txt", "scene_props.py"},
        {"conversation.txt", "conversation.py"},
        {"item_kinds1.txt", "item_kinds1.py"},
        {"map_icons.txt", "map_icons.py"},
        {"tableau_materials.txt", "tableau_materials.py"},
    };
    return files;
}

// An exact, case-sensitive match against the list, one entry at a time.
const DecodableFile* FindDecodableFile(std::string_view file) {
    for (const DecodableFile& f : DecodableFiles())
        if (f.file == file) return &f;
    return nullptr;
}

namespace {

// Walks one file by its layout; the decoder converts or analyses its blocks.
void Walk(Decoder& d, DecodedFile& out, std::string_view file, std::string_view bytes) {
    try {
        if (file == "scripts.txt") Scripts(d);
        else if (file == "triggers.txt") Triggers(d);
        else if (file == "simple_triggers.txt") SimpleTriggers(d);
        else if (file == "menus.txt") Menus(d);
        else if (file == "mission_templates.txt") MissionTemplates(d);
        else if (file == "presentations.txt") Presentations(d);
        else if (file == "scene_props.txt") SceneProps(d);
        else if (file == "conversation.txt") Dialogs(d);
        else if (file == "item_kinds1.txt") Items(d, bytes.substr(0, 19) == "itemsfile version 3");
        else if (file == "map_icons.txt") MapIcons(d);
        else if (file == "tableau_materials.txt") TableauMaterials(d);
        else {
            out.problems.push_back(Shown(file) + ": not a file with operation blocks");
            return;
        }
        out.complete = true;
    } catch (const StopFile& stop) {
        // The record prefix appears only once a record has begun, so a bad count gives the bare
        // message.
        out.problems.push_back((d.where().empty() ? std::string() : d.where() + ": ") + stop.what);
        out.text += "# stopped here: " + Comment((d.where().empty() ? std::string() : d.where() + ": ") + stop.what) + "\n";
    } catch (const std::exception& ex) {
        out.problems.push_back(ex.what());
    }
}

}  // namespace

// Runs with an empty state, no names and a silent reporter. The text and problems are dropped, so
// a file that does not read simply ends the visits at the record that stopped it.
void ForEachBlock(std::string_view file, std::string_view bytes, const std::function<void(std::string_view)>& visit) {
    DecodedFile out;
    ConverterState none;
    foundation::NullReporter quiet;
    Decoder d(none, bytes, nullptr, 4, quiet, out);
    d.visitWith(&visit);
    Walk(d, out, file, bytes);
}

// Exposes Partner, so other code writes a partner word exactly as the decoder does.
std::string DialogPartnerText(std::string_view word, const ModuleNames* names) { return Partner(word, names); }

void AnalyseModuleFile(ModuleKinds& kinds, std::string_view file, std::string_view bytes) {
    // beginFile is called before any block is added, so the blocks the walk adds are filed under
    // this file.
    kinds.beginFile(file);
    DecodedFile out;
    ConverterState none;
    foundation::NullReporter quiet;
    Decoder d(none, bytes, nullptr, 4, quiet, out);
    d.analyseInto(&kinds);
    Walk(d, out, file, bytes);
}

DecodedFile DecodeModuleFile(ConverterState& state, std::string_view file, std::string_view bytes,
                             const ModuleNames* names, int L, foundation::Reporter& reporter,
                             const ModuleKinds* kinds, bool why) {
    DecodedFile out;
    // Reserves twice the input size up front to cut reallocation while the text grows.
    out.text.reserve(bytes.size() * 2);
    // pyrnik-cli build reads every word of such a source alone (kExactFormsLine).
    if (state.sourceForms && names) Put(out.text, kExactFormsLine, "\n");
    // Codes without a name are added to a copy, never to the caller's catalogue.
    ConverterState own = state;
    Decoder d(own, bytes, names, L, reporter, out);
    // Inference runs only when names are given too, because inferred names are written through
    // them.
    if (kinds && names) d.inferWith(kinds, file, why);
    Walk(d, out, file, bytes);
    return out;
}

}  // namespace pyrnik
