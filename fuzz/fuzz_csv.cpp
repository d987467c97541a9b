// The display-name CSV loaders of the three tables over any bytes: the first byte picks the
// table; names go only to the table's records and never more than it holds.
#include <fstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_workdir.h"
#include "core/items/item_names.h"
#include "core/items/item_txt.h"
#include "core/party_templates/pt_txt.h"
#include "core/module/messages.h"
#include "core/module/workspace.h"
#include "core/troops/troop_names.h"
#include "core/troops/troop_ops.h"
#include "core/troops/troop_txt.h"

namespace {

// Every dialog call here returns at once. askOkCancel answers false, and openFile gives an empty
// path, so a loader that asks the user never waits.
class QuietDialogs final : public foundation::Dialogs {
public:
    void messageBox(const std::string&, const std::string&) override {}
    bool askOkCancel(const std::string&, const std::string&) override { return false; }
    std::string openFile(const std::string&, const std::string&, const std::string&) override { return {}; }
    void endProgram() override {}
};

// Sizes the vector to count + 1, leaving one spare record past the last. Record i gets id prefix +
// i and name "n" + i. For example, count 8 and "trp_" give trp_0 to trp_7, and records[8] keeps
// default values.
template <class Records>
void nameRecords(Records& records, int count, const char* prefix) {
    records.resize(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
        records[static_cast<std::size_t>(i)].id = std::string(prefix) + std::to_string(i);
        records[static_cast<std::size_t>(i)].name = "n" + std::to_string(i);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // 0 picks troops, 1 item kinds and 2 party templates. The same index chooses the file name
    // from names below.
    const int which = data[0] % 3;
    const std::string_view csv(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto dir = ostrel_fuzz::WorkDir() / "Modules" / "m";
    // The static initializer makes the languages folder only once per process. Later runs reuse
    // it, and each run overwrites the one CSV file.
    static const bool made = [&] {
        std::filesystem::create_directories(dir / "languages" / "cn_s");
        return true;
    }();
    (void)made;
    const char* names[] = {"troops.csv", "item_kinds.csv", "party_templates.csv"};
    {
        // The inner scope closes the stream, so the bytes are on disk before the loader opens the
        // file.
        std::ofstream out(dir / "languages" / "cn_s" / names[which], std::ios::binary | std::ios::trunc);
        out.write(csv.data(), static_cast<std::streamsize>(csv.size()));
    }

    ostrel::WorkspaceSettings settings;
    // Both folder settings end with "/".
    settings.ModPath = dir.string() + "/";
    settings.KestHome = ostrel_fuzz::WorkDir().string() + "/";
    settings.Language = "cn_s";
    bool csvMissing = false;
    foundation::CollectingReporter reporter;
    foundation::IniLayer ini(reporter);
    foundation::TokenStream tokens(reporter);
    foundation::NullProgress progress;
    foundation::SystemClock clock;
    QuietDialogs dialogs;
    ostrel::NullPanelLabels labels;
    ostrel::MessageCatalogue messages;
    // csvMissing is held by reference, so the loader can set it on this local.
    ostrel::ModuleEnv env{settings, csvMissing, ini, tokens, reporter, progress, clock, dialogs, labels, messages, {}, {}};

    using ostrel_fuzz::Check;
    constexpr int kCount = 8;
    // Starts at -1, so a loader that never sets the count still passes the final check.
    int named = -1;
    if (which == 0) {
        ostrel::TroopTable t;
        t.gTroopCount = kCount;
        nameRecords(t.gTroops, kCount, "trp_");
        ostrel::LoadTroopCSVFile(t, env, names[0], &named);
        Check(t.gTroops.size() == kCount + 1, "the troop table changed size");
    } else if (which == 1) {
        ostrel::ItemTable t;
        t.gItemCount = kCount;
        nameRecords(t.gItems, kCount, "itm_");
        // Shrinks the item table back to exactly kCount records, dropping the spare one that
        // nameRecords added; the size check below therefore expects kCount, not kCount + 1.
        t.gItems.resize(kCount);
        ostrel::LoadItemCSVFile(t, env, names[1], &named);
        Check(t.gItems.size() == kCount, "the item table changed size");
    } else {
        ostrel::PartyTemplateTable t;
        t.gPTCount = kCount;
        nameRecords(t.gPartyTemplates, kCount, "pt_");
        ostrel::LoadPartyTemplateCSVFile(t, env, names[2], &named);
        Check(t.gPartyTemplates.size() == kCount + 1, "the template table changed size");
    }
    // With kCount 8, a count of 9 or more is a finding.
    Check(named <= kCount, "more records named than the table holds");
    return 0;
}
