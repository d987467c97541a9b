// Plain numbers named by their kind: the kinds table against the shipped catalogue, what
// locals and script parameters carry on small scripts files (a wrong kind is never named),
// --why, and decoded modules checked for names that contradict their operation's kind.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/compiled_code/argument_kinds.h"
#include "core/compiled_code/catalogue.h"
#include "core/compiled_code/kind_inference.h"
#include "core/compiled_code/module_decode.h"
#include "core/compiled_code/module_names.h"
#include "core/foundation/files.h"
#include "core/foundation/report.h"
#include "tests/core/converter/test_support.h"

namespace pyrnik {
namespace {

using testing::ReadBytes;

// Loads the operation catalogue from the shipped header_operations.py under the source tree into
// st. Every test here calls it before it uses the kinds table, the analysis or the decoder,
// because they take operation codes and names from this catalogue.
void LoadShipped(ConverterState& st, foundation::Reporter& rep) {
    const std::string cat =
        ReadBytes(std::filesystem::path(OSTREL_SOURCE_DIR) / "apps" / "pyrnik" / "header_operations.py");
    ASSERT_TRUE(loadOperationCodeFromBytes(st, cat, rep).loaded);
}

// Collects the Python name of every catalogue operation, then checks each table entry. Its
// operation must be one of them and appear once. Every space-separated word of its argument list
// must be a kind word that KindOfWord knows; the test takes 0xFF as unknown. It must list no more
// words than ArgumentKinds holds, and KindsOfArguments must find it by name.
TEST(KindsTable, EveryEntryNamesAnOperationOfTheCatalogueOnceWithKnownKinds) {
    ConverterState st;
    foundation::CollectingReporter rep;
    LoadShipped(st, rep);
    std::set<std::string_view> operations;
    for (const OPInfo& e : st.catalogue.gOPInfo()) operations.insert(e.py);
    std::set<std::string_view> seen;
    for (const KindsEntry& e : KindsTable()) {
        EXPECT_TRUE(operations.count(e.operation)) << e.operation << " is not in the catalogue";
        EXPECT_TRUE(seen.insert(e.operation).second) << e.operation << " twice";
        std::size_t words = 0;
        std::size_t p = 0;
        // Splits on single spaces, with p <= size so the last word is taken too. For arguments "x
        // y" the words are "x" (p 0, q 1) and "y" (p 2, q becomes 3); then p is 4 and the loop
        // ends with words 2. An empty list still yields one empty word, which must then have a
        // known kind.
        while (p <= e.arguments.size()) {
            std::size_t q = e.arguments.find(' ', p);
            if (q == std::string_view::npos) q = e.arguments.size();
            EXPECT_NE(KindOfWord(e.arguments.substr(p, q - p)), 0xFFu) << e.operation << ": " << e.arguments;
            ++words;
            p = q + 1;
        }
        EXPECT_LE(words, static_cast<std::size_t>(ArgumentKinds::kMax)) << e.operation;
        ASSERT_NE(KindsOfArguments(e.operation), nullptr) << e.operation;
    }
    // A few entries as the game defines them: destination first for get, object first for set.
    EXPECT_EQ(KindsOfArguments("party_add_members")->at(1), kind::Troop);
    EXPECT_EQ(KindsOfArguments("party_add_members")->at(2), kind::Number);
    EXPECT_EQ(KindsOfArguments("agent_get_troop_id")->at(0), kind::Troop);
    EXPECT_EQ(KindsOfArguments("faction_set_note_available")->at(0), kind::Faction);
    EXPECT_EQ(KindsOfArguments("scene_prop_set_slot")->at(0), kind::PropInstance);  // instances, not kinds
    EXPECT_EQ(KindsOfArguments("str_store_string")->at(1), 0u);  // a string id or a register
    // An operation the table has no entry for, such as assign, gives nullptr rather than a list of
    // zero kinds.
    EXPECT_EQ(KindsOfArguments("assign"), nullptr);
}

// Small scripts files decoded with a hand-made name table and the shipped catalogue.
class Inference : public ::testing::Test {
protected:
    // Ids are numbered in the order they are added. So 0, 1 and 2 name trp_player, trp_npc1 and
    // trp_npc2 as troops, the three parties as parties, and script_a, script_b and script_c as
    // scripts. A number past 2 has no name of its kind, as in the range case below.
    void SetUp() override {
        LoadShipped(st, rep);
        for (const char* id : {"player", "npc1", "npc2"}) names.add(kind::Troop, "trp_", id);
        for (const char* id : {"main_party", "town_1", "town_2"}) names.add(kind::Party, "p_", id);
        for (const char* id : {"a", "b", "c"}) names.add(kind::Script, "script_", id);
    }
    // The word of local n is 0x11 in the top byte plus n, written in decimal. L(0) is
    // 1224979098644774912 and L(3) is 1224979098644774915, which the decoder shows as ":l0" and
    // ":l3".
    static std::string L(int n) { return std::to_string((std::uint64_t{0x11} << 56) + static_cast<std::uint64_t>(n)); }
    // One operation: code, its arguments.
    static std::string Op(const char* code, std::vector<std::string> args) {
        // An operation is its code, its argument count and the arguments, each followed by a
        // space, so operations can be appended one after another. For example, Op(kAddGold, {L(0),
        // "5"}) is "1528 2 1224979098644774912 5 ".
        std::string s = std::string(code) + " " + std::to_string(args.size());
        for (const std::string& a : args) s += " " + a;
        return s + " ";
    }
    // scripts a, b, c, ... with the given operations each.
    static std::string Scripts(const std::vector<std::vector<std::string>>& bodies) {
        // Writes the header and the script count, then for each body a line with its id and -1 and
        // a line with the operation count and the operations. The ids run a, b, c, d, so at most
        // four bodies may be given, and script index 1 in a call_script is b.
        std::string s = "scriptsfile version 1\r\n" + std::to_string(bodies.size()) + "\r\n";
        const char* ids[] = {"a", "b", "c", "d"};
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            s += std::string(ids[i]) + " -1\r\n " + std::to_string(bodies[i].size()) + " ";
            for (const std::string& op : bodies[i]) s += op;
            s += "\r\n";
        }
        return s;
    }
    // The analysis has to see the bytes and be solved before decoding, since the decoder reads the
    // solved kinds to name plain numbers. why adds the explaining comments, and counts, when
    // given, receives how many names were written. Every decode here must be complete.
    std::string decode(const std::string& bytes, bool why = false, NameCounts* counts = nullptr) {
        ModuleKinds kinds(st.catalogue);
        AnalyseModuleFile(kinds, "scripts.txt", bytes);
        kinds.solve();
        const DecodedFile d = DecodeModuleFile(st, "scripts.txt", bytes, &names, 4, rep, &kinds, why);
        EXPECT_TRUE(d.complete);
        if (counts) *counts = d.counts;
        return d.text;
    }

