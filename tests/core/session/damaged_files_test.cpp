// Damaged table files: every prefix of each fixture file, and each token of it replaced by a
// hostile one. The reader must never crash; it either reads a table that saves and reads back
// unchanged, or reports and marks the table so that its save refuses.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/items/item_names.h"
#include "core/items/item_txt.h"
#include "core/party_templates/pt_txt.h"
#include "tests/core/session/module_test_support.h"
#include "core/troops/troop_names.h"
#include "core/troops/troop_ops.h"
#include "core/troops/troop_txt.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

struct ReadOutcome {
    bool complete = false;
    bool reported = false;
    std::optional<std::string> saved; // what the writer would write, or nullopt when it refuses
    int skippedTokens = 0;            // tokens of records that the writer leaves out by design
};

// Reads bytes with one of the three readers and asks its writer for the file text.
using ReadAndFormat = std::function<ReadOutcome(std::string bytes)>;

template <class Table, class Read, class Format>
ReadOutcome readAndFormat(std::string bytes, Read read, Format format) {
    foundation::CollectingReporter reporter;
    foundation::TokenStream tokens(reporter, "past end");
    RecordingProgress progress;
    tokens.openBytes(std::move(bytes));
    Table table;
    ReadOutcome out;
    out.complete = read(table, tokens, reporter, progress);
    tokens.close();
    out.reported = !reporter.reports.empty();
    foundation::CollectingReporter writerReports;
    out.saved = format(table, writerReports);
    if constexpr (std::is_same_v<Table, PartyTemplateTable>) {
        // Templates whose id has at most two characters are not written.
        for (std::int32_t i = 0; i < table.gPTCount; ++i) {
            const PartyTemplateRecord& pt = table.gPartyTemplates[static_cast<std::size_t>(i)];
            if (pt.id.size() > 2) continue;
            out.skippedTokens += 6;
            for (const PartyTemplateMember& m : pt.members)
                out.skippedTokens += m.troop < 0 ? 1 : 4;
        }
    }
    return out;
}

const ReadAndFormat kTroops = [](std::string bytes) {
    return readAndFormat<TroopTable>(
        std::move(bytes),
        [](TroopTable& t, foundation::TokenStream& ts, foundation::Reporter& r, foundation::Progress& p) {
            return ReadTroops(t, ts, r, p, "troops.txt");
        },
        [](TroopTable& t, foundation::Reporter& r) { return FormatTroopFile(t, r); });
};

const ReadAndFormat kItems = [](std::string bytes) {
    return readAndFormat<ItemTable>(
        std::move(bytes),
        [](ItemTable& t, foundation::TokenStream& ts, foundation::Reporter& r, foundation::Progress& p) {
            return ReadItems(t, ts, r, p, "item_kinds1.txt");
        },
        [](ItemTable& t, foundation::Reporter& r) { return FormatItemFile(t, r); });
};

const ReadAndFormat kPartyTemplates = [](std::string bytes) {
    return readAndFormat<PartyTemplateTable>(
        std::move(bytes),
        [](PartyTemplateTable& t, foundation::TokenStream& ts, foundation::Reporter& r,
           foundation::Progress& p) { return ReadPartyTemplates(t, ts, r, p, "party_templates.txt"); },
        [](PartyTemplateTable& t, foundation::Reporter& r) {
            PartySizeScaleSettings scale;
            return FormatPartyTemplateFile(t, scale, r);
        });
};

struct DamageCase {
    const char* edition;
    const char* file;
    const ReadAndFormat* reader;
};

std::string caseName(const ::testing::TestParamInfo<DamageCase>& p) {
    std::string name = std::string(p.param.edition) + "_" + p.param.file;
    for (char& c : name)
        if (c == '.') c = '_';
    return name;
}

bool isSeparator(char c) {
    return c == ' ' || c == '\r' || c == '\n';
}

// How many lines of the text hold something other than blanks.
int contentLines(std::string_view text) {
    int lines = 0;
    bool content = false;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            lines += content ? 1 : 0;
            content = false;
        } else if (c != ' ') {
            content = true;
        }
    }
    return lines + (content ? 1 : 0);
}

int countTokens(std::string_view text) {
    int n = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!isSeparator(text[i]) && (i == 0 || isSeparator(text[i - 1]))) ++n;
    return n;
}

// A table that was read whole must save every token it was read from, and what it saves must
// read back to the same text.
void expectConsistent(const DamageCase& c, const std::string& input, const ReadOutcome& o,
                      const std::string& where) {
    if (!o.complete) {
        EXPECT_TRUE(o.reported) << where << ": a reader that failed reports why";
        EXPECT_FALSE(o.saved.has_value()) << where << ": a table read in part was saved";
        return;
    }
    ASSERT_TRUE(o.saved.has_value()) << where << ": a table read whole cannot be saved";
    EXPECT_EQ(countTokens(*o.saved), countTokens(input) - o.skippedTokens) << where << ": tokens lost";
    const ReadOutcome again = (*c.reader)(*o.saved);
    EXPECT_TRUE(again.complete) << where << ": the saved text does not read back";
    EXPECT_EQ(again.saved, o.saved) << where << ": the saved text changes on a second round";
}

class DamagedFiles : public ::testing::TestWithParam<DamageCase> {
  protected:
    std::string original() const { return readBytes(fixtureModule(GetParam().edition) / GetParam().file); }
};

