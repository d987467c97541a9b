/*
 * Reads and writes troops.txt: a header of three words, a troop count, then each troop as a fixed
 * run of tokens, with one more token (the image) when the header reads "troopsfile version 2".
 * Reading goes through TroopFieldReader, whose StopRead throw is caught by ReadTroopsUnguarded and
 * turned into a logged failure that marks the table incomplete. Writing builds every entry with
 * appendEntry, shared by the file and the clipboard text; FormatTroopFile checks the table and
 * each field before any text is returned, and saveTroopFile passes that text to BackupAndReplace.
 * The public functions run their unguarded work through Guarded, and GetSkill and PutSkill act on
 * the troop at gTroopIndex.
 */
#include "troops/troop_file.h"

#include <string>
#include <utility>

#include "foundation/files.h"
#include "foundation/u64.h"
#include "shell/module_text.h"

namespace ostrel {

namespace {

constexpr const char* kModule = "Functions";
// Tokens per troop without an image, in readTroop's order: 9 texts and numbers of the first line,
// 128 for an item and a modifier per inventory slot, 5 attributes, 7 proficiencies, 6 skill words
// and 8 face key words, 163 in all; the count check uses it to refuse a count the rest of the file
// cannot fill.
constexpr int kClassicTokensPerTroop = 9 + 128 + 5 + 7 + 6 + 8;

// A reading that cannot go on: reported by the reader with the troop and field it concerns.
struct StopRead {
    // An error code, later given to ErrorDescription for the message.
    int number;
    // Name of the field being read, put into the report with the troop number.
    std::string field;
};

// Text fields are taken as the token stands; numeric fields throw StopRead when IntToken32 or
// IntToken16 yields no value, so the first bad number ends the whole read.
class TroopFieldReader {
  public:
    explicit TroopFieldReader(TableTokenReader& r) : r_(r) {}
    void text(std::string& into) { into.assign(r_.word()); }
    std::int32_t int32(const char* field) {
        auto v = IntToken32(r_.word());
        if (!v) throw StopRead{foundation::err::Overflow, field};
        return *v;
    }
    std::int16_t int16(const char* field) {
        auto v = IntToken16(r_.word());
        if (!v) throw StopRead{foundation::err::Overflow, field};
        return *v;
    }
    void numberText(std::string& into) { AssignNumberText(into, r_.word()); }