    ConverterState st;
    ModuleNames names;
    foundation::CollectingReporter rep;
};

// Codes of the shipped catalogue.
constexpr const char* kAssign = "2133";
constexpr const char* kCall = "1";
constexpr const char* kParam1 = "21";
constexpr const char* kParam = "23";
constexpr const char* kAddGold = "1528";     // troop_add_gold (troop, amount)
constexpr const char* kPartyActive = "132";  // party_is_active (party)
constexpr const char* kTroopSetSlot = "500";  // troop_set_slot (troop, slot, value)
constexpr const char* kEq = "31";
constexpr const char* kRange = "6";
constexpr const char* kEnd = "3";
constexpr const char* kBetween = "33";

TEST_F(Inference, EachRuleOnASmallScriptsFile) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> scripts;
        std::vector<std::string> present;
    };
    // In these cases a number is named when the uses of the local or parameter it reaches agree on
    // one kind and the table has that id for the kind. Where uses conflict, such as troop against
    // party or troop against slot, it stays the number. In the fixed-point case the 2 reaches c's
    // troop use through b's :l0 and a second call_script.
    const std::vector<Case> cases = {
        {"a local assigned a constant and used as a troop",
         {{Op(kAssign, {L(0), "1"}), Op(kAddGold, {L(0), "5"})}},
         {"(assign, \":l0\", \"trp_npc1\"),", "(troop_add_gold, \":l0\", 5),"}},
        {"a constant used as a troop and a party stays a number",
         {{Op(kAssign, {L(0), "1"}), Op(kAddGold, {L(0), "5"}), Op(kPartyActive, {L(0)})}},
         {"(assign, \":l0\", 1),"}},
        {"a troop and a slot number stay a number",
         {{Op(kAssign, {L(0), "1"}), Op(kAddGold, {L(0), "5"}), Op(kTroopSetSlot, {"0", L(0), "3"})}},
         {"(assign, \":l0\", 1),", "(troop_set_slot, \"trp_player\", \":l0\", 3),"}},
        {"a script parameter used as a troop names what call_script passes",
         {{Op(kCall, {"1", "2", "7"})}, {Op(kParam1, {L(0)}), Op(kAddGold, {L(0), "5"})}},
         {"(call_script, \"script_b\", \"trp_npc2\", 7),"}},
        {"store_script_param with its number",
         {{Op(kCall, {"1", "9", "2"})}, {Op(kParam, {L(4), "2"}), Op(kPartyActive, {L(4)})}},
         {"(call_script, \"script_b\", 9, \"p_town_2\"),"}},
        {"a parameter used as two kinds names nothing",
         {{Op(kCall, {"1", "2"})}, {Op(kParam1, {L(0)}), Op(kAddGold, {L(0), "5"}), Op(kPartyActive, {L(0)})}},
         {"(call_script, \"script_b\", 2),"}},
        {"a parameter passed on to another script, to the fixed point",
         {{Op(kCall, {"1", "2"})}, {Op(kParam1, {L(0)}), Op(kCall, {"2", L(0)})}, {Op(kParam1, {L(1)}), Op(kAddGold, {L(1), "5"})}},
         {"(call_script, \"script_b\", \"trp_npc2\"),"}},
        {"a caller's local that is passed to a troop parameter",
         {{Op(kAssign, {L(3), "1"}), Op(kCall, {"1", L(3)})}, {Op(kParam1, {L(0)}), Op(kAddGold, {L(0), "5"})}},
         {"(assign, \":l3\", \"trp_npc1\"),"}},
        {"a local assigned to a local used as a party",
         {{Op(kAssign, {L(1), "2"}), Op(kAssign, {L(2), L(1)}), Op(kPartyActive, {L(2)})}},
         {"(assign, \":l1\", \"p_town_2\"),"}},
        {"range bounds and comparisons take the local's kind",
         {{Op(kRange, {L(0), "1", "3"}), Op(kEq, {L(0), "1"}), Op(kBetween, {L(0), "0", "2"}), Op(kAddGold, {L(0), "5"}),
           Op(kEnd, {})}},
         {"(try_for_range, \":l0\", \"trp_npc1\", 3),",  // past the table: the number
          "(eq, \":l0\", \"trp_npc1\"),", "(is_between, \":l0\", \"trp_player\", \"trp_npc2\"),"}},
        {"the locals of one block are not those of another",
         {{Op(kAssign, {L(0), "1"})}, {Op(kAddGold, {L(0), "5"})}},
         {"(assign, \":l0\", 1),"}},
        {"a script that does not store the parameter names nothing",
         {{Op(kCall, {"1", "2"})}, {Op(kAddGold, {L(0), "5"})}},
         {"(call_script, \"script_b\", 2),"}},
    };
    // Every case is decoded on its own with the same name table and catalogue. The reporter is
    // shared, so the final check covers all cases together.
    for (const Case& c : cases) {
        const std::string text = decode(Scripts(c.scripts));
        for (const std::string& p : c.present) EXPECT_NE(text.find(p), std::string::npos) << c.what << "\n" << text;
        EXPECT_EQ(text.find("  #"), std::string::npos) << c.what;  // no why without asking
    }
    EXPECT_TRUE(rep.reports.empty());
}