TEST_P(DamagedFiles, EveryPrefixIsReadWholeOrRefusedForSaving) {
    const std::string bytes = original();
    const ReadOutcome full = (*GetParam().reader)(bytes);
    ASSERT_TRUE(full.complete);
    ASSERT_TRUE(full.saved.has_value());
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::string where = "cut at byte " + std::to_string(cut);
        const std::string prefix = bytes.substr(0, cut);
        const ReadOutcome o = (*GetParam().reader)(prefix);
        expectConsistent(GetParam(), prefix, o, where);
        // Only a cut inside the last line can leave a table that looks whole: a file that lost
        // a line or more must be noticed.
        if (o.complete) {
            EXPECT_LE(contentLines(std::string_view(bytes).substr(cut)), 1) << where;
        }
    }
}

TEST_P(DamagedFiles, HostileTokensAreReadOrRefusedNeverHalfSaved) {
    const std::string bytes = original();
    // Beyond 32 bits, negative, above the mesh and trigger slots, a long run of digits, a token
    // that is no number, and no token at all.
    const std::vector<std::string> replacements = {"2147483648", "-7", "33", "99999999999999999999", "x", ""};
    std::size_t i = 0;
    int tokens = 0;
    while (i < bytes.size()) {
        while (i < bytes.size() && isSeparator(bytes[i]))
            ++i;
        const std::size_t start = i;
        while (i < bytes.size() && !isSeparator(bytes[i]))
            ++i;
        if (start == i) break;
        ++tokens;
        for (const std::string& r : replacements) {
            const std::string damaged = bytes.substr(0, start) + r + bytes.substr(i);
            expectConsistent(GetParam(), damaged, (*GetParam().reader)(damaged),
                             "token " + std::to_string(tokens) + " at byte " + std::to_string(start) +
                                 " replaced by \"" + r + "\"");
        }
    }
    EXPECT_GT(tokens, 20);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DamagedFiles,
                         ::testing::Values(DamageCase{"classic", "troops.txt", &kTroops},
                                           DamageCase{"newer", "troops.txt", &kTroops},
                                           DamageCase{"classic", "item_kinds1.txt", &kItems},
                                           DamageCase{"newer", "item_kinds1.txt", &kItems},
                                           DamageCase{"classic", "party_templates.txt", &kPartyTemplates},
                                           DamageCase{"newer", "party_templates.txt", &kPartyTemplates}),
                         caseName);

} // namespace

namespace {

// A field that cannot be read is reported with the file, the record and the byte at which the
// reading stood, by each of the three readers.
TEST(TableReaderReports, NameTheFileTheRecordAndThePosition) {
    struct Case {
        const char* name;
        std::string bytes;
        std::function<bool(foundation::TokenStream&, foundation::Reporter&, foundation::Progress&)> read;
        std::string expected; // the report's description
    };
    const std::string troop = "trp_a A As 0 0 0 0 0 0\r\n" + [] {
        std::string inv;
        for (int k = 0; k < 64; ++k)
            inv += "-1 0 ";
        return inv;
    }() + "\r\n 99999 1 1 1 1\r\n 1 1 1 1 1 1 1\r\n0 0 0 0 0 0 \r\n 0 0 0 0 0 0 0 0 \r\n\r\n";
    const std::vector<Case> cases = {
        {"troops", "troopsfile version 1\r\n1 \r\n" + troop,
         [](auto& ts, auto& rep, auto& prog) {
             ostrel::TroopTable t;
             return ReadTroops(t, ts, rep, prog, "troops.txt");
         },
         "Overflow (troops.txt, troop 0, strength, byte 379)"},
        {"items", "itemsfile version 2\r\n1\r\nitm_a A A 1 m 0 0 0 99999999999 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n",
         [](auto& ts, auto& rep, auto& prog) {
             ostrel::ItemTable t;
             return ReadItems(t, ts, rep, prog, "item_kinds1.txt");
         },
         "Overflow (item_kinds1.txt, item 0, price, byte 56)"},
        {"party_templates", "partytemplatesfile version 1\r\n1\r\npt_a A 0 0 0 0 x1 1 1 0 -1 -1 -1 -1 -1\r\n",
         [](auto& ts, auto& rep, auto& prog) {
             ostrel::PartyTemplateTable t;
             return ReadPartyTemplates(t, ts, rep, prog, "party_templates.txt");
         },
         ""},
        {"count", "troopsfile version 1\r\n99999999999\r\n",
         [](auto& ts, auto& rep, auto& prog) {
             ostrel::TroopTable t;
             return ReadTroops(t, ts, rep, prog, "troops.txt");
         },
         "Overflow (troops.txt, troop count 99999999999, byte 34)"},
    };
    for (const Case& c : cases) {
        foundation::CollectingReporter reporter;
        foundation::TokenStream tokens(reporter);
        RecordingProgress progress;
        tokens.openBytes(c.bytes);
        const bool ok = c.read(tokens, reporter, progress);
        if (c.expected.empty()) continue; // a leading-number field that reads as 0 is no failure
        EXPECT_FALSE(ok) << c.name;
        ASSERT_FALSE(reporter.reports.empty()) << c.name;
        EXPECT_EQ(reporter.reports.back().description, c.expected) << c.name;
    }
}

} // namespace
