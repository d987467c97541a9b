/*
 * Generates a large, deterministic module on disk for benchmarks. One Random, seeded from the
 * options, is handed in turn to makeTroops, makeItems and makePartyTemplates, so equal options
 * give equal records. The core formatters turn the tables into text, and writeFile puts that text
 * under the module folder. namesCsv supplies the display-name files under languages/<code>. The
 * result carries both folders and the formatted sizes.
 */
#include "bench/module_data/synthetic_module.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include "core/foundation/report.h"
#include "core/items/item_names.h"
#include "core/items/item_txt.h"
#include "core/party_templates/pt_txt.h"
#include "core/troops/troop_names.h"
#include "core/troops/troop_ops.h"
#include "core/troops/troop_txt.h"

namespace ostrel_bench {

namespace fs = std::filesystem;

namespace {

class Random {
  public:
    // Since seed is at most 2^32-1, the product stays below 2^64 and adding 1 never wraps, so the
    // state is never zero; a zero state would make next() return zero forever.
    explicit Random(std::uint32_t seed) : s_(seed * 2654435761ull + 1) {}
    std::uint64_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 7;
        s_ ^= s_ << 17;
        return s_;
    }
    // n must be positive; the result lies in 0..n-1, so below(30) gives a faction number from 0 to
    // 29.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    std::string word64() { return std::to_string(next()); }

  private:
    std::uint64_t s_;
};

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

ostrel::TroopTable makeTroops(const SyntheticModuleOptions& o, Random& rnd) {
    ostrel::TroopTable t;
    t.gTroopHeader = {"troopsfile", "version", o.newerEdition ? "2" : "1"};
    t.gTroopCount = o.troops;
    // One record more than gTroopCount is allocated; the loop fills only the first o.troops and
    // leaves the last one default-constructed.
    t.gTroops.resize(static_cast<std::size_t>(o.troops) + 1);
    for (int i = 0; i < o.troops; ++i) {
        ostrel::TroopRecord& r = t.gTroops[static_cast<std::size_t>(i)];
        const std::string n = std::to_string(i);
        r.id = "trp_synthetic_" + n;
        r.name = "Synthetic_Troop_" + n;
        r.pluralName = "Synthetic_Troops_" + n;
        // Only every tenth troop (0, 10, 20, ...) gets a random image word.
        r.image = i % 10 == 0 ? rnd.word64() : "0";
        r.flags = rnd.word64();
        r.faction = rnd.below(30);
        // Builds short upgrade chains: 0 upgrades to 1, 1 to 2, 2 to nothing, 3 to 4, and the last
        // troop never upgrades.
        r.upgrade1 = i + 1 < o.troops && i % 3 != 2 ? std::to_string(i + 1) : "0";
        r.upgrade2 = "0";
        // The first 0 to 19 slots hold random items, slots 0, 5, 10 and 15 with a fixed second
        // word; the other slots are empty (-1, 0).
        const int carried = rnd.below(20);
        for (int s = 0; s < 64; ++s) {
            r.inventory[static_cast<std::size_t>(s)] =
                s < carried ? ostrel::InventorySlot{rnd.below(o.items), s % 5 == 0 ? 1342177280 : 0}
                            : ostrel::InventorySlot{-1, 0};
        }
        r.strength = static_cast<std::int16_t>(5 + rnd.below(25));
        r.agility = static_cast<std::int16_t>(5 + rnd.below(25));
        r.intelligence = static_cast<std::int16_t>(4 + rnd.below(10));
        r.charisma = static_cast<std::int16_t>(4 + rnd.below(10));
        r.level = static_cast<std::int16_t>(1 + rnd.below(60));
        for (auto& w : r.wp)
            w = std::to_string(20 + rnd.below(280));
        for (auto& w : r.skillWords)
            w = std::to_string(rnd.next() & 0xFFFFFFFFu);
        r.faceKey1 = {rnd.word64(), rnd.word64(), std::to_string(rnd.below(2000000)), "0"};
        r.faceKey2 = {i % 2 ? rnd.word64() : "0", i % 2 ? rnd.word64() : "0", "0", "0"};
    }
    return t;
}

ostrel::ItemTable makeItems(const SyntheticModuleOptions& o, Random& rnd) {
    ostrel::ItemTable t;
    t.gItemHeader = {"itemsfile", "version", o.newerEdition ? "3" : "2"};
    t.gItemCount = o.items;
    t.gItems.resize(static_cast<std::size_t>(o.items));
    for (int i = 0; i < o.items; ++i) {
        ostrel::ItemRecord& r = t.gItems[static_cast<std::size_t>(i)];
        const std::string n = std::to_string(i);
        // Wraps to fit int16: item 32768 gets index 0 again.
        r.index = static_cast<std::int16_t>(i % 32768);
        r.id = "itm_synthetic_" + n;
        r.name = "Synthetic_Item_" + n;
        r.textureName = r.name;
        r.meshCount = 1 + rnd.below(3);
        // Each item has 1 to 3 meshes; the first gets flag word "0", the others one fixed word.
        for (int m = 0; m < r.meshCount; ++m) {
            r.meshNames[static_cast<std::size_t>(m)] = "synthetic_mesh_" + n + "_" + std::to_string(m);
            r.meshFlags[static_cast<std::size_t>(m)] = m == 0 ? "0" : "3458764513820540928";
        }
        r.flags = std::to_string(rnd.next() >> 8);
        r.attackActions = rnd.word64();
        r.price = rnd.below(50000);
        r.prefixMask = std::to_string(rnd.next() >> 24);
        // Draws of 17 and 3 give "17.300000", so weights run from 0.0 to 39.9 in six-decimal form.
        r.weight = std::to_string(rnd.below(40)) + "." + std::to_string(rnd.below(10)) + "00000";
        r.abundance = 100;
        r.headArmor = rnd.below(60);
        r.bodyArmor = rnd.below(60);
        r.legArmor = rnd.below(30);
        r.requirement = rnd.below(20);
        r.speedRating = 80 + rnd.below(40);
        r.weaponRange = 50 + rnd.below(150);
        r.thrustDamage = rnd.below(600);
        r.swingDamage = rnd.below(600);
        // Only every seventh item names factions, one to three of them.
        r.factions.resize(static_cast<std::size_t>(i % 7 == 0 ? 1 + rnd.below(3) : 0));
        for (auto& f : r.factions)
            f = std::to_string(rnd.below(30));
        // Every tenth item gets one or two identical trigger lines, each carrying its item number.
        r.triggerCount = i % 10 == 0 ? 1 + rnd.below(2) : 0;
        for (int k = 0; k < r.triggerCount; ++k)
            r.triggerLines[static_cast<std::size_t>(k)] =
                "-50.000000  3 2071 1 1224979098644774912 2072 1 1224979098644774913 1 4 410 " + n +
                " 1224979098644774912 1224979098644774913 ";
    }
    return t;
}

ostrel::PartyTemplateTable makePartyTemplates(const SyntheticModuleOptions& o, Random& rnd) {
    ostrel::PartyTemplateTable t;
    t.gPTHeader = {"partytemplatesfile", "version", "1"};
    t.gPTCount = o.partyTemplates;
    t.gPartyTemplates.resize(static_cast<std::size_t>(o.partyTemplates) + 1);
    for (int i = 0; i < o.partyTemplates; ++i) {
        ostrel::PartyTemplateRecord& r = t.gPartyTemplates[static_cast<std::size_t>(i)];
        const std::string n = std::to_string(i);
        r.id = "pt_synthetic_" + n;
        // Every twentieth template gets a name of the kingdom_<n>_reinforcements_a form; the rest
        // are Synthetic_Party_<n>.
        r.name = i % 20 == 0 ? "kingdom_" + n + "_reinforcements_a" : "Synthetic_Party_" + n;
        r.flags = std::to_string(rnd.next() >> 12);
        r.menu = "0";
        r.faction = std::to_string(rnd.below(30));
        r.personality = std::to_string(rnd.below(400));
        const int used = 1 + rnd.below(6);
        for (int k = 0; k < 6; ++k) {
            auto& m = r.members[static_cast<std::size_t>(k)];
            if (k < used) {
                // Used slots draw a troop index, a count of 1 to 10 and one of 10 to 59; with zero
                // troops the index comes from below(1), so 0. Only the sixth slot's last field is
                // "1".
                m = {rnd.below(o.troops > 0 ? o.troops : 1), 1 + rnd.below(10), 10 + rnd.below(50),
                     k == 5 ? "1" : "0"};
            } else {
                m = {-1, 0, 0, ""};
            }
        }
    }
    return t;
}

// Writes one CRLF line "id|prefix<i>" per record, the id from the record and the number from the
// loop index.
template <class Records> std::string namesCsv(const Records& records, int count, const char* prefix) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        // With 10,000 records, indexes 9, 19, 29 and so on are skipped, leaving 9,000 lines.
        if (i % 10 == 9) continue; // some records have no display name
        out += records[static_cast<std::size_t>(i)].id;
        out += '|';
        out += prefix;
        out += std::to_string(i);
        out += "\r\n";
    }
    return out;
}

} // namespace

