#include "core/session/session.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/foundation/files.h"
#include "core/module/display_names.h"

namespace ostrel {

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
    try {
        troops.reset();
        items.reset();
        partyTemplates.reset();
        dreamTeam.reset();
        PartySizeScale = PartySizeScaleSettings{};
        gCsvMissing = false;
        gTroopEditCount = 0;
        gItemEditCount = 0;
        edits.clear();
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

OpenResult EditorSession::open(OpenHooks* hooks) {
    OpenResult result;
    auto done = [&](OpenStep step) {
        if (hooks && !programEnded()) hooks->openStepDone(step);
    };
    publicInit();
    // Files an interrupted save left behind are of no use to anyone; they go, with one report.
    foundation::RemoveLeftTemporaryFiles(PathFromUtf8(workspace.ModPath), reporter, "Functions", "open");
    checkCsvFiles();
    done(OpenStep::CsvChecked);
    loadItems(&result);
    done(OpenStep::ItemsLoaded);
    if (!programEnded()) {
        loadTroops(&result);
        done(OpenStep::TroopsLoaded);
    }
    if (!programEnded()) {
        loadPartyTemplates(&result);
        done(OpenStep::PartyTemplatesLoaded);
    }
    result.programEnded = programEnded();
    if (gCsvMissing && !result.programEnded) result.displayNamesReport = MissingDisplayNamesReport(env_);
    return result;
}

namespace {

// Applies change to records[index] and logs it when the record changed.
template <class Record, class Change>
bool applyEdit(std::vector<Record>& records, std::int32_t index, TableKind table, std::string_view what,
               const Change& change, EditLog& log, Edit*& applied) {
    applied = nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return false;
    Record& r = records[static_cast<std::size_t>(index)];
    Record before = r;
    if (!change(r)) {
        r = std::move(before);
        return false;
    }
    Edit e;
    e.table = table;
    e.index = index;
    e.what.assign(what);
    e.before = std::move(before);
    e.after = r;
    log.add(std::move(e));
    applied = &log.last();
    return true;
}

} // namespace

bool EditorSession::editTroop(std::int32_t index, std::string_view what,
                              const std::function<bool(TroopRecord&)>& change, Mark mark) {
    Edit* applied = nullptr;
    const bool scratch = index == troops.gTroopCount;
    if (!applyEdit(troops.gTroops, index, TableKind::Troops, what, change, edits, applied)) return false;
    TroopRecord& t = troops.gTroops[static_cast<std::size_t>(index)];
    if (mark == Mark::Yes && !scratch && !t.edited) {
        t.edited = true;
        ++gTroopEditCount;
    }
    std::get<TroopRecord>(applied->after).edited = t.edited;
    if (onEdited) onEdited(*applied);
    return true;
}

bool EditorSession::editItem(std::int32_t index, std::string_view what,
                             const std::function<bool(ItemRecord&)>& change, Mark mark) {
    Edit* applied = nullptr;
    if (index >= items.gItemCount) return false;
    if (!applyEdit(items.gItems, index, TableKind::Items, what, change, edits, applied)) return false;
    ItemRecord& it = items.gItems[static_cast<std::size_t>(index)];
    if (mark == Mark::Yes && !it.edited) {
        it.edited = true;
        ++gItemEditCount;
    }
    std::get<ItemRecord>(applied->after).edited = it.edited;
    if (onEdited) onEdited(*applied);
    return true;
}

bool EditorSession::editPartyTemplate(std::int32_t index, std::string_view what,
                                      const std::function<bool(PartyTemplateRecord&)>& change) {
    Edit* applied = nullptr;
    if (!applyEdit(partyTemplates.gPartyTemplates, index, TableKind::PartyTemplates, what, change, edits,
                   applied))
        return false;
    if (onEdited) onEdited(*applied);
    return true;
}

template <class Record>
std::int32_t EditorSession::logAppended(TableKind table, std::int32_t index, const Record& record,
                                        std::string_view what) {
    Edit e;
    e.table = table;
    e.index = index;
    e.what.assign(what);
    e.before = Record{};
    e.after = record;
    e.appended = true;
    edits.add(std::move(e));
    if (onEdited) onEdited(edits.last());
    return index;
}

std::int32_t EditorSession::appendItem(ItemRecord item, std::string_view what) {
    if (items.gItemCount < 0) return -1;
    const std::int32_t index = items.gItemCount;
    item.index = static_cast<std::int16_t>(index);
    items.gItems.resize(static_cast<std::size_t>(index));
    items.gItems.push_back(std::move(item));
    items.gItemCount = index + 1;
    return logAppended(TableKind::Items, index, items.gItems.back(), what);
}

std::int32_t EditorSession::acceptNewTroop(std::string_view what) {
    if (troops.gTroopCount < 0 || troops.gTroops.size() != static_cast<std::size_t>(troops.gTroopCount) + 1)
        return -1;
    const std::int32_t index = troops.gTroopCount;
    troops.gTroops[static_cast<std::size_t>(index)].index = index;
    troops.gTroops.emplace_back();
    troops.gTroopCount = index + 1;
    return logAppended(TableKind::Troops, index, troops.gTroops[static_cast<std::size_t>(index)], what);
}

std::int32_t EditorSession::acceptNewPartyTemplate(std::string_view what) {
    PartyTemplateTable& t = partyTemplates;
    if (t.gPTCount < 0 || t.gPartyTemplates.size() != static_cast<std::size_t>(t.gPTCount) + 1) return -1;
    const std::int32_t index = t.gPTCount;
    t.gPartyTemplates[static_cast<std::size_t>(index)].index = index;
    t.gPartyTemplates.emplace_back();
    t.gPTCount = index + 1;
    return logAppended(TableKind::PartyTemplates, index, t.gPartyTemplates[static_cast<std::size_t>(index)], what);
}

SaveResult EditorSession::save() {
    SaveResult result;
    const std::filesystem::path moduleDir = PathFromUtf8(workspace.ModPath);
    foundation::RemoveLeftTemporaryFiles(moduleDir, reporter, "Functions", "save");

    // Each table's text first: a table that was not loaded or not read completely is refused
    // by its writer (reported) and left out, as before; a table whose text cannot be made
    // stops the whole save, so the module never ends up half old and half new.
    struct Table {
        const char* file;
        const char* procedure;
        const char* doneText;
        bool writable;
        std::function<std::optional<std::string>()> format;
        std::int32_t count;
        bool* saved;
        std::optional<std::string> text;
    };
    Table tables[] = {
        {"item_kinds1.txt", "saveItemfile", "save ok\r\n", items.gItemCount >= 0 && !items.incomplete,
         [&] { return FormatItemFile(items, reporter, "item_kinds1.txt"); }, items.gItemCount, &result.items, {}},
        {"troops.txt", "saveTroopFile", "save ok.\r\n", troops.gTroopCount >= 0 && !troops.incomplete,
         [&] { return FormatTroopFile(troops, reporter, "troops.txt"); }, troops.gTroopCount, &result.troops, {}},
        {"party_templates.txt", "savePartyTemplateFile", "save pt ok.\r\n",
         partyTemplates.gPTCount >= 0 && !partyTemplates.incomplete,
         [&] { return FormatPartyTemplateFile(partyTemplates, PartySizeScale, reporter, "party_templates.txt"); },
         partyTemplates.gPTCount, &result.partyTemplates, {}},
    };
    std::vector<std::string> toWrite;
    const char* failed = nullptr;
    for (Table& t : tables) {
        if (t.count >= 0) progress.setMaximum(t.count);
        t.text = t.format();
        if (!t.writable) continue;
        if (!t.text) {
            if (!failed) failed = t.procedure;
            toWrite.push_back(t.file);
            continue;
        }
        progress.setValue(t.count > 0 ? t.count - 1 : 0);
        toWrite.push_back(t.file);
    }
    if (failed) {
        if (toWrite.size() > 1) {
            std::string files;
            for (std::size_t i = 0; i < toWrite.size(); ++i)
                files += (i == 0 ? "" : i + 1 == toWrite.size() ? " and " : ", ") + toWrite[i];
            logErr(reporter, "Functions", failed, "0", "Nothing was saved: " + files + " are as they were.");
        }
        return result;
    }

    std::vector<foundation::FileReplacement> files;
    for (const Table& t : tables)
        if (t.writable && t.text)
            files.push_back({PathFromUtf8(workspace.ModPath + t.file), *t.text, t.procedure});
    if (files.empty()) return result;
    if (!foundation::BackupAndReplaceAll(files, moduleDir, clock, reporter, "Functions")) return result;
    for (const Table& t : tables) {
        if (!t.writable || !t.text) continue;
        *t.saved = true;
        progress.setInformText(t.doneText);
    }
    return result;
}

} // namespace ostrel
