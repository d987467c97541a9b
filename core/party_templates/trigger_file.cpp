/*
 * Reads, edits and writes a triggers text file as words spread over lines, and builds the spawn
 * trigger that the party template editor adds. readTrigger is the single grammar: three real
 * intervals, then two blocks (conditions, then consequences), each a count of operations, each
 * operation a code word, an argument count and whole-number arguments. TriggersFile::parse finds
 * the optional header, the trigger count and the line span of each trigger. replace and append
 * edit lines and then parse again, so the spans follow the edit. updateTriggersFile and
 * AppendSpawnTrigger check the new text or values before reading the file, then write it back;
 * SpawnTriggerFileBytes appends the same way but returns the bytes without writing.
 */
#include "core/party_templates/trigger_file.h"

#include <optional>

#include "core/foundation/files.h"
#include "core/foundation/text.h"

namespace ostrel {

namespace {

// The tag 8 reference of template n (0800000000000000 hexadecimal + n), in decimal.
std::string templateRef(int n) {
    return std::to_string(576460752303423488ULL + static_cast<unsigned long long>(n));
}

// Empty text is not digits, so a lone "-" fails wholeWord.
bool digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A whole number as operation words are written: an optional minus, then digits.
bool wholeWord(std::string_view w) {
    return digits(!w.empty() && w[0] == '-' ? w.substr(1) : w);
}

// A real as the intervals are written: [-]digits[.digits], with an optional exponent.
bool realWord(std::string_view w) {
    // Examples: "0.900000", "-3", "1e5", ".5" and "5." pass; ".", "1e" and "1x" fail.
    std::size_t i = (!w.empty() && (w[0] == '-' || w[0] == '+')) ? 1 : 0;
    const std::size_t intStart = i;
    while (i < w.size() && w[i] >= '0' && w[i] <= '9')
        ++i;
    std::size_t figures = i - intStart;
    if (i < w.size() && w[i] == '.') {
        const std::size_t fracStart = ++i;
        while (i < w.size() && w[i] >= '0' && w[i] <= '9')
            ++i;
        figures += i - fracStart;
    }
    if (figures == 0) return false;
    if (i < w.size() && (w[i] == 'e' || w[i] == 'E')) {
        ++i;
        if (i < w.size() && (w[i] == '-' || w[i] == '+')) ++i;
        if (!digits(w.substr(i))) return false;
        return true;
    }
    return i == w.size();
}

// A count word: digits that fit 31 bits.
std::optional<std::size_t> countWord(std::string_view w) {
    // The ten-character limit keeps stoull within range before the 31-bit test; "2147483648" has
    // ten digits but is above 0x7FFFFFFF and gives nullopt.
    if (!digits(w) || w.size() > 10) return std::nullopt;
    const unsigned long long v = std::stoull(std::string(w));
    if (v > 0x7FFFFFFFULL) return std::nullopt;
    return static_cast<std::size_t>(v);
}

// Lines are counted from 0 inside and reported from 1.
std::string lineNo(std::size_t line) {
    return "line " + std::to_string(line + 1);
}

// Reads one full trigger; fills out when given. The first and the last word read.
struct ReadWords {
    LineWords::Word first;
    LineWords::Word last;
};
// With out null the trigger is only checked, as ReadTriggerSpan does. why begins with "the file
// ends" only when the words run out, and parse relies on that prefix to choose its error number.
std::optional<ReadWords> readTrigger(LineWords& words, TriggerWords* out, std::string& why) {
    ReadWords r;
    std::optional<LineWords::Word> w;
    auto word = [&](const char* what) -> bool {
        w = words.next();
        if (!w) {
            why = std::string("the file ends before ") + what;
            return false;
        }
        r.last = *w;
        return true;
    };
    // bad reads w, so it is called only after word has succeeded.
    auto bad = [&](const char* what) {
        why = lineNo(w->line) + ": " + what + " \"" + foundation::QuoteForReport(w->text) + "\" is not a number";
        return std::nullopt;
    };
    for (int i = 0; i < 3; ++i) {
        if (!word("the trigger's intervals")) return std::nullopt;
        if (i == 0) r.first = *w;
        if (!realWord(w->text)) return bad("an interval");
        if (out) out->intervals[static_cast<std::size_t>(i)] = std::string(w->text);
    }
    for (int block = 0; block < 2; ++block) {
        if (!word("an operation block")) return std::nullopt;
        const auto n = countWord(w->text);
        if (!n) return bad("an operation count");
        // Block 0 fills conditions and block 1 consequences; with out null, ops stays null and
        // nothing is stored.
        std::vector<TriggerOperation>* ops = out ? (block == 0 ? &out->conditions : &out->consequences) : nullptr;
        for (std::size_t op = 0; op < *n; ++op) {
            if (!word("an operation")) return std::nullopt;
            if (!wholeWord(w->text)) return bad("an operation code");
            if (ops) ops->push_back(TriggerOperation{std::string(w->text), {}});
            if (!word("an argument count")) return std::nullopt;
            const auto argc = countWord(w->text);
            if (!argc) return bad("an argument count");
            for (std::size_t a = 0; a < *argc; ++a) {
                if (!word("an argument")) return std::nullopt;
                if (!wholeWord(w->text)) return bad("an argument");
                if (ops) ops->back().args.emplace_back(w->text);
            }
        }
    }
    return r;
}

} // namespace

// Builds one spawn trigger line with the template's reference in two places. Only the three
// arguments and the template number vary; the other words are fixed text. Example: spawnTime 24
// gives the third interval "24.000000". The line ends with a blank.
std::string SpawnTriggerLine(int templateNumber, int spawnTime, int numParties, int spawnRadius) {
    const std::string ref = templateRef(templateNumber);
    return "0.900000 0.000000 " + std::to_string(spawnTime) + ".000000  2 2310 2 72057594037927938 " + ref +
           " 2147483678 2 72057594037927938 " + std::to_string(numParties) + "  2 1103 1 " +
           std::to_string(spawnRadius) + " 1100 2 648518346341351424 " + ref + " ";
}

std::optional<TriggerWords> ParseTrigger(std::string_view text) {
    // A line break is refused up front, so the text is one line that replace and append can insert
    // as a single line.
    if (text.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    const LineFile f = LineFile::FromBytes(text);
    LineWords words(f);
    TriggerWords out;
    std::string why;
    // Calling next after the trigger catches trailing words, so the text must be exactly one
    // trigger.
    if (!readTrigger(words, &out, why) || words.next()) return std::nullopt;
    return out;
}

std::optional<TriggerSpan> ReadTriggerSpan(LineWords& words, std::string& why) {
    const auto r = readTrigger(words, nullptr, why);
    if (!r) return std::nullopt;
    TriggerSpan s;
    s.firstLine = r->first.line;
    s.lastLine = r->last.line;
    // ownLines holds only when the first word starts its line and the last word ends its line, so
    // the span can be swapped as whole lines.
    s.ownLines = words.firstOnItsLine(r->first) && words.lastOnItsLine(r->last);
    return s;
}

std::optional<TriggersFile> TriggersFile::Read(const std::filesystem::path& path, foundation::Reporter& reporter,
                                               std::string_view module, std::string_view procedure) {
    std::optional<LineFile> lines = LineFile::Read(path, reporter, module, procedure);
    if (!lines) return std::nullopt;
    std::string why;
    int number = 0;
    std::optional<TriggersFile> f = FromLines(std::move(*lines), why, number);
    if (!f)
        foundation::logErr(reporter, module, procedure, number,
                           std::string(foundation::ErrorDescription(number)) + ": " + foundation::PathToUtf8(path) +
                               " not changed: it does not read as triggers: " + why);
    return f;
}

std::optional<TriggersFile> TriggersFile::FromLines(LineFile lines, std::string& why, int& errorNumber) {
    TriggersFile f;
    f.lines_ = std::move(lines);
    if (!f.parse(why, errorNumber)) return std::nullopt;
    return f;
}

bool TriggersFile::parse(std::string& why, int& errorNumber) {
    spans_.clear();
    LineWords words(lines_);
    // The default error number is for running out of input; type errors set their own.
    errorNumber = foundation::err::InputPastEnd;
    std::optional<LineWords::Word> w = words.peek();
    if (!w) {
        why = "the file is empty";
        return false;
    }
    // The header line, when the file has one (the game's files do).
    if (!wholeWord(w->text)) {
        // A first word that is not a whole number is taken as a header, and its whole line is
        // skipped; a file that starts with the count has no header.
        words.next();
        words.skipRestOfLine();
    }
    w = words.next();
    if (!w) {
        why = "the number of triggers is missing";
        return false;
    }
    const auto c = countWord(w->text);
    if (!c) {
        errorNumber = foundation::err::TypeMismatch;
        why = lineNo(w->line) + ": the number of triggers \"" + foundation::QuoteForReport(w->text) +
              "\" is not a whole number";
        return false;
    }
    // The count's line, column and width are kept so append can rewrite the number in place.
    countLine_ = w->line;
    countColumn_ = w->column;
    countSize_ = w->text.size();
    if (!words.lastOnItsLine(*w)) {
        errorNumber = foundation::err::TypeMismatch;
        why = lineNo(w->line) + ": the number of triggers shares its line with other words";
        return false;
    }
    for (std::size_t k = 1; k <= *c; ++k) {
        std::string inner;
        const std::optional<TriggerSpan> s = ReadTriggerSpan(words, inner);
        if (!s) {
            // Running out of words maps to InputPastEnd and any other failure to TypeMismatch, by
            // the prefix readTrigger puts on why.
            errorNumber = inner.rfind("the file ends", 0) == 0 ? foundation::err::InputPastEnd
                                                                : foundation::err::TypeMismatch;
            why = "trigger " + std::to_string(k) + " of " + std::to_string(*c) + ": " + inner;
            return false;
        }
        // Each trigger has its lines to itself, so a trigger can be replaced line by line.
        if (!s->ownLines) {
            errorNumber = foundation::err::TypeMismatch;
            why = lineNo(s->firstLine) + ": trigger " + std::to_string(k) + " shares its line with other words";
            return false;
        }
        spans_.push_back(*s);
    }
    return true;
}

// k is 1-based, and at throws for 0 or for a k above the count. A trigger spread over lines is
// joined with single blanks into one line.
std::string TriggersFile::trigger(std::size_t k) const {
    const TriggerSpan& s = spans_.at(k - 1);
    std::string text = lines_.line(s.firstLine);
    for (std::size_t i = s.firstLine + 1; i <= s.lastLine; ++i) {
        text += ' ';
        text += lines_.line(i);
    }
    return text;
}

void TriggersFile::replace(std::size_t k, const std::string& text) {
    const TriggerSpan s = spans_.at(k - 1);
    // The first line takes the whole new text. The old span's later lines are erased from the last
    // one down, so the line numbers still to be erased stay valid; parse then rebuilds every span.
    lines_.replace(s.firstLine, text);
    for (std::size_t i = s.lastLine; i > s.firstLine; --i)
        lines_.erase(i);
    std::string why;
    int number = 0;
    parse(why, number);
}

// Example: with 3 triggers the count word becomes 4 in place. If one empty line separates triggers
// 2 and 3, one empty line goes after trigger 3's last line, then the new trigger. With no triggers
// it goes right after the count line. Returns the new trigger's 1-based number.
std::size_t TriggersFile::append(const std::string& text) {
    const std::size_t c = spans_.size();
    std::string countLine = lines_.line(countLine_);
    countLine.replace(countColumn_, countSize_, std::to_string(c + 1));
    lines_.replace(countLine_, countLine);
    std::size_t at = c == 0 ? countLine_ + 1 : spans_.back().lastLine + 1;
    // The empty lines between the last two triggers, so a file that separates its triggers
    // goes on doing so.
    const std::size_t gap = c >= 2 ? spans_[c - 1].firstLine - spans_[c - 2].lastLine - 1 : 0;
    for (std::size_t i = 0; i < gap; ++i)
        lines_.insert(at++, "");
    lines_.insert(at, text);
    std::string why;
    int number = 0;
    parse(why, number);
    return c + 1;
}

int updateTriggersFile(const std::filesystem::path& triggersPath, const std::filesystem::path& moduleDir,
                       int k, std::string_view text, const foundation::Clock& clock,
                       foundation::Reporter& reporter, std::string_view module, std::string_view procedure) {
    // k below 0 is refused. A k of 0, or one above the count, appends; 1 to count replaces that
    // trigger. Returns the 1-based number written, or -1 on any refusal or failed write.
    if (k < 0 || (k == 0 && text.empty())) return -1;
    if (!ParseTrigger(text)) {
        foundation::logErr(reporter, module, procedure, foundation::err::TypeMismatch,
                           std::string(foundation::ErrorDescription(foundation::err::TypeMismatch)) + ": " +
                               foundation::PathToUtf8(triggersPath) +
                               " not changed: the new trigger is not one well-formed trigger line (" +
                               foundation::QuoteForReport(text) + ")");
        return -1;
    }
    std::optional<TriggersFile> f = TriggersFile::Read(triggersPath, reporter, module, procedure);
    if (!f) return -1;
    std::size_t r = static_cast<std::size_t>(k);
    if (k >= 1 && r <= f->count()) f->replace(r, std::string(text));
    else r = f->append(std::string(text));
    if (!f->write(triggersPath, moduleDir, clock, reporter, module, procedure)) return -1;
    return static_cast<int>(r);
}

namespace {

constexpr std::string_view kSpawnModule = "PTForm";
constexpr std::string_view kSpawnProcedure = "cmdAddTrigger_Click";

// The spawn trigger's values checked: "" or why they are refused (reported).
bool spawnValuesFit(const std::filesystem::path& triggersPath, int templateNumber, int templateCount, int spawnTime,
                    int numParties, int spawnRadius, foundation::Reporter& reporter) {
    auto refuse = [&](const std::string& why) {
        foundation::logErr(reporter, kSpawnModule, kSpawnProcedure, foundation::err::Overflow,
                           std::string(foundation::ErrorDescription(foundation::err::Overflow)) + ": " +
                               foundation::PathToUtf8(triggersPath) + " not changed: " + why);
        return false;
    };
    // The template number must be an index into the table, and each spawn value must lie within
    // kSpawnBoxMin to kSpawnBoxMax; the first failure is reported and returns false.
    if (templateNumber < 0 || templateNumber >= templateCount)
        return refuse("template " + std::to_string(templateNumber) + " is not in the table of " +
                      std::to_string(templateCount) + " templates");
    for (const auto& [name, v] : {std::pair<const char*, int>{"NPT_spawn_time", spawnTime},
                                  {"NPT_num_parties_of_template", numParties},
                                  {"NPT_spawn_radius", spawnRadius}})
        if (v < kSpawnBoxMin || v > kSpawnBoxMax)
            return refuse(std::string(name) + " " + std::to_string(v) + " is outside " +
                          std::to_string(kSpawnBoxMin) + " to " + std::to_string(kSpawnBoxMax));
    return true;
}

} // namespace

int AppendSpawnTrigger(const std::filesystem::path& triggersPath, const std::filesystem::path& moduleDir,
                       int templateNumber, int templateCount, int spawnTime, int numParties, int spawnRadius,
                       const foundation::Clock& clock, foundation::Reporter& reporter) {
    if (!spawnValuesFit(triggersPath, templateNumber, templateCount, spawnTime, numParties, spawnRadius, reporter))
        return -1;
    // k = 0 makes updateTriggersFile append rather than replace.
    return updateTriggersFile(triggersPath, moduleDir, 0,
                              SpawnTriggerLine(templateNumber, spawnTime, numParties, spawnRadius), clock, reporter,
                              kSpawnModule, kSpawnProcedure);
}

// The same checks and append as AppendSpawnTrigger, but the file on disk is left untouched and the
// edited text is returned.
std::optional<std::string> SpawnTriggerFileBytes(const std::filesystem::path& triggersPath, int templateNumber,
                                                 int templateCount, int spawnTime, int numParties, int spawnRadius,
                                                 foundation::Reporter& reporter) {
    if (!spawnValuesFit(triggersPath, templateNumber, templateCount, spawnTime, numParties, spawnRadius, reporter))
        return std::nullopt;
    std::optional<TriggersFile> f = TriggersFile::Read(triggersPath, reporter, kSpawnModule, kSpawnProcedure);
    if (!f) return std::nullopt;
    f->append(SpawnTriggerLine(templateNumber, spawnTime, numParties, spawnRadius));
    return f->lines().bytes();
}

} // namespace ostrel
