#pragma once
// Helpers shared by the readers and writers of the module's TXT tables: opening a TXT file,
// bounding counts by the bytes left, the token check of the writers, number output, and the
// guard that keeps exceptions inside a public procedure.

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/foundation/report.h"
#include "core/foundation/text.h"
#include "core/foundation/token_stream.h"
#include "core/module/table_source.h"
#include "core/module/workspace.h"

namespace ostrel {

// Title of the loaders' message boxes.
inline constexpr const char* kMessageTitle = "Ostrel";

// A text that the writers can emit as one token and the reader gets back unchanged: not
// empty, and no blank, CR or LF in it.
inline bool IsTokenText(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c == ' ' || c == '\r' || c == '\n') return false;
    return true;
}

// A token followed by nothing but blanks: what a mesh name may hold (the game's compiler
// writes a name with a trailing blank as it stands, so such names occur in real files).
inline bool IsTokenTextWithTrailingBlanks(std::string_view s) {
    const std::size_t end = s.find_last_not_of(' ');
    return end != std::string_view::npos && IsTokenText(s.substr(0, end + 1));
}

// A whole line that the line reader gets back unchanged: not empty, no CR or LF.
inline bool IsLineText(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c == '\r' || c == '\n') return false;
    return true;
}

// Writes one record's text at the end of a string: the caller states an upper bound of its
// length, the text is written in place and the string cut to what was written.
class RecordWriter {
  public:
    RecordWriter(std::string& out, std::size_t bound) : out_(out) {
        const std::size_t start = out.size();
        out.resize(start + bound);
        p_ = out.data() + start;
        end_ = out.data() + out.size();
    }
    ~RecordWriter() { out_.resize(static_cast<std::size_t>(p_ - out_.data())); }
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    void put(char c) { *p_++ = c; }
    void put(std::string_view s) {
        if (!s.empty()) std::memcpy(p_, s.data(), s.size());
        p_ += s.size();
    }
    void putInt(std::int64_t v) { p_ = std::to_chars(p_, end_, v).ptr; }

  private:
    std::string& out_;
    char* p_;
    char* end_;
};

// Longest decimal text of a 32-bit number ("-2147483648").
inline constexpr std::size_t kIntTextMax = 11;

