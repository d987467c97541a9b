#pragma once
// The round trips every table reader target checks, on bytes that read as a complete table
// (both editions are reached through the header the input carries):
// - unchanged, the table is written as the very bytes read (unless the layout's own rules
//   change a record, see keepsBytes);
// - with one record changed, the text (bytes read next to a record in the layout) reads back
//   complete to the changed table, and is written again as the same bytes;
// - with nothing kept of the bytes read, every record in the layout: the text reads back
//   complete to the same table, and is written again as the same bytes.

#include <string>
#include <string_view>

#include "core/foundation/report.h"
#include "core/foundation/seams.h"
#include "core/foundation/token_stream.h"
#include "fuzz/fuzz_support.h"

namespace ostrel_fuzz {

// Table: the table type; read(table, tokens, reporter, progress) -> bool;
// format(table, reporter) -> optional<string>; same(a, b) -> bool compares two tables;
// keepsBytes(table) -> bool: whether the writer leaves every record as read (false where the
// layout's rules change one, e.g. an id gains its prefix); edit(table) changes one record to
// another value the writer can write.
template <class Table, class Read, class Format, class Same, class KeepsBytes, class Edit>
void TableRoundTrip(const std::uint8_t* data, std::size_t size, Read read, Format format, Same same,
                    KeepsBytes keepsBytes, Edit edit) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    foundation::CollectingReporter reporter;
    foundation::NullProgress progress;
    foundation::TokenStream tokens(reporter);
    tokens.openBytes(input);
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

    // Reads text back complete, checks it against the table, and writes it again unchanged.
    auto readsBackAs = [&](const Table& table, const std::string& text, std::string_view what) {
        foundation::CollectingReporter again;
        foundation::TokenStream tokens2(again);
        tokens2.openBytes(text);
        Table second;
        const bool complete2 = read(second, tokens2, again, progress);
        tokens2.close();
        if (!complete2) {
            std::string why;
            for (const auto& t : again.texts()) why += t + "\n";
            Fail(std::string(what) + ": the written table does not read back complete", text, why);
        }
        foundation::CollectingReporter formatReports2;
        const auto text2 = format(second, formatReports2);
        Check(text2.has_value(), std::string(what) + ": the table read back cannot be formatted");
        Check(same(table, second), std::string(what) + ": the table read back differs", text, *text2);
        Check(text == *text2, std::string(what) + ": the bytes written again differ", text, *text2);
    };

    const bool keeps = keepsBytes(first);
    foundation::CollectingReporter formatReports;
    const auto text = format(first, formatReports);
    if (!text) {
        Check(!formatReports.reports.empty(), "a refused format was not reported");
        return;
    }
    if (keeps) Check(*text == input, "an unchanged table is not written as the bytes read", input, *text);

    edit(first);
    foundation::CollectingReporter editedReports;
    const auto edited = format(first, editedReports);
    Check(edited.has_value(), "a table with one record changed cannot be formatted");
    readsBackAs(first, *edited, "one record changed");

    first.source.clear();
    foundation::CollectingReporter layoutReports;
    const auto layout = format(first, layoutReports);
    Check(layout.has_value(), "the table cannot be formatted in the layout");
    readsBackAs(first, *layout, "in the layout");
}

}  // namespace ostrel_fuzz
