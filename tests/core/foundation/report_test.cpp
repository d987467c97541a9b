#include "core/foundation/report.h"

#include <gtest/gtest.h>

#include <ctime>
#include <stdexcept>

#include "temp_dir.h"

using namespace foundation;
using foundation_test::localTime;

namespace {

TEST(ErrorReport, TextLayout) {
    struct Case {
        ErrorReport r;
        const char* text;
    };
    const Case cases[] = {
        {{"GetWord", "", "0", "Input past end"}, "GetWord:, Err.Number=0 : Error=Input past end"},
        {{"Functions", "LoadTroopFile", "53", "File not found"},
         "Functions:LoadTroopFile, Err.Number=53 : Error=File not found"},
        {{"", "", "", ""}, ":, Err.Number= : Error="},
    };
    for (const auto& c : cases) EXPECT_EQ(c.r.text(), c.text);
}

TEST(LogErr, DeliversOneReport) {
    CollectingReporter rep;
    logErr(rep, "public", "TrimPath", err::TypeMismatch, ErrorDescription(err::TypeMismatch));
    logErr(rep, "Form1", "cmdSave_Click", "75", "Path/File access error");
    ASSERT_EQ(rep.texts().size(), 2u);
    EXPECT_EQ(rep.texts()[0], "public:TrimPath, Err.Number=13 : Error=Type mismatch");
    EXPECT_EQ(rep.texts()[1], "Form1:cmdSave_Click, Err.Number=75 : Error=Path/File access error");
}

TEST(LogErr, ClassicDescriptions) {
    EXPECT_EQ(ErrorDescription(6), "Overflow");
    EXPECT_EQ(ErrorDescription(9), "Subscript out of range");
    EXPECT_EQ(ErrorDescription(53), "File not found");
    EXPECT_EQ(ErrorDescription(62), "Input past end of file");
    EXPECT_EQ(ErrorDescription(75), "Path/File access error");
    EXPECT_EQ(ErrorDescription(12345), "");
}

// A reporter that fails while showing a report and reports that failure in turn.
class ReentrantReporter : public Reporter {
public:
    void report(const ErrorReport& r) override {
        ++calls;
        received.push_back(r.text());
        logErr(*this, "public", "OutAsDebugTex", 5, "nested");
    }
    int calls = 0;
    std::vector<std::string> received;
};

class ThrowingReporter : public Reporter {
public:
    void report(const ErrorReport&) override {
        ++calls;
        throw std::runtime_error("window gone");
    }
    int calls = 0;
};

TEST(LogErr, ReentryIsDroppedNotLooped) {
    ReentrantReporter rep;
    logErr(rep, "Functions", "GetWord", 62, "Input past end of file");
    EXPECT_EQ(rep.calls, 1);
    // The guard is released afterwards: the next report is delivered.
    logErr(rep, "Functions", "GetLine", 62, "Input past end of file");
    EXPECT_EQ(rep.calls, 2);
}

TEST(LogErr, ThrowingReporterDoesNotEscape) {
    ThrowingReporter rep;
    EXPECT_NO_THROW(logErr(rep, "a", "b", 1, "c"));
    EXPECT_NO_THROW(logErr(rep, "a", "b", 1, "c"));
    EXPECT_EQ(rep.calls, 2);
}

TEST(DebugLog, EntriesAreSeparatedByDatedLines) {
    const auto t1 = localTime(2024, 1, 31, 13, 5, 9);
    const auto t2 = localTime(2024, 2, 1, 7, 0, 0);
    EXPECT_EQ(FormatDateTime(t1), "2024-01-31 13:05:09");
    std::string log = AppendDebugLog("", "first", t1);
    EXPECT_EQ(log, "first");
    log = AppendDebugLog(log, "second", t2);
    EXPECT_EQ(log, "first\n---------2024-02-01 07:00:00\nsecond");
    EXPECT_EQ(AppendDebugLog(log, "", t2), log);
}

// File bytes quoted in a report carry no control characters and stay short.
TEST(QuoteForReport, EscapesControlsAndCuts) {
    struct Case {
        std::string bytes;
        std::size_t max;
        std::string quoted;
    } cases[] = {
        {"12a", 40, "12a"},
        {std::string("1\0\x1b[2J\r\n\x7f", 9), 40, "1\\x00\\x1b[2J\\x0d\\x0a\\x7f"},
        {"\xe4\xb8\xad\xe6\x96\x87", 40, "\xe4\xb8\xad\xe6\x96\x87"},  // UTF-8 stays
        {"\xff\xe4\xb8", 40, "\\xff\\xe4\\xb8"},                       // not UTF-8
        {"\xc2\x85", 40, "\\xc2\\x85"},                                  // C1 control
        {"\xc0\xaf", 40, "\\xc0\\xaf"},                                  // overlong
        {"abcdef", 4, "abcd... (6 bytes)"},
        {"\xe4\xb8\xad\xe6\x96\x87x", 2, "\xe4\xb8\xad\xe6\x96\x87... (7 bytes)"},  // cut by characters
        {std::string(100000, '\0'), 3, "\\x00\\x00\\x00... (100000 bytes)"},
    };
    for (const auto& c : cases) EXPECT_EQ(QuoteForReport(c.bytes, c.max), c.quoted) << c.quoted;
}

// Several lines of converted text keep their line breaks, nothing else; a report never carries
// a control byte or a whole huge line.
TEST(QuoteForReport, KeepsLinesWhenAskedAndReportsAreQuoted) {
    EXPECT_EQ(QuoteForReport("a\n\x1b[2J\tb\r\n", kNoCut, LineBreaks::Keep), "a\n\\x1b[2J\\x09b\\x0d\n");
    EXPECT_EQ(QuoteForReport(std::string(100000, 'x'), kNoCut), std::string(100000, 'x'));

    CollectingReporter rep;
    logErr(rep, "Functions", "patch", 75, "line \x1b]0;title\x07 " + std::string(3000000, 'y'));
    ASSERT_EQ(rep.reports.size(), 1u);
    const std::string& d = rep.reports[0].description;
    EXPECT_EQ(d.rfind("line \\x1b]0;title\\x07 yyy", 0), 0u) << d.substr(0, 40);
    EXPECT_LE(d.size(), kReportMaxChars + 40);
    EXPECT_NE(d.find("... (3000016 bytes)"), std::string::npos) << d.substr(d.size() - 40);
}

// Each class of character a terminal or a text view acts on, as a report quotes it and as a
// JSON string carries it; invalid UTF-8 stays recoverable through its hex beside the text.
TEST(ControlCharacters, QuotedInReportsAndEscapedInJson) {
    struct Case {
        std::string bytes;
        std::string quoted;  // QuoteForReport
        std::string json;    // AppendJsonString
        bool valid;          // IsValidUtf8
    } cases[] = {
        {"id", "id", "\"id\"", true},
        {"a\x1b[2J\x07", "a\\x1b[2J\\x07", "\"a\\u001b[2J\\u0007\"", true},          // C0
        {"\x7f", "\\x7f", "\"\\u007f\"", true},                                         // DEL
        {"x\xc2\x9b" "31m", "x\\xc2\\x9b31m", "\"x\\u009b31m\"", true},                 // C1 (CSI)
        {"\xc2\x85\xc2\x9f", "\\xc2\\x85\\xc2\\x9f", "\"\\u0085\\u009f\"", true},       // C1 edges
        {"trp_\xe2\x80\xaeyzal", "trp_\\xe2\\x80\\xaeyzal", "\"trp_\\u202eyzal\"", true},  // right-to-left override
        {"\xe2\x80\xaa\xe2\x81\xa6\xe2\x81\xa9", "\\xe2\\x80\\xaa\\xe2\\x81\\xa6\\xe2\\x81\\xa9",
         "\"\\u202a\\u2066\\u2069\"", true},                                           // embedding, isolates
        {"\xe2\x80\xa9\xe2\x81\xaa", "\xe2\x80\xa9\xe2\x81\xaa", "\"\xe2\x80\xa9\xe2\x81\xaa\"", true},  // neighbours stay
        {"\xe4\xb8\xad\"\\", "\xe4\xb8\xad\"\\", "\"\xe4\xb8\xad\\\"\\\\\"", true},
        {"a\xff\x9b", "a\\xff\\x9b", "\"a\\u00ff\\u009b\"", false},                    // not UTF-8
        {"\xe2\x80", "\\xe2\\x80", "\"\\u00e2\\u0080\"", false},                         // cut sequence
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuoteForReport(c.bytes), c.quoted) << c.quoted;
        std::string json;
        AppendJsonString(json, c.bytes);
        EXPECT_EQ(json, c.json) << c.quoted;
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.quoted;
    }
    EXPECT_EQ(HexOfBytes(std::string("a\xff\0", 3)), "61ff00");
    // A line break kept in text of several lines; a bidi control never.
    EXPECT_EQ(QuoteForReport("a\n\xe2\x80\xae", kNoCut, LineBreaks::Keep), "a\n\\xe2\\x80\\xae");
}

}  // namespace