inline void AppendInt(std::string& out, std::int64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// The integer-token rule (32 or 16 bits); plain integer tokens, nearly every number of a
// module file, take a short path with the same result.
inline std::optional<std::int32_t> IntToken32(std::string_view t) {
    const std::size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    const std::size_t digits = t.size() - i;
    if (digits >= 1 && digits <= 10) {
        // Digits only (from_chars of an unsigned number takes no sign): anything else goes
        // the long way.
        std::uint64_t u = 0;
        const auto r = std::from_chars(t.data() + i, t.data() + t.size(), u);
        if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return foundation::IntegerToken(t);
        const std::int64_t v = t[0] == '-' ? -static_cast<std::int64_t>(u) : static_cast<std::int64_t>(u);
        if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
        return static_cast<std::int32_t>(v);
    }
    return foundation::IntegerToken(t);
}
inline std::optional<std::int16_t> IntToken16(std::string_view t) {
    auto v = IntToken32(t);
    if (v && *v >= -32768 && *v <= 32767) return static_cast<std::int16_t>(*v);
    return foundation::IntegerToken16(t);
}
// The number-text token rule; a plain integer without leading zeros and below 10^15 is its
// own number text.
inline void AssignNumberText(std::string& into, std::string_view t) {
    const std::size_t i = (!t.empty() && t[0] == '-') ? 1 : 0;
    const std::size_t digits = t.size() - i;
    bool plain = digits >= 1 && digits <= 15 && (t[i] != '0' || (digits == 1 && i == 0));
    for (std::size_t k = i; plain && k < t.size(); ++k)
        plain = t[k] >= '0' && t[k] <= '9';
    if (plain)
        into.assign(t);
    else
        into = foundation::NumberTextToken(t);
}

// The most tokens (or lines) that the bytes from the stream's position to its end can hold:
// each needs one byte and one separator.
inline std::int64_t TokensLeft(const foundation::TokenStream& ts) {
    const std::int64_t left = static_cast<std::int64_t>(ts.gFileLen) - ts.gFilePos + 1;
    return left <= 0 ? 0 : (left + 1) / 2;
}

// One reading of a table file. It reads tokens with GetWord's rules and notes when the file
// ended: after the first read past the end every further read gives "" without reading (the
// fields stay empty or 0, as reading on would make them), so a short file gives one
// end-of-file report (the stream's own), not one per field.
//
// It also knows the file, the record being read and the stream's position, and puts all three
// into every report of the reading: a field that cannot be read stops the reading (stop()
// throws TableReader::Stop, which the table's reader catches and hands to fail()).
class TableReader {
  public:
    struct Stop {
        int number;
        std::string detail;
    };

    // recordKind names a record in reports ("troop"); procedure is the reports' procedure.
    TableReader(foundation::TokenStream& ts, foundation::Reporter& reporter, std::string_view fileName,
                std::string_view procedure, std::string_view recordKind)
        : ts_(ts), reporter_(reporter), file_(fileName), procedure_(procedure), kind_(recordKind) {}

    // --- tokens -------------------------------------------------------------------------
    // The next token: a view into the stream's bytes, valid until the next read.
    std::string_view word() {
        if (pastEnd_) return {};
        const std::string_view w = ts_.NextWord();
        if (w.empty()) pastEnd_ = true;
        return w;
    }
    // The next token and the blanks that follow its separating blank on the same line, so that
    // a text written with a trailing blank comes back as it stood.
    std::string wordWithTrailingBlanks() {
        std::string w(word());
        if (!pastEnd_) w.append(ts_.BlanksAfterLastSeparator(), ' ');
        return w;
    }
    std::string line() {
        if (pastEnd_) return {};
        std::string l = ts_.GetLine();
        if (l.empty()) pastEnd_ = true;
        return l;
    }
    bool pastEnd() const { return pastEnd_; }
    // Whether a token follows (the position stays): after the last record there should be
    // none, or the count said less than the file holds.
    bool moreTokens() const { return !pastEnd_ && ts_.MoreWords(); }
    foundation::TokenStream& stream() { return ts_; }

    // --- fields of the record being read ---------------------------------------------------
    void text(std::string& into) { into.assign(word()); }
    std::int32_t int32(std::string_view field) {
        auto v = IntToken32(word());
        if (!v) stop(foundation::err::Overflow, std::string(field));
        return *v;
    }
    std::int16_t int16(std::string_view field) {
        auto v = IntToken16(word());
        if (!v) stop(foundation::err::Overflow, std::string(field));
        return *v;
    }
    void numberText(std::string& into) { AssignNumberText(into, word()); }
    [[noreturn]] void stop(int number, std::string detail) { throw Stop{number, std::move(detail)}; }

    // --- where the parts of the file stand ----------------------------------------------------
    // Where the next part starts: the start of the line that holds the next token, but not
    // before the position (a part that starts on the line where the last one ended starts
    // right after the separator).
    std::uint32_t nextPartStart() const {
        const std::string& d = ts_.bytes();
        const std::size_t len = std::min<std::size_t>(d.size(), ts_.gFileLen < 0 ? 0 : ts_.gFileLen);
        const std::size_t pos = ts_.gFilePos < 1 ? len : std::min<std::size_t>(len, ts_.gFilePos - 1);
        std::size_t q = pos;
        while (q < len && (d[q] == ' ' || d[q] == '\r' || d[q] == '\n')) ++q;
        while (q > pos && d[q - 1] == ' ') --q;
        return static_cast<std::uint32_t>(q);
    }
    // Before reading record i: names it in reports and notes where it starts.
    void startRecord(std::int32_t i) {
        record_ = i;
        recordStarts_.push_back(nextPartStart());
    }
    // After a complete read: the file's bytes with the places noted, for the writer.
    TableSource keptSource(const std::array<std::string, 3>& header, std::int32_t count) {
        TableSource s;
        const std::string& d = ts_.bytes();
        const std::size_t len = std::min<std::size_t>(d.size(), ts_.gFileLen < 0 ? 0 : ts_.gFileLen);
        s.text = std::make_shared<const std::string>(d, 0, len);
        s.lineEnds = CountLineEnds(*s.text);
        s.lineEnd = PrevailingLineEnd(s.lineEnds);
        s.header = header;
        s.count = count;
        s.countStart = countStart_;
        s.recordStarts = std::move(recordStarts_);
        recordStarts_.clear();
        return s;
    }

    // --- context and reports ----------------------------------------------------------------
    void setRecord(std::int32_t i) { record_ = i; }
    std::int32_t record() const { return record_; }
    const std::string& fileName() const { return file_; }
    void setProcedure(std::string procedure) { procedure_ = std::move(procedure); }

    // Reports the reading's failure: the description of number (or text when number is 0),
    // then the file, the record ("troop 8", from setRecord; none before the first record),
    // detail, and the byte at which the reading stood. Always false.
    bool fail(int number, std::string_view detail) {
        std::string d;
        if (number != 0) {
            d = std::string(foundation::ErrorDescription(number)) + " (" + file_;
            if (record_ >= 0) {
                d += ", " + kind_ + " ";
                AppendInt(d, record_);
            }
            if (!detail.empty()) d += ", ";
        } else {
            d = file_ + " ";
        }
        d += detail;
        d += number != 0 ? ", byte " : " (byte ";
        AppendInt(d, ts_.gFilePos > 0 ? ts_.gFilePos - 1 : 0);
        d += ")";
        logErr(reporter_, "Functions", procedure_, number, d);
        return false;
    }
    bool fail(const Stop& s) { return fail(s.number, s.detail); }

    // The header words and the record count that follows them. The count must be a number
    // (else 6 "Overflow"), not negative, and no more than the bytes left can hold at
    // minTokensPerRecord tokens each (else 9 "Subscript out of range"): nothing is allocated
    // for a count the file cannot back. Reports and gives nullopt otherwise; countText keeps
    // the count as written.
    template <std::size_t N>
    std::optional<std::int32_t> headerAndCount(std::array<std::string, N>& header, std::int64_t minTokensPerRecord,
                                               std::string& countText) {
        for (std::string& w : header)
            w.assign(word());
        countStart_ = nextPartStart();
        countText.assign(word());
        if (pastEnd_) {
            fail(foundation::err::InputPastEnd, "ends before the " + kind_ + " count");
            return std::nullopt;
        }
        // The count as written is raw file bytes: quoted with control bytes escaped.
        const auto count = IntToken32(countText);
        if (!count) {
            fail(foundation::err::Overflow, kind_ + " count " + foundation::QuoteForReport(countText));
            return std::nullopt;
        }
        if (*count < 0 || *count * minTokensPerRecord > TokensLeft(ts_)) {
            fail(foundation::err::SubscriptOutOfRange, kind_ + " count " + foundation::QuoteForReport(countText) +
                                                           " is negative or more than the file can hold");
            return std::nullopt;
        }
        recordStarts_.reserve(static_cast<std::size_t>(*count));
        return count;
    }

    // After the last record: the file must not have ended inside it, and must hold nothing more
    // (a count below what the file holds would make a save drop the rest of the file).
    bool finish(std::int32_t count, const std::string& countText) {
        const std::int32_t last = record_;
        record_ = -1; // the details below name it
        if (pastEnd_)
            return fail(foundation::err::InputPastEnd,
                        "ends inside " + kind_ + " " + std::to_string(last) + " of " + std::to_string(count));
        if (moreTokens())
            return fail(0, "holds more after its last " + kind_ + " than its count of " +
                               foundation::QuoteForReport(countText) +
                               " says; the table is not saved, to keep the file whole");
        return true;
    }

  private:
    foundation::TokenStream& ts_;
    foundation::Reporter& reporter_;
    std::string file_;
    std::string procedure_;
    std::string kind_;
    std::int32_t record_ = -1;
    bool pastEnd_ = false;
    std::uint32_t countStart_ = 0;
    std::vector<std::uint32_t> recordStarts_;
};

// Builds the text of a table file from the source it was read from: the header line, the count
// line and every record whose value is still the value read are copied as the bytes they were
// read from; everything else is written in the layout, with the file's own line end.
class SourceTextWriter {
  public:
    // sameEdition: the header still selects the edition the records were read in; otherwise no
    // record's bytes can be used.
    // partsShareLines: the layout ends a record with a blank and starts the next on the same
    // line (factions.txt), so a part ending in a blank needs no line end before the next.
    SourceTextWriter(const TableSource& source, bool sameEdition, std::string& out, bool partsShareLines = false)
        : source_(source), out_(out), records_(source.kept() && sameEdition ? source.recordCount() : 0),
          partsShareLines_(partsShareLines) {}

    // The line end of new lines: the one most lines of the file end with, CR LF when none.
    std::string_view lineEnd() const { return source_.kept() ? source_.lineEnd : "\r\n"; }

    void header(const std::array<std::string, 3>& words) {
        if (source_.kept() && words == source_.header) {
            out_ += source_.bytes(source_.headerLine());
            return;
        }
        startLayout();
        out_ += words[0];
        out_ += ' ';
        out_ += words[1];
        out_ += ' ';
        out_ += words[2];
        out_ += lineEnd();
    }
    // The count line; the layout puts beforeLineEnd between the number and the line end.
    void count(std::int32_t n, std::string_view beforeLineEnd) {
        if (source_.kept() && n == source_.count) {
            out_ += source_.bytes(source_.countLine());
            return;
        }
        startLayout();
        AppendInt(out_, n);
        out_ += beforeLineEnd;
        out_ += lineEnd();
    }

    // Writes record i. layout(out, lineEnd) appends it in the layout; sameAsRead(bytes) tells
    // whether its value is still the one read from those bytes. A record read from the source is
    // first written in the layout with its own line end: in a file written in the layout these
    // are the bytes read, and then they are what goes out, whatever value they hold, at the cost
    // of a copy. Otherwise the record goes out as the bytes read when its value is the value
    // read, and in the layout (with its own line end, so a file of mixed line ends keeps each
    // record's) when not.
    template <class Layout, class SameAsRead> void record(std::size_t i, Layout&& layout, SameAsRead&& sameAsRead) {
        if (i < records_) {
            const std::string_view bytes = source_.bytes(source_.record(i));
            const std::string_view ownLineEnd = FirstLineEnd(bytes, lineEnd());
            const std::size_t mark = out_.size();
            layout(out_, ownLineEnd);
            if (std::string_view(out_).substr(mark) == bytes) return;
            out_.resize(mark);
            if (sameAsRead(bytes)) {
                out_ += bytes;
                return;
            }
            startLayout();
            layout(out_, ownLineEnd);
            return;
        }
        startLayout();
        layout(out_, lineEnd());
    }

  private:
    // An original part that ended without a line end (the last one of a file, or two records
    // on one line) must not run into a part written in the layout.
    void startLayout() {
        if (out_.empty() || out_.back() == '\n' || out_.back() == '\r') return;
        if (partsShareLines_ && out_.back() == ' ') return;
        out_ += lineEnd();
    }

    const TableSource& source_;
    std::string& out_;
    std::size_t records_;
    bool partsShareLines_;
};

// Reads a record's bytes again as the loader read them, into a scratch record whose strings
// keep their storage from one record to the next.
class RecordRereader {
  public:
    // read(TableReader&) reads one record; false when the bytes do not read as one whole record.
    template <class Read> bool read(std::string_view bytes, Read&& readRecord) {
        tokens_.openBytes(std::string(bytes));
        TableReader r(tokens_, quiet_, "", "", "");
        try {
            readRecord(r);
        } catch (const TableReader::Stop&) {
            return false;
        }
        return !r.pastEnd();
    }

  private:
    foundation::NullReporter quiet_;
    foundation::TokenStream tokens_{quiet_, ""};
};

// Runs the body of a public procedure so that nothing escapes it: an exception (out of
// memory, a failing file system call) is reported with the procedure's name and the failure
// value returned.
template <class Result, class Body>
Result Guarded(foundation::Reporter& reporter, std::string_view procedure, Result failed,
               Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        logErr(reporter, "Functions", procedure, 7, "Out of memory");
    } catch (const std::exception& e) {
        logErr(reporter, "Functions", procedure, foundation::err::PathFileAccess, e.what());
    } catch (...) {
        logErr(reporter, "Functions", procedure, foundation::err::PathFileAccess,
               foundation::ErrorDescription(foundation::err::PathFileAccess));
    }
    return failed;
}