SyntheticModule WriteSyntheticModule(const fs::path& gameDir, const SyntheticModuleOptions& o) {
    SyntheticModule out;
    out.gameDir = gameDir;
    out.moduleDir = gameDir / "Modules" / o.moduleName;
    // The three makers share this generator, so their call order fixes the content: swapping two
    // would change both tables.
    Random rnd(o.seed);
    foundation::CollectingReporter reporter;

    ostrel::TroopTable troops = makeTroops(o, rnd);
    ostrel::ItemTable items = makeItems(o, rnd);
    ostrel::PartyTemplateTable pts = makePartyTemplates(o, rnd);
    ostrel::PartySizeScaleSettings noScale;
    auto troopsText = ostrel::FormatTroopFile(troops, reporter);
    auto itemsText = ostrel::FormatItemFile(items, reporter);
    auto ptText = ostrel::FormatPartyTemplateFile(pts, noScale, reporter);
    // Any formatter returning no text aborts the whole module, with the first collected report or
    // "?" as the message.
    if (!troopsText || !itemsText || !ptText)
        throw std::runtime_error("synthetic module: " +
                                 (reporter.reports.empty() ? std::string("?") : reporter.reports[0].text()));

    writeFile(out.moduleDir / "troops.txt", *troopsText);
    writeFile(out.moduleDir / "item_kinds1.txt", *itemsText);
    writeFile(out.moduleDir / "party_templates.txt", *ptText);
    writeFile(out.moduleDir / "module.ini", "works_with_version_max = 1153\r\n");
    // language.txt holds just the language code, and the CSV files go to the folder of that name.
    writeFile(gameDir / "language.txt", o.language);
    const fs::path lang = gameDir / "languages" / o.language;
    writeFile(lang / "troops.csv", namesCsv(troops.gTroops, o.troops, "合成兵种 "));
    writeFile(lang / "item_kinds.csv", namesCsv(items.gItems, o.items, "合成物品 "));
    writeFile(lang / "party_templates.csv", namesCsv(pts.gPartyTemplates, o.partyTemplates, "合成部队 "));
    // Sizes come from the formatted text, which writeFile writes byte for byte.
    out.troopsBytes = troopsText->size();
    out.itemsBytes = itemsText->size();
    out.partyTemplatesBytes = ptText->size();
    return out;
}

} // namespace ostrel_bench
