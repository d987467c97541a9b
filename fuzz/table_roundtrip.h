#pragma once
// The round trip every table reader target checks: bytes that read as a complete table and
// format must read back complete, to the same table (same formatted text) and the same bytes
// when formatted again. Both editions are reached through the header the input carries.

#include <string>
#include <string_view>

#include "core/foundation/report.h"
#include "core/foundation/seams.h"
#include "core/foundation/token_stream.h"
#include "fuzz/fuzz_support.h"

namespace ostrel_fuzz {

// Table: the table type; read(table, tokens, reporter, progress) -> bool;
// format(table, reporter) -> optional<string>; same(a, b) -> bool compares two tables.
template <class Table, class Read, class Format, class Same>
void TableRoundTrip(const std::uint8_t* data, std::size_t size, Read read, Format format, Same same) {
    foundation::CollectingReporter reporter;
    foundation::NullProgress progress;
    foundation::TokenStream tokens(reporter);
    tokens.openBytes(std::string(reinterpret_cast<const char*>(data), size));
    Table first;
    const bool complete = read(first, tokens, reporter, progress);
    tokens.close();
    Check(complete != first.incomplete, "incomplete flag disagrees with the reader's result");
    if (!complete) {
        Check(!reporter.reports.empty(), "an incomplete read was not reported");
        // An incomplete table is never written.
        foundation::CollectingReporter refusal;
        Check(!format(first, refusal).has_value(), "an incomplete table was formatted for writing");
        return;
    }
    foundation::CollectingReporter formatReports;
    const auto text = format(first, formatReports);
    if (!text) {
        Check(!formatReports.reports.empty(), "a refused format was not reported");
        return;
    }
    foundation::CollectingReporter again;
    foundation::TokenStream tokens2(again);
    tokens2.openBytes(*text);
    Table second;
    const bool complete2 = read(second, tokens2, again, progress);
    tokens2.close();
    if (!complete2) {
        std::string why;
        for (const auto& t : again.texts()) why += t + "\n";
        Fail("the written table does not read back complete", *text, why);
    }
    foundation::CollectingReporter formatReports2;
    const auto text2 = format(second, formatReports2);
    Check(text2.has_value(), "the table read back cannot be formatted");
    Check(same(first, second), "the table read back differs", *text, *text2);
    Check(*text == *text2, "the bytes written again differ", *text, *text2);
}

}  // namespace ostrel_fuzz