// The checks every table writer makes before it writes a byte: a table is loaded, was read
// completely, holds as many records as its count, and its header words are single tokens.
// Otherwise the file stays as it is and the report names it. `records` is the plural that the
// reports use ("troops"), `table` the name of the table ("troop").
struct TableToWrite {
    std::string_view procedure;
    std::string_view table;
    std::string_view records;
    std::int32_t count;
    std::size_t held;
    bool incomplete;
    const std::array<std::string, 3>& header;
};
bool CheckTableWritable(const TableToWrite& t, foundation::Reporter& reporter, std::string_view fileName);

// Reports a module file that is missing or unreadable: 53 "File not found" with its path.
void ReportMissingFile(ModuleEnv& env, std::string_view procedure, const std::string& path);

enum class TxtOpen { Opened, Missing, Empty };

// The load of a table file: resolve and open it (OpenModuleTxt), run read(tokens) over the
// opened stream, close it. false when the file could not be opened or read() gave false.
template <class Read>
bool LoadTableFile(ModuleEnv& env, std::string_view fileName, std::string_view procedure, bool showPathWhenEmpty,
                   Read&& read);

// The save of a table file: format() gives the whole text (nullopt: refused, already
// reported); it is written to ModPath + fileName through the dated backup and the atomic
// replace, with the progress bar at count and doneText in the information label after it.
bool SaveTableFile(ModuleEnv& env, std::string_view fileName, std::string_view procedure, std::int32_t count,
                   const std::function<std::optional<std::string>()>& format, std::string_view doneText);

// Resolves fileName with ModulesFile and opens a reading of it. A missing or unreadable file
// is reported with procedure; an empty one shows message 8 + " Miss " + shownName and ends
// the program (the caller stops). path receives the resolved path.
TxtOpen OpenModuleTxt(ModuleEnv& env, std::string_view fileName, std::string_view procedure,
                      bool showPathWhenEmpty, std::string& path);

template <class Read>
bool LoadTableFile(ModuleEnv& env, std::string_view fileName, std::string_view procedure, bool showPathWhenEmpty,
                   Read&& read) {
    std::string path;
    if (OpenModuleTxt(env, fileName, procedure, showPathWhenEmpty, path) != TxtOpen::Opened) return false;
    const bool ok = read(env.tokens);
    env.tokens.close();
    return ok;
}

} // namespace ostrel