// Script a assigns 1 to :l3 and passes it with 2 to script_b. Script b stores parameter 1 in :l0
// and uses it as a troop, and stores parameter 2 in :l1 and uses it as a party. So 1 becomes
// trp_npc1 and 2 becomes p_town_2, two inferred names. Each why traces its chain with operations
// numbered from 1 within their own script.
TEST_F(Inference, WhyExplainsEveryInferredNameAndTheCountsSayHowMany) {
    const std::string bytes = Scripts({{Op(kAssign, {L(3), "1"}), Op(kCall, {"1", L(3), "2"})},
                                       {Op(kParam1, {L(0)}), Op(kAddGold, {L(0), "5"}), Op(kParam, {L(1), "2"}),
                                        Op(kPartyActive, {L(1)})}});
    NameCounts counts;
    const std::string text = decode(bytes, true, &counts);
    EXPECT_NE(text.find("(assign, \":l3\", \"trp_npc1\"),  # \"trp_npc1\": \":l3\" is passed as parameter 1 "
                        "(operation 2); parameter 1 of \"script_b\" is stored in \":l0\" (operation 1); \":l0\" is "
                        "used as a troop by troop_add_gold, argument 1 (operation 2)\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("(call_script, \"script_b\", \":l3\", \"p_town_2\"),  # \"p_town_2\": parameter 2 of "
                        "\"script_b\" is stored in \":l1\" (operation 3); \":l1\" is used as a party by "
                        "party_is_active, argument 1 (operation 4)\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(counts.namedInferred, 2u);
    EXPECT_EQ(counts.namedPlain, 3u);  // and call_script's script
    // Every line with an inferred name has its why; no other line has one.
    std::size_t whys = 0;
    // Counts every "  # " in the text, searching again one past each hit. The total must equal
    // namedInferred, so names written without inference carry no why.
    for (std::size_t at = text.find("  # "); at != std::string::npos; at = text.find("  # ", at + 1)) ++whys;
    EXPECT_EQ(whys, counts.namedInferred);
}

// A script id with a terminal escape, named in a why comment: quoted like every name.
TEST_F(Inference, WhyQuotesTheScriptIdsItNames) {
    // A fresh table without troops, whose second script id holds raw control bytes. Parameter 1 of
    // that script is used as a party, so the 2 passed becomes p_town_2 and the why has to name the
    // script.
    names = ModuleNames();
    for (const char* id : {"main_party", "town_1", "town_2"}) names.add(kind::Party, "p_", id);
    for (const char* id : {"a", "b\x1b]0;x\x07", "c"}) names.add(kind::Script, "script_", id);
    const std::string bytes =
        Scripts({{Op(kCall, {"1", "2"})}, {Op(kParam1, {L(0)}), Op(kPartyActive, {L(0)})}});
    const std::string text = decode(bytes, true);
    EXPECT_NE(text.find("# \"p_town_2\": parameter 1 of \"script_b\\x1b]0;x\\x07\" is stored in"), std::string::npos)
        << text;
    // The control bytes may appear only as their escaped text, never raw, anywhere in the output.
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    EXPECT_EQ(text.find('\x07'), std::string::npos) << text;
}

// Without a ModuleKinds the decoder has nothing to infer from. The 1 stays a number although :l0
// is used as a troop, and no name counts as inferred.
TEST_F(Inference, WithoutTheAnalysisTheOutputIsTheTableOnly) {
    const std::string bytes = Scripts({{Op(kAssign, {L(0), "1"}), Op(kAddGold, {L(0), "5"})}});
    const DecodedFile d = DecodeModuleFile(st, "scripts.txt", bytes, &names, 4, rep);
    EXPECT_NE(d.text.find("(assign, \":l0\", 1),"), std::string::npos);
    EXPECT_EQ(d.counts.namedInferred, 0u);
}

// The kinds an operation's arguments take, for the checks of whole decoded modules.
std::string_view PrefixOf(unsigned k) {
    // Kinds without a prefix here, 0 among them, give an empty view, which CheckNoContradiction
    // takes as an argument it does not check.
    switch (k) {
        case kind::Item: return "itm_";
        case kind::Troop: return "trp_";
        case kind::Faction: return "fac_";
        case kind::Quest: return "qst_";
        case kind::PartyTemplate: return "pt_";
        case kind::Party: return "p_";
        case kind::Scene: return "scn_";
        case kind::MissionTemplate: return "mst_";
        case kind::Menu: return "mnu_";
        case kind::Script: return "script_";
        case kind::ParticleSystem: return "psys_";
        case kind::SceneProp: return "spr_";
        case kind::Sound: return "snd_";
        case kind::MapIcon: return "icon_";
        case kind::Skill: return "skl_";
        case kind::Mesh: return "mesh_";
        case kind::Presentation: return "prsnt_";
        case kind::Animation: return "anim_";
        default: return {};
    }
}

// Every quoted id at an argument whose kind the table fixes has that kind's prefix (or is a
// variable or a local); the ids passed to one parameter of one script are of one kind.
// Returns the number of ids checked; failures are test failures naming the line.
std::size_t CheckNoContradiction(const std::string& text, const std::string& file) {
    // checked counts both prefix checks and call_script parameter records, so a caller can demand
    // that the check actually saw ids.
    std::size_t checked = 0;
    // The key holds the script argument as written, quotes included, and the parameter number. The
    // value is the prefix of the first id seen for that parameter.
    std::map<std::pair<std::string, std::size_t>, std::string> passed;  // (script, parameter) -> prefix
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + from, end - from);
        from = end + 1;
        const std::size_t open = line.find_first_not_of(' ');
        // Only operation lines are read. After leading spaces the line must start with "(" and
        // contain "),"; any other line is skipped.
        if (open == std::string_view::npos || line[open] != '(') continue;
        const std::size_t close = line.find("),");
        if (close == std::string_view::npos) continue;
        std::string_view body = line.substr(open + 1, close - open - 1);
        std::vector<std::string_view> parts;
        // Splits the body on ", ", so parts[0] is the operation and parts[j] its argument j.
        for (std::size_t p = 0;;) {
            const std::size_t q = body.find(", ", p);
            parts.push_back(body.substr(p, q == std::string_view::npos ? std::string_view::npos : q - p));
            if (q == std::string_view::npos) break;
            p = q + 2;
        }
        std::string_view op = parts[0];
        // Modifier prefixes are removed so that the table lookup uses the bare operation name.
        for (std::string_view m : {"neg|", "this_or_next|"})
            if (op.substr(0, m.size()) == m) op.remove_prefix(m.size());
        const ArgumentKinds* kinds = KindsOfArguments(op);
        for (std::size_t j = 1; j < parts.size(); ++j) {
            const std::string_view a = parts[j];
            // Only quoted ids count. Bare words, quoted globals starting with $ and quoted locals
            // starting with : are passed over, and the id is the text inside the quotes.
            if (a.size() < 2 || a.front() != '"' || a[1] == '$' || a[1] == ':') continue;
            const std::string_view id = a.substr(1, a.size() - 2);
            // Strings are always tagged references: what the module wrote, never a plain
            // number named here.
            if (id.substr(0, 4) == "str_" || id.substr(0, 5) == "qstr_") continue;
            // Argument j is kinds index j - 1. An operation without a table entry gives kind 0,
            // for which no prefix is checked.
            const unsigned k = kinds ? kinds->at(static_cast<int>(j - 1)) : 0u;
            const std::string_view prefix = PrefixOf(k);
            if (!prefix.empty()) {
                ++checked;
                EXPECT_EQ(id.substr(0, prefix.size()), prefix) << file << ": " << line;
            }
            // For call_script, parts[1] is the script and argument j is its parameter j - 1; the
            // record is skipped when parts[1] is two characters or fewer. The first id seen for a
            // parameter fixes the prefix that later ones must match.
            if (op == "call_script" && j >= 2 && parts[1].size() > 2) {
                // The prefix runs up to and including the first underscore, so "trp_npc2" gives
                // "trp_". An id without an underscore gives an empty prefix.
                const std::size_t us = id.find('_');
                const std::string idPrefix(id.substr(0, us == std::string_view::npos ? 0 : us + 1));
                const auto [it, added] = passed.emplace(std::make_pair(std::string(parts[1]), j - 1), idPrefix);
                if (!added) {
                    EXPECT_EQ(it->second, idPrefix) << file << ": " << line;
                }
                ++checked;
            }
        }
    }
    return checked;
}

// Decodes every file of a module folder the way pyrnik-cli module does; file -> text.
std::map<std::string, std::string> DecodeFolder(const std::filesystem::path& folder, ConverterState& st,
                                                foundation::Reporter& rep, NameCounts& counts) {
    // Problems loading the names go to a reporter that drops them, not to rep. Every decodable
    // file found is analysed into one ModuleKinds before solve, so uses in one file can settle
    // names in another; files absent from the folder are left out. Decoding then runs in the map's
    // file-name order, and each file's counts are added.
    foundation::NullReporter quiet;
    const ModuleNames names = LoadModuleNames(folder, quiet);
    std::map<std::string, std::string> bytes;
    ModuleKinds kinds(st.catalogue);
    for (const DecodableFile& f : DecodableFiles()) {
        if (const auto b = foundation::ReadFileBytes(folder / std::string(f.file))) {
            bytes[std::string(f.file)] = *b;
            AnalyseModuleFile(kinds, f.file, *b);
        }
    }
    kinds.solve();
    std::map<std::string, std::string> out;
    for (const auto& [file, b] : bytes) {
        const DecodedFile d = DecodeModuleFile(st, file, b, &names, 4, rep, &kinds, false);
        counts.add(d.counts);
        out[file] = d.text;
    }
    return out;
}

TEST(DecodedModules, TheFixtureModuleHasNoNameThatContradictsItsOperation) {
    ConverterState st;
    foundation::CollectingReporter rep;
    LoadShipped(st, rep);
    NameCounts counts;
    const auto texts =
        DecodeFolder(std::filesystem::path(OSTREL_FIXTURES_DIR) / "compiled_code" / "module", st, rep, counts);
    std::size_t checked = 0;
    for (const auto& [file, text] : texts) checked += CheckNoContradiction(text, file);
    // The fixture module must yield at least one checked id, so an empty decode cannot pass.
    EXPECT_GT(checked, 0u);
}

// The shared newer-edition module, when it is beside the project (it is not part of a clone).
std::filesystem::path SharedModule() {
    // PYRNIK_SHARED_MODULE, when set, is returned as the folder as it stands. Otherwise shared is
    // looked for one and two levels above the source tree, and it counts only if
    // data/modules/beggars/scripts.txt there is a regular file. The error_code form returns false
    // instead of throwing on a path that cannot be read.
    if (const char* env = std::getenv("PYRNIK_SHARED_MODULE")) return env;
    const std::filesystem::path source(OSTREL_SOURCE_DIR);
    for (const auto& p : {source / ".." / "shared", source / ".." / ".." / "shared"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(p / "data" / "modules" / "beggars" / "scripts.txt", ec))
            return p / "data" / "modules" / "beggars";
    }
    return {};
}

TEST(DecodedModules, TheSharedModuleHasNoNameThatContradictsItsOperation) {
    const std::filesystem::path folder = SharedModule();
    // An empty path means no module was found, and the test is skipped rather than failed.
    if (folder.empty()) GTEST_SKIP() << "the shared module is not beside the project";
    ConverterState st;
    foundation::CollectingReporter rep;
    LoadShipped(st, rep);
    NameCounts counts;
    const auto texts = DecodeFolder(folder, st, rep, counts);
    std::size_t checked = 0;
    for (const auto& [file, text] : texts) checked += CheckNoContradiction(text, file);
    // The lower bounds make the test fail if the check or the inference stops covering most of a
    // large module.
    EXPECT_GT(checked, 10000u);
    EXPECT_GT(counts.namedInferred, 5000u);  // locals and parameters name thousands of numbers
}

}  // namespace
}  // namespace pyrnik
