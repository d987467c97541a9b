// The line ends of a table file: counted for ostrel-cli info, and the one new lines take.

#include <gtest/gtest.h>

#include "core/module/table_source.h"

namespace {

using namespace ostrel;

TEST(TableSource, LineEndsAreCountedAndTheFilesOwnIsChosen) {
    struct Case {
        const char* text;
        const char* shown;
        const char* chosen;
    };
    for (const Case& c : {Case{"", "none", "\r\n"}, Case{"a b c", "none", "\r\n"}, Case{"a\r\nb\r\n", "CR LF", "\r\n"},
                          Case{"a\nb\n", "LF", "\n"}, Case{"a\rb\r", "CR", "\r"},
                          Case{"a\r\nb\nc\n", "mixed (1 CR LF, 2 LF)", "\n"},
                          Case{"a\r\nb\n", "mixed (1 CR LF, 1 LF)", "\r\n"},
                          Case{"\r\r\n\n\r", "mixed (1 CR LF, 1 LF, 2 CR)", "\r"}}) {
        const LineEndCounts counts = CountLineEnds(c.text);
        EXPECT_EQ(LineEndsText(counts), c.shown) << c.text;
        EXPECT_EQ(PrevailingLineEnd(counts), c.chosen) << c.text;
    }
}

} // namespace