  private:
    TableTokenReader& r_;
};

// The order here must match appendEntry and kClassicTokensPerTroop, or a saved file reads back
// shifted. dispName starts as the TXT name, so a troop has a shown name even when no display names
// are applied later.
void readTroop(TroopFieldReader& f, TroopRecord& t, bool withImage) {
    f.text(t.id);
    f.text(t.name);
    f.text(t.pluralName);
    t.dispName = t.name;
    if (withImage) f.text(t.image);
    f.text(t.flags);
    t.scene = f.int32("scene");
    t.reserved = f.int32("reserved");
    t.faction = f.int32("faction");
    f.text(t.upgrade1);
    f.text(t.upgrade2);
    for (InventorySlot& slot : t.inventory) {
        slot.itemId = f.int32("inventory");
        slot.modifier = f.int32("inventory");
    }
    t.strength = f.int16("strength");
    t.agility = f.int16("agility");
    t.intelligence = f.int16("intelligence");
    t.charisma = f.int16("charisma");
    t.level = f.int16("level");
    for (std::string& w : t.wp)
        f.text(w);
    for (std::string& w : t.skillWords)
        f.numberText(w);
    for (std::string& w : t.faceKey1)
        f.text(w);
    for (std::string& w : t.faceKey2)
        f.text(w);
    // A record just read counts as unedited.
    t.edited = false;
}

// Upper bound of an entry's length: its texts, its numbers at their longest, the separators.
std::size_t entryBound(const TroopRecord& t) {
    // Every text field counts at its own length; the numbers are bounded below.
    std::size_t n = t.id.size() + t.name.size() + t.pluralName.size() + t.image.size() + t.flags.size() +
                    t.upgrade1.size() + t.upgrade2.size();
    for (const auto& w : t.wp)
        n += w.size();
    for (const auto& w : t.skillWords)
        n += w.size();
    for (const auto& w : t.faceKey1)
        n += w.size();
    for (const auto& w : t.faceKey2)
        n += w.size();
    // 136 numbers go through putInt (scene, reserved, faction, 128 inventory values, 5
    // attributes), each at most kIntTextMax long; the separators and line ends of one entry come
    // to about 184 characters, within the 200 added.
    return n + (3 + 128 + 5) * kIntTextMax + 200;
}

// Writes seven lines: the texts and first numbers, the inventory, the attributes, the
// proficiencies, the skill words, the face keys, and an empty line that only the file form adds.
void appendEntry(std::string& out, const TroopRecord& t, TroopEdition edition, bool clipboard) {
    RecordWriter w(out, entryBound(t));
    w.put(t.id);
    w.put(' ');
    w.put(t.name);
    w.put(' ');
    w.put(t.pluralName);
    w.put(' ');
    if (edition == TroopEdition::WithImage) {
        w.put(t.image);
        w.put(' ');
    }
    w.put(t.flags);
    w.put(' ');
    w.putInt(t.scene);
    w.put(' ');
    w.putInt(t.reserved);
    w.put(' ');
    w.putInt(t.faction);
    w.put(' ');
    w.put(t.upgrade1);
    w.put(' ');
    w.put(t.upgrade2);
    // The inventory and attribute lines start with two blanks, and every inventory value is
    // followed by a blank, the last one included.
    w.put("\r\n  ");
    for (const InventorySlot& slot : t.inventory) {
        w.putInt(slot.itemId);
        w.put(' ');
        w.putInt(slot.modifier);
        w.put(' ');
    }
    w.put("\r\n  ");
    w.putInt(t.strength);
    w.put(' ');
    w.putInt(t.agility);
    w.put(' ');
    w.putInt(t.intelligence);
    w.put(' ');
    w.putInt(t.charisma);
    w.put(' ');
    w.putInt(t.level);
    w.put("\r\n");
    // Here each proficiency is preceded by a blank rather than followed by one.
    for (const std::string& p : t.wp) {
        w.put(' ');
        w.put(p);
    }
    w.put("\r\n");
    for (const std::string& k : t.skillWords) {
        w.put(k);
        w.put(' ');
    }
    w.put("\r\n  ");
    for (const std::string& f : t.faceKey1) {
        w.put(f);
        w.put(' ');
    }
    // The clipboard form puts one extra blank between the two face key groups.
    if (clipboard) w.put(' ');
    for (const std::string& f : t.faceKey2) {
        w.put(f);
        w.put(' ');
    }
    w.put("\r\n");
    if (!clipboard) w.put("\r\n");
}

// The id is quoted by QuoteForReport with a limit of 80, so a long or odd id cannot swamp the
// message.
std::string recordName(std::int32_t i, const TroopRecord& t) {
    return "troop " + std::to_string(i) + " (" + foundation::QuoteForReport(t.id, 80) + ")";
}

} // namespace

// A count of -1 stands for no table read; the load functions save gTroopIndex before this and put
// it back after.
void TroopTable::reset() {
    gTroops.clear();
    gTroopCount = -1;
    gTroopHeader = {};
    gTroopIndex = -1;
    incomplete = false;
}

// Any other header, including an empty one after reset, counts as Classic.
TroopEdition TroopEditionOf(const std::array<std::string, 3>& header) {
    return header[0] == "troopsfile" && header[1] == "version" && header[2] == "2" ? TroopEdition::WithImage
                                                                                   : TroopEdition::Classic;
}

static bool ReadTroopsUnguarded(TroopTable& table, foundation::TokenStream& tokens,
                                foundation::Reporter& reporter, foundation::Progress& progress,
                                std::string_view sourceName) {
    // The selection survives the reset so a reload keeps the troop that was shown.
    const std::int32_t selected = table.gTroopIndex;
    table.reset();
    table.gTroopIndex = selected;
    const std::string source(sourceName);
    // Each failure after this point logs, flags the table incomplete and returns false;
    // CheckTableWritable later gets that flag and can refuse to save a half-read table.
    auto fail = [&](int number, const std::string& description) {
        logErr(reporter, kModule, "LoadTroopFile", number, description);
        table.incomplete = true;
        return false;
    };
    auto pastEnd = [&](const std::string& where) {
        return fail(foundation::err::InputPastEnd,
                    std::string(foundation::ErrorDescription(foundation::err::InputPastEnd)) + " (" + source +
                        " ends " + where + ")");
    };

    TableTokenReader r(tokens);
    for (std::string& w : table.gTroopHeader)
        w.assign(r.word());
    const std::string countText(r.word());
    const std::string countShown = foundation::QuoteForReport(countText);
    // A count below what the file holds (or no number at all, which reads as 0) would make a
    // save drop the rest of the file.
    auto moreThanCounted = [&] {
        return fail(0, source + " holds more after its last troop than its count of " + countShown +
                           " says; the table is not saved, to keep the file whole");
    };
    // Checked after the count word is taken, so a file with only a header, or less, ends here.
    if (r.pastEnd()) return pastEnd("before the troop count");
    const auto count = IntToken32(countText);
    if (!count)
        return fail(foundation::err::Overflow, "Overflow (" + source + ": troop count " + countShown + ")");
    const bool withImage = TroopEditionOf(table.gTroopHeader) == TroopEdition::WithImage;
    const std::int64_t perTroop = kClassicTokensPerTroop + (withImage ? 1 : 0);
    // The product is formed in 64 bits, so a huge count cannot wrap. Example: 38 troops without
    // images need 38 × 163 = 6194 tokens; fewer left fails before anything is resized.
    if (*count < 0 || *count * perTroop > TokensLeft(tokens)) {
        return fail(foundation::err::SubscriptOutOfRange, "Subscript out of range (" + source +
                                                              ": troop count " + countShown +
                                                              " is negative or more than the file can hold)");
    }
    table.gTroopCount = *count;
    // The vector holds one record more than the count; only the first count records are read here
    // and written on save.
    table.gTroops.resize(static_cast<std::size_t>(*count) + 1);
    progress.setMaximum(*count);
    progress.pumpEvents();

    TroopFieldReader f(r);
    std::int32_t i = 0;
    try {
        std::string inform;
        for (; i < *count; ++i) {
            progress.setValue(i);
            inform.assign("Load... ");
            AppendInt(inform, i);
            inform += " .\r\n";
            progress.setInformText(inform);
            TroopRecord& t = table.gTroops[static_cast<std::size_t>(i)];
            t.index = i;
            readTroop(f, t, withImage);
            // Stopping here leaves i at the troop whose fields ran out, which the message below
            // names.
            if (r.pastEnd()) break;
        }
    } catch (const StopRead& stop) {
        return fail(stop.number, std::string(foundation::ErrorDescription(stop.number)) + " (" + source +
                                     ", troop " + std::to_string(i) + ", " + stop.field + ")");
    }
    if (r.pastEnd()) return pastEnd("inside troop " + std::to_string(i) + " of " + std::to_string(*count));
    // Tokens left after the last counted troop would be lost on a save, so the read fails and the
    // table is flagged.
    if (r.moreTokens()) return moreThanCounted();
    progress.setInformText("Load OK.\r\n");
    return true;
}

// A failed open leaves the table reset (count -1) but with the selection kept. The token stream is
// closed whether the read succeeded or not.
static bool LoadTroopFileUnguarded(TroopTable& table, ModuleEnv& env, std::string_view fileName) {
    const std::int32_t selected = table.gTroopIndex;
    table.reset();
    table.gTroopIndex = selected;
    std::string path;
    if (OpenModuleTxt(env, fileName, "LoadTroopFile", true, path) != TxtOpen::Opened) return false;
    const bool ok = ReadTroops(table, env.tokens, env.reporter, env.progress, fileName);
    env.tokens.close();
    return ok;
}

std::string TroopEntryText(const TroopRecord& troop, TroopEdition edition) {
    std::string out;
    appendEntry(out, troop, edition, false);
    return out;
}

std::string TroopClipboardText(const TroopRecord& troop, TroopEdition edition) {
    std::string out;
    appendEntry(out, troop, edition, true);
    return out;
}

// Returns the first field that would break the file's blank-separated layout, such as "field wp(2)
// is empty or holds a blank or line break", or nothing when every field passes IsTokenText; the
// image is checked only for the edition that writes it.
std::optional<std::string> BadTroopField(const TroopRecord& t, TroopEdition edition) {
    auto field = [](std::string name) {
        return "field " + name + " is empty or holds a blank or line break";
    };
    auto indexed = [](const char* name, std::size_t k) {
        return std::string(name) + "(" + std::to_string(k) + ")";
    };
    if (!IsTokenText(t.id)) return field("id");
    if (!IsTokenText(t.name)) return field("name");
    if (!IsTokenText(t.pluralName)) return field("pluralName");
    if (edition == TroopEdition::WithImage && !IsTokenText(t.image)) return field("image");
    if (!IsTokenText(t.flags)) return field("flags");
    if (!IsTokenText(t.upgrade1)) return field("upgrade1");
    if (!IsTokenText(t.upgrade2)) return field("upgrade2");
    for (std::size_t k = 0; k < t.wp.size(); ++k)
        if (!IsTokenText(t.wp[k])) return field(indexed("wp", k));
    for (std::size_t k = 0; k < t.skillWords.size(); ++k)
        if (!IsTokenText(t.skillWords[k])) return field(indexed("skillWords", k));
    for (std::size_t k = 0; k < 4; ++k)
        if (!IsTokenText(t.faceKey1[k])) return field(indexed("faceKey1", k));
    for (std::size_t k = 0; k < 4; ++k)
        if (!IsTokenText(t.faceKey2[k])) return field(indexed("faceKey2", k));
    return std::nullopt;
}

// Produces the whole file in memory, so a troop rejected part way through means no text at all and
// nothing is written.
static std::optional<std::string> FormatTroopFileUnguarded(TroopTable& table, foundation::Reporter& reporter,
                                                           std::string_view fileName) {
    if (!CheckTableWritable({"saveTroopFile", "troop", "troops", table.gTroopCount, table.gTroops.size(),
                             table.incomplete, table.gTroopHeader},
                            reporter, fileName))
        return std::nullopt;
    const TroopEdition edition = TroopEditionOf(table.gTroopHeader);
    std::string out;
    // About 800 bytes per troop is only a reserve; longer entries still grow the string.
    out.reserve(static_cast<std::size_t>(table.gTroopCount) * 800 + 64);
    out += table.gTroopHeader[0];
    out += ' ';
    out += table.gTroopHeader[1];
    out += ' ';
    out += table.gTroopHeader[2];
    out += "\r\n";
    AppendInt(out, table.gTroopCount);
    // The count line ends with a blank before its line end.
    out += " \r\n";
    for (std::int32_t i = 0; i < table.gTroopCount; ++i) {
        TroopRecord& t = table.gTroops[static_cast<std::size_t>(i)];
        // An id without the "trp_" prefix gets it in the table itself, before its fields are
        // checked, so the change stays even when the save is refused; compare also handles ids
        // shorter than four characters.
        if (t.id.compare(0, 4, "trp_") != 0) t.id.insert(0, "trp_");
        if (auto bad = BadTroopField(t, edition)) {
            logErr(reporter, kModule, "saveTroopFile", "0",
                   std::string(fileName) + " not saved: " + recordName(i, t) + ": " + *bad + ".");
            return std::nullopt;
        }
        appendEntry(out, t, edition, false);
    }
    return out;
}

static bool saveTroopFileUnguarded(TroopTable& table, ModuleEnv& env, std::string_view fileName) {
    // A count of -1 (no table) leaves the progress maximum as it was; FormatTroopFile then refuses
    // the table.
    if (table.gTroopCount >= 0) env.progress.setMaximum(table.gTroopCount);
    auto text = FormatTroopFile(table, env.reporter, fileName);
    if (!text) return false;
    env.progress.setValue(table.gTroopCount > 0 ? table.gTroopCount - 1 : 0);
    // The path is ModPath and the file name joined as text with nothing placed between them.
    const std::string path = env.settings.ModPath + std::string(fileName);
    if (!foundation::BackupAndReplace(PathFromUtf8(path), *text, PathFromUtf8(env.settings.ModPath),
                                      env.clock, env.reporter, kModule, "saveTroopFile"))
        return false;
    env.progress.setInformText("save ok.\r\n");
    return true;
}

// With no troop selected (-1) the answer is 0 and nothing is logged; any other out-of-range index
// or a skill outside 1 to 42 is logged as out of range.
std::int32_t GetSkill(const TroopTable& table, int skillNo, foundation::Reporter& reporter) {
    const std::int32_t t = table.gTroopIndex;
    if (t == -1) return 0;
    if (t < 0 || static_cast<std::size_t>(t) >= table.gTroops.size() || skillNo < 1 || skillNo > 42) {
        logErr(reporter, kModule, "GetSkill", foundation::err::SubscriptOutOfRange,
               foundation::ErrorDescription(foundation::err::SubscriptOutOfRange));
        return 0;
    }
    // Skills are 4-bit fields, eight to a decimal word. Example: skill 10 gives w = 1 and n = 1,
    // so bits 4 to 7 of skillWords[1].
    const int w = (skillNo - 1) / 8;
    const int n = (skillNo - 1) % 8;
    const foundation::U64 word = foundation::U64FromDecimal(
        table.gTroops[static_cast<std::size_t>(t)].skillWords[static_cast<std::size_t>(w)]);
    return static_cast<std::int32_t>((word >> (4 * n)) & 0xF);
}

// Changes only the troop at gTroopIndex; a value outside 0 to 15 is logged and stored nowhere.
void PutSkill(TroopTable& table, std::int16_t value, int skillNo, foundation::Reporter& reporter) {
    const std::int32_t t = table.gTroopIndex;
    if (t == -1) return;
    if (t < 0 || static_cast<std::size_t>(t) >= table.gTroops.size() || skillNo < 1 || skillNo > 42) {
        logErr(reporter, kModule, "PutSkill", foundation::err::SubscriptOutOfRange,
               foundation::ErrorDescription(foundation::err::SubscriptOutOfRange));
        return;
    }
    if (value < 0 || value > 15) {
        logErr(reporter, kModule, "PutSkill", 5,
               "Invalid procedure call or argument (skill value " + std::to_string(value) + ")");
        return;
    }
    const int w = (skillNo - 1) / 8;
    const int n = (skillNo - 1) % 8;
    std::string& text = table.gTroops[static_cast<std::size_t>(t)].skillWords[static_cast<std::size_t>(w)];
    // The word is cut to its low 32 bits before the field is replaced, so any higher bits held in
    // the text are dropped by the first write.
    foundation::U64 word = foundation::U64FromDecimal(text) & 0xFFFFFFFFull;
    word &= ~(foundation::U64{0xF} << (4 * n));
    // Example: skill 10 set to 6 clears 0xF0 in word 1 and then ORs in 0x60.
    word |= static_cast<foundation::U64>(value) << (4 * n);
    text = foundation::U64ToDecimal(word);
}

std::string getTXTID(std::int16_t tag, std::int32_t number) {
    // The tag's low byte becomes the top byte; the number is added through its decimal text,
    // where a minus sign counts as a zero digit.
    const foundation::U64 top = static_cast<foundation::U64>(static_cast<std::uint16_t>(tag) & 0xFF) << 56;
    // Example: tag 5 and number 12 give 5 × 2^56 = 360287970189639680, plus 12, so the text
    // "360287970189639692".
    return foundation::U64ToDecimal(
        foundation::U64Add(top, foundation::U64FromDecimal(std::to_string(number))));
}

static bool LoadTroopCSVFileUnguarded(TroopTable& table, ModuleEnv& env, std::string_view fileName,
                                      int* namedCount) {
    // Zeroed first, so a caller sees 0 when the CSV cannot be read.
    if (namedCount) *namedCount = 0;
    auto text = ReadDisplayNameCsv(env, fileName, "LoadTroopCSVFile");
    if (!text) return false;
    return ApplyDisplayNames(table.gTroops, table.gTroopCount, *text, env.reporter, "LoadTroopCSVFile",
                             namedCount);
}

// A false result, from a failure inside or from Guarded, also flags the table incomplete and has
// ExplainFailedTableRead report on the tokens and source.
bool ReadTroops(TroopTable& table, foundation::TokenStream& tokens, foundation::Reporter& reporter,
                foundation::Progress& progress, std::string_view sourceName) {
    auto result = Guarded(reporter, "LoadTroopFile", false,
                          [&] { return ReadTroopsUnguarded(table, tokens, reporter, progress, sourceName); });
    if (!result) {
        table.incomplete = true;
        foundation::ExplainFailedTableRead(reporter, tokens, "LoadTroopFile", sourceName);
    }
    return result;
}

bool LoadTroopFile(TroopTable& table, ModuleEnv& env, std::string_view fileName) {
    return Guarded(env.reporter, "LoadTroopFile", false,
                   [&] { return LoadTroopFileUnguarded(table, env, fileName); });
}

// Nothing is returned on any refusal, and then saveTroopFile writes no file.
std::optional<std::string> FormatTroopFile(TroopTable& table, foundation::Reporter& reporter,
                                           std::string_view fileName) {
    return Guarded(reporter, "saveTroopFile", std::optional<std::string>(),
                   [&] { return FormatTroopFileUnguarded(table, reporter, fileName); });
}

bool saveTroopFile(TroopTable& table, ModuleEnv& env, std::string_view fileName) {
    return Guarded(env.reporter, "saveTroopFile", false,
                   [&] { return saveTroopFileUnguarded(table, env, fileName); });
}

bool LoadTroopCSVFile(TroopTable& table, ModuleEnv& env, std::string_view fileName, int* namedCount) {
    return Guarded(env.reporter, "LoadTroopCSVFile", false,
                   [&] { return LoadTroopCSVFileUnguarded(table, env, fileName, namedCount); });
}

} // namespace ostrel
