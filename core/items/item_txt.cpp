/*
 * Reads and writes the item table file, using one field walk, VisitItem, with different visitors
 * that read, count tokens, compare, bound, write, check fields or list fields. Because reading and
 * writing share this field order, they stay in step. ReadItems resets the table and marks it
 * incomplete. It then reads the header and count, checks the count against the tokens left, and
 * reads each record, clearing the mark only after the final check passes and the source bytes are
 * kept. FormatItemFile checks that the table can be written, emits header and count, and passes
 * each record to a SourceTextWriter along with a fresh rendering and a re-read comparison.
 */
#include "core/items/item_txt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "core/foundation/files.h"
#include "core/foundation/u64.h"
#include "core/items/item_description.h"
#include "core/module/display_names.h"
#include "core/module/table_io.h"

namespace ostrel {

namespace {

constexpr const char* kModule = "Functions";

void readItem(TableReader& r, ItemRecord& it, ItemEdition edition) {
    VisitItem(ReadVisitor(r), edition, it);
    // The freshly read values become the unchanged state that a later save compares against.
    it.edited = false;
}

// The fewest tokens an item of the edition takes.
std::int64_t minTokens(ItemEdition edition) {
    // A default record has zero mesh, faction and trigger counts, so counting its tokens gives the
    // smallest entry of the edition.
    const ItemRecord fewest;
    TokenCountVisitor c;
    VisitItem(c, edition, fewest);
    return c.tokens;
}

// The values the file holds of an item (the editor's own members, such as its display name, and
// slots beyond the counts aside).
bool sameFileValues(const ItemRecord& a, const ItemRecord& b, ItemEdition edition) {
    SameValuesVisitor same;
    VisitItem(same, edition, a, b);
    return same.same;
}

// The BoundVisitor pass runs first so that the RecordWriter gets its bound before the WriteVisitor
// pass emits the entry.
void appendEntry(std::string& out, const ItemRecord& it, ItemEdition edition, std::string_view eol = "\r\n") {
    BoundVisitor bound;
    VisitItem(bound, edition, it);
    RecordWriter w(out, bound.bound);
    VisitItem(WriteVisitor(w, eol, false), edition, it);
}

} // namespace

void ItemTable::reset() {
    gItems.clear();
    source.clear();
    gItemCount = -1;
    // Clearing the header as well as the items makes an old header unable to choose the edition of
    // the next load.
    gItemHeader = {};
    incomplete = false;
}

ItemEdition ItemEditionOf(const std::array<std::string, 3>& header) {
    // Any header other than exactly these three tokens falls back to Classic.
    return header[0] == "itemsfile" && header[1] == "version" && header[2] == "3" ? ItemEdition::WithFactions
                                                                                  : ItemEdition::Classic;
}

int ItemTypeCode(std::string_view flags) {
    // Only the low byte is kept, so flags "257" gives type code 1.
    return static_cast<int>(foundation::U64FromDecimal(flags) & 0xFF);
}

bool IsWeightNumber(std::string_view weight) {
    return IsSixDecimalsNumber(weight);
}

std::string FormatWeight(std::string_view weight) {
    return FormatSixDecimals(weight);
}

bool ReadItems(ItemTable& table, foundation::TokenStream& tokens, foundation::Reporter& reporter,
               foundation::Progress& progress, std::string_view sourceName) {
    const bool ok = Guarded(reporter, "LoadItemFile", false, [&] {
        table.reset();
        // The table stays incomplete on every early return, so a partly read table cannot be
        // saved.
        table.incomplete = true; // until the last check passed

        TableReader r(tokens, reporter, sourceName, "LoadItemFile", "item");
        std::string countText;
        // The edition is known from the header only, so the bound below takes the smaller layout.
        const auto count = r.headerAndCount(table.gItemHeader, minTokens(ItemEdition::Classic), countText);
        if (!count) return false;
        const ItemEdition edition = ItemEditionOf(table.gItemHeader);
        // A count whose smallest possible entries need more tokens than remain is rejected before
        // the resize below can allocate for it.
        if (*count * minTokens(edition) > TokensLeft(tokens))
            return r.fail(foundation::err::SubscriptOutOfRange,
                          "item count " + foundation::QuoteForReport(countText) +
                              " is negative or more than the file can hold");
        table.gItemCount = *count;
        table.gItems.resize(static_cast<std::size_t>(*count));
        progress.setMaximum(*count);

        try {
            std::string inform;
            for (std::int32_t i = 0; i < *count; ++i) {
                // The item reports name the item being read in the procedure too.
                r.startRecord(i);
                r.setProcedure("LoadItemFile [n=" + std::to_string(i) + "]");
                progress.setValue(i);
                inform.assign("Load... ");
                AppendInt(inform, i);
                inform += ".\r\n";
                progress.setInformText(inform);
                ItemRecord& it = table.gItems[static_cast<std::size_t>(i)];
                // The record's number is 16-bit: the table holds at most 32768 items.
                if (i > 32767) r.stop(foundation::err::Overflow, "item number");
                it.index = static_cast<std::int16_t>(i);
                readItem(r, it, edition);
                // Reading past the token end stops the loop; finish below decides whether the
                // table is complete.
                if (r.pastEnd()) break;
            }
        } catch (const TableReader::Stop& stop) {
            return r.fail(stop);
        }
        // After running past the end, the procedure keeps its "[n=i]" name, so the failure report
        // names the item being read.
        if (!r.pastEnd()) r.setProcedure("LoadItemFile");
        if (!r.finish(*count, countText)) return false;
        // The kept source lets a later save reuse the bytes of items that were not changed.
        table.source = r.keptSource(table.gItemHeader, *count);
        table.incomplete = false;
        progress.setInformText("load ok.\r\n");
        return true;
    });
    if (!ok) {
        // Set again because a failure raised outside the lambda's own returns may not have reached
        // the mark at the top.
        table.incomplete = true;
        foundation::ExplainFailedTableRead(reporter, tokens, "LoadItemFile", sourceName);
    }
    return ok;
}

bool LoadItemFile(ItemTable& table, ModuleEnv& env, std::string_view fileName) {
    return Guarded(env.reporter, "LoadItemFile", false, [&] {
        // The reset comes before the file is opened, so a missing or unreadable file leaves no
        // items from an earlier module.
        table.reset();
        return LoadTableFile(env, fileName, "LoadItemFile", false, [&](foundation::TokenStream& tokens) {
            return ReadItems(table, tokens, env.reporter, env.progress, fileName);
        });
    });
}

std::string ItemEntryText(const ItemRecord& item, ItemEdition edition) {
    std::string out;
    appendEntry(out, item, edition);
    return out;
}

std::optional<std::string> BadItemField(const ItemRecord& it, ItemEdition edition) {
    TokenCheckVisitor check;
    VisitItem(check, edition, it);
    return check.bad;
}

std::vector<const Field*> ItemFields(ItemEdition edition) {
    ItemRecord one;
    // A single faction slot makes the walk visit the faction field, so the list contains it.
    one.factions.resize(1);
    FieldListVisitor list;
    VisitItem(list, edition, std::as_const(one));
    return list.fields;
}

std::optional<std::string> FormatItemFile(const ItemTable& table, foundation::Reporter& reporter,
                                          std::string_view fileName) {
    return Guarded(
        reporter, "saveItemfile", std::optional<std::string>(), [&]() -> std::optional<std::string> {
            if (!CheckTableWritable({"saveItemfile", "item", "items", table.gItemCount, table.gItems.size(),
                                     table.incomplete, table.gItemHeader},
                                    reporter, fileName))
                return std::nullopt;
            const ItemEdition edition = ItemEditionOf(table.gItemHeader);
            std::string out;
            // With kept source, the old text plus some slack is reserved; otherwise about 320
            // bytes per item.
            out.reserve(table.source.kept() ? table.source.text->size() + 4096
                                            : static_cast<std::size_t>(table.gItemCount) * 320 + 64);
            // The writer is told whether the kept source's header gives the same edition as the
            // table's current header.
            SourceTextWriter writer(table.source, ItemEditionOf(table.source.header) == edition, out);
            writer.header(table.gItemHeader);
            writer.count(table.gItemCount, "");
            RecordRereader again;
            ItemRecord asRead;
            for (std::int32_t i = 0; i < table.gItemCount; ++i) {
                const ItemRecord& it = table.gItems[static_cast<std::size_t>(i)];
                // The first item that cannot be written ends the whole save with nullopt, so no
                // partial file text is returned.
                if (auto bad = BadItemField(it, edition)) {
                    logErr(reporter, kModule, "saveItemfile", "0",
                           std::string(fileName) + " not saved: item " + std::to_string(i) + " (" +
                               foundation::QuoteForReport(it.id, 80) + "): " + *bad + ".");
                    return std::nullopt;
                }
                writer.record(
                    static_cast<std::size_t>(i),
                    [&](std::string& o, std::string_view eol) { appendEntry(o, it, edition, eol); },
                    [&](std::string_view bytes) {
                        // The kept bytes are re-read into asRead and compared only on the values
                        // the file holds, so a changed display name or edited mark does not count
                        // as a change.
                        return again.read(bytes, [&](TableReader& r) { readItem(r, asRead, edition); }) &&
                               sameFileValues(it, asRead, edition);
                    });
            }
            return out;
        });
}

bool saveItemfile(ItemTable& table, ModuleEnv& env, std::string_view fileName) {
    return Guarded(env.reporter, "saveItemfile", false, [&] {
        return SaveTableFile(
            env, fileName, "saveItemfile", table.gItemCount,
            [&] { return FormatItemFile(table, env.reporter, fileName); }, "save ok\r\n");
    });
}

} // namespace ostrel
