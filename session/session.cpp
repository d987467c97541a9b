/*
 * Implements the editor session. It gives the file readers and writers a single ModuleEnv that
 * refers to the session's own members. openData runs reset, CSV check, items, troops and party
 * templates in that order. It checks programEnded between loads, which the wrapped dialogs set
 * when a loader calls endProgram. save calls the three writers in turn and records each outcome.
 */
#include "session/session.h"

#include <utility>

#include "foundation/files.h"

namespace ostrel {

// Every member env_ refers to is declared, and so initialised, before env_. endWatch_ goes into
// env_ in place of dlg, so an endProgram call made through the env is seen by programEnded.
// loadDreamTeam is set in the body because it captures this.
EditorSession::EditorSession(foundation::Reporter& rep, foundation::Progress& prog,
                             const foundation::Clock& clk, foundation::Dialogs& dlg, PanelLabels& lab,
                             std::filesystem::path programFile)
    : reporter(rep), progress(prog), clock(clk), dialogs(dlg), labels(lab), ini(rep), tokens(rep),
      endWatch_(dlg),
      // clang-format off
      env_{workspace, gCsvMissing, ini, tokens, rep, prog, clk, endWatch_, lab, messages,
           std::move(programFile), {}} {
    // clang-format on
    env_.loadDreamTeam = [this] { LoadDreamTeam(); };
}

void EditorSession::publicInit() {
    // A failing reset is only reported, so the open goes on with whatever state remains.
    try {
        troops.reset();
        items.reset();
        partyTemplates.reset();
        dreamTeam.reset();
        PartySizeScale = PartySizeScaleSettings{};
        gCsvMissing = false;
    } catch (const std::exception& e) {
        logErr(reporter, "Functions", "publicInit", foundation::err::PathFileAccess, e.what());
    }
}

void EditorSession::initModulesInfo() {
    ostrel::initModulesInfo(env_);
}

std::string EditorSession::ModulesFile(std::string_view fileName) {
    return ostrel::ModulesFile(env_, fileName);
}

void EditorSession::LoadDreamTeam() {
    ostrel::LoadDreamTeam(dreamTeam, troops, ini, workspace, reporter);
}

void EditorSession::ClearDisplayNames() {
    // Each loop is bounded by both the count and the vector size. A count of -1 clears nothing,
    // and a count above the size stops at the last held record.
    for (std::int32_t i = 0; i < troops.gTroopCount && static_cast<std::size_t>(i) < troops.gTroops.size();
         ++i)
        troops.gTroops[static_cast<std::size_t>(i)].dispName.clear();
    for (std::int32_t i = 0; i < items.gItemCount && static_cast<std::size_t>(i) < items.gItems.size(); ++i)
        items.gItems[static_cast<std::size_t>(i)].dispName.clear();
    for (std::int32_t i = 0;
         i < partyTemplates.gPTCount && static_cast<std::size_t>(i) < partyTemplates.gPartyTemplates.size();
         ++i)
        partyTemplates.gPartyTemplates[static_cast<std::size_t>(i)].dispName.clear();
}

void EditorSession::useCatalogueEofMessage() {
    // Message 37 of the language file, when there is one, names the end of a file.
    if (messages.gMessages.size() > 37 && !messages.gMessages[37].empty())
        tokens.setEofMessage(messages.gMessages[37]);
}

bool EditorSession::checkCsvFiles() {
    // A missing file counts as size 0.
    const std::uintmax_t itemsCsv =
        foundation::RegularFileSize(PathFromUtf8(ModulesFile("item_kinds.csv"))).value_or(0);
    const std::uintmax_t troopsCsv =
        foundation::RegularFileSize(PathFromUtf8(ModulesFile("troops.csv"))).value_or(0);
    // Both sizes are read before either is tested. While gCsvMissing is set, ReadDisplayNameCsv
    // returns nothing at once.
    if (itemsCsv == 0 || troopsCsv == 0) {
        labels.SetDebugMessage(messages.showLanMsg(8, reporter));
        labels.SetStatusText(messages.showLanMsg(4, reporter));
        gCsvMissing = true;
        return false;
    }
    return true;
}

bool EditorSession::loadItems(OpenResult* result) {
    useCatalogueEofMessage();
    const bool complete = LoadItemFile(items, env_, "item_kinds1.txt");
    // If the TXT loader ended the program, the CSV step is skipped and the result is left
    // unfilled.
    if (programEnded()) return false;
    int named = 0;
    const bool names = LoadItemCSVFile(items, env_, "item_kinds.csv", &named);
    if (result) {
        result->itemsComplete = complete;
        result->itemNamesRead = names;
        result->itemsNamed = named;
    }
    return complete;
}

bool EditorSession::loadTroops(OpenResult* result) {
    useCatalogueEofMessage();
    const bool complete = LoadTroopFile(troops, env_, "troops.txt");
    if (programEnded()) return false;
    int named = 0;
    const bool names = LoadTroopCSVFile(troops, env_, "troops.csv", &named);
    if (result) {
        result->troopsComplete = complete;
        result->troopNamesRead = names;
        result->troopsNamed = named;
    }
    return complete;
}

bool EditorSession::loadPartyTemplates(OpenResult* result) {
    useCatalogueEofMessage();
    const bool complete = LoadPTFile(partyTemplates, env_, "party_templates.txt");
    if (programEnded()) return false;
    int named = 0;
    const bool names = LoadPartyTemplateCSVFile(partyTemplates, env_, "party_templates.csv", &named);
    if (result) {
        result->partyTemplatesComplete = complete;
        result->partyTemplateNamesRead = names;
        result->partyTemplatesNamed = named;
    }
    return complete;
}

OpenResult EditorSession::openData() {
    OpenResult result;
    publicInit();
    // Its return value is not needed here, because gCsvMissing carries the outcome to the CSV
    // loaders.
    checkCsvFiles();
    // Troops and party templates are loaded only while no loader has ended the program. The
    // partial result is still returned.
    loadItems(&result);
    if (!programEnded()) loadTroops(&result);
    if (!programEnded()) loadPartyTemplates(&result);
    result.programEnded = programEnded();
    return result;
}

SaveResult EditorSession::save() {
    SaveResult result;
    result.items = saveItemfile(items, env_, "item_kinds1.txt");
    result.troops = saveTroopFile(troops, env_, "troops.txt");
    result.partyTemplates =
        savePartyTemplateFile(partyTemplates, PartySizeScale, env_, "party_templates.txt");
    return result;
}

} // namespace ostrel
