/*
 * Ties the four loaded tables to the edit log and the module folder. open resets everything,
 * settles an interrupted save, checks the CSV files and loads items, troops, party templates and
 * factions in that order, stopping once the program has ended. Every record change goes through
 * applyEdit into the log. saveTables formats each asked table, replaces the files in one call and
 * moves each saved table's state to its current log state. undo and redo first put back any files
 * the step wrote, asking when a file on disk differs from what the step left, then restore
 * records.
 */
#include "core/session/session.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "core/foundation/files.h"
#include "core/module/display_names.h"

namespace ostrel {

// env_ is given references to this session's members, and its dream-team loader is a callback into
// this session.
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

// Empties every table and the log and zeroes savedState_, so each table reads as saved (state 0 on
// both sides) until its first edit. An exception is reported, not thrown.
void EditorSession::publicInit() {
    try {
        troops.reset();
        items.reset();
        partyTemplates.reset();
        factions.reset();
        dreamTeam.reset();
        PartySizeScale = PartySizeScaleSettings{};
        gCsvMissing = false;
        gTroopEditCount = 0;
        gItemEditCount = 0;
        edits.clear();
        savedState_ = {};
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
    // Bounds by both the count and the vector size, since a vector may hold a scratch entry past
    // the count.
    for (std::int32_t i = 0; i < troops.gTroopCount && static_cast<std::size_t>(i) < troops.gTroops.size();
         ++i)
        troops.gTroops[static_cast<std::size_t>(i)].dispName.clear();
    for (std::int32_t i = 0; i < items.gItemCount && static_cast<std::size_t>(i) < items.gItems.size(); ++i)
        items.gItems[static_cast<std::size_t>(i)].dispName.clear();
    for (std::int32_t i = 0;
         i < partyTemplates.gPTCount && static_cast<std::size_t>(i) < partyTemplates.gPartyTemplates.size();
         ++i)
        partyTemplates.gPartyTemplates[static_cast<std::size_t>(i)].dispName.clear();
    for (std::int32_t i = 0; i < factions.gFactionCount && static_cast<std::size_t>(i) < factions.gFactions.size();
         ++i)
        factions.gFactions[static_cast<std::size_t>(i)].dispName.clear();
}

void EditorSession::ReloadDisplayNames() {
    // After open found a CSV file missing, names are not reloaded. Otherwise only tables holding
    // records get their names read, all counting into one named total that is then dropped.
    if (gCsvMissing) return;
    int named = 0;
    if (items.gItemCount > 0) LoadItemCSVFile(items, env_, "item_kinds.csv", &named);
    if (troops.gTroopCount > 0) LoadTroopCSVFile(troops, env_, "troops.csv", &named);
    if (partyTemplates.gPTCount > 0) LoadPartyTemplateCSVFile(partyTemplates, env_, "party_templates.csv", &named);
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
    // An empty or absent CSV marks the module as without display names: ReloadDisplayNames then
    // does nothing, and open adds the missing-names report.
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
    // When the program ended during the read, the names are not read and result is left untouched.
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

FactionLoad EditorSession::loadFactions(OpenResult* result) {
    useCatalogueEofMessage();
    const FactionLoad load = LoadFactionFile(factions, env_, "factions.txt");
    int named = 0;
    // Names are read only over a complete factions file; otherwise factionsNamed stays 0.
    if (load == FactionLoad::Complete) LoadFactionCSVFile(factions, env_, "factions.csv", &named);
    if (result) {
        result->factions = load;
        result->factionsNamed = named;
    }
    return load;
}

OpenResult EditorSession::open(OpenHooks* hooks) {
    OpenResult result;
    // Hooks are not told of steps once the program has ended.
    auto done = [&](OpenStep step) {
        if (hooks && !programEnded()) hooks->openStepDone(step);
    };
    publicInit();
    // A save cut short (a kill, a power cut) is finished or undone before anything is read,
    // so every table read is of one save; a read-only command only says so.
    if (readOnly)
        foundation::ReportInterruptedSave(PathFromUtf8(workspace.ModPath), reporter, "Functions", "open");
    else
        foundation::RecoverInterruptedSave(PathFromUtf8(workspace.ModPath), reporter, "Functions", "open");
    checkCsvFiles();
    done(OpenStep::CsvChecked);
    loadItems(&result);
    done(OpenStep::ItemsLoaded);
    // Each later table is read only while the program still runs; a table not read keeps the empty
    // state publicInit gave it.
    if (!programEnded()) {
        loadTroops(&result);
        done(OpenStep::TroopsLoaded);
    }
    if (!programEnded()) {
        loadPartyTemplates(&result);
        done(OpenStep::PartyTemplatesLoaded);
    }
    if (!programEnded()) loadFactions(&result);
    result.programEnded = programEnded();
    if (gCsvMissing && !result.programEnded) result.displayNamesReport = MissingDisplayNamesReport(env_);
    // Fires once, after all reads, so the windows see the new empty history.
    if (onHistory) onHistory();
    return result;
}

namespace {

// Applies change to records[index] and logs it when the record changed.
// records[count] is the scratch entry (a new record being built): its changes are told to the
// windows but are no undo step; its acceptance is one (appended).
template <class Record, class Change>
bool applyEdit(std::vector<Record>& records, std::int32_t index, std::int32_t count, bool typed, TableKind table,
               std::string_view what, const Change& change, EditLog& log, Edit*& applied, Edit& scratch) {
    applied = nullptr;
    // records may be one longer than count, so index == count reaches the scratch entry.
    if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return false;
    Record& r = records[static_cast<std::size_t>(index)];
    Record before = r;
    // A change that returns false may have altered r partway; the copy is put back whole. Whenever
    // change returns true, the edit is logged, even if nothing differs.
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
    e.typed = typed;
    // A scratch change goes to the caller's scratch Edit, so applied points at a local of the
    // caller and is valid only during that call.
    if (index >= count) {
        scratch = std::move(e);
        applied = &scratch;
        return true;
    }
    // Step name is what followed by the record id, e.g. "name of pt_x" for what "name" on a record
    // with id pt_x.
    std::string name = e.what + " of " + r.id;
    log.add(std::move(e), std::move(name));
    applied = &log.last();
    return true;
}

} // namespace

bool EditorSession::editTroop(std::int32_t index, std::string_view what,
                              const std::function<bool(TroopRecord&)>& change, Mark mark) {
    Edit* applied = nullptr;
    Edit scratchEdit;
    // Troops keep a scratch entry at gTroopCount. Its changes reach the windows but never mark the
    // record or count an edit.
    const bool scratch = index == troops.gTroopCount;
    if (!applyEdit(troops.gTroops, index, troops.gTroopCount, mark == Mark::Yes, TableKind::Troops, what, change,
                   edits, applied, scratchEdit))
        return false;
    TroopRecord& t = troops.gTroops[static_cast<std::size_t>(index)];
    // The edit count grows once per record, when it is first marked.
    if (mark == Mark::Yes && !scratch && !t.edited) {
        t.edited = true;
        ++gTroopEditCount;
    }
    // The logged after was copied before the mark was set. Updating it lets a redo put back the
    // marked record, while before keeps the old flag, so putRecord keeps gTroopEditCount in step
    // both ways.
    std::get<TroopRecord>(applied->after).edited = t.edited;
    if (onEdited) onEdited(*applied);
    return true;
}

bool EditorSession::editItem(std::int32_t index, std::string_view what,
                             const std::function<bool(ItemRecord&)>& change, Mark mark) {
    Edit* applied = nullptr;
    Edit scratchEdit;
    // Items take no scratch changes here: an index at or past the count is refused before anything
    // changes.
    if (index >= items.gItemCount) return false;
    if (!applyEdit(items.gItems, index, items.gItemCount, mark == Mark::Yes, TableKind::Items, what, change, edits,
                   applied, scratchEdit))
        return false;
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
    Edit scratchEdit;
    // The id and name boxes are typed into; members are added and removed by buttons.
    const bool typed = what == "id" || what == "name";
    if (!applyEdit(partyTemplates.gPartyTemplates, index, partyTemplates.gPTCount, typed, TableKind::PartyTemplates,
                   what, change, edits, applied, scratchEdit))
        return false;
    if (onEdited) onEdited(*applied);
    return true;
}

bool EditorSession::editFaction(std::int32_t index, std::string_view what,
                                const std::function<bool(FactionRecord&)>& change) {
    Edit* applied = nullptr;
    Edit scratchEdit;
    // Factions refuse any index at or past the count, as items do.
    if (index >= factions.gFactionCount) return false;
    // Names and colours are typed into boxes; a relation is one step per change.
    const bool typed = what == "id" || what == "name";
    if (!applyEdit(factions.gFactions, index, factions.gFactionCount, typed, TableKind::Factions, what, change,
                   edits, applied, scratchEdit))
        return false;
    if (onEdited) onEdited(*applied);
    return true;
}

// An appended record is logged with an empty before, so undo removes it by index instead of
// writing the empty record back. The step is named what plus the id.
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
    std::string name = e.what + " " + record.id;
    edits.add(std::move(e), std::move(name));
    if (onEdited) onEdited(edits.last());
    return index;
}

std::int32_t EditorSession::appendItem(ItemRecord item, std::string_view what) {
    if (items.gItemCount < 0) return -1;
    const std::int32_t index = items.gItemCount;
    item.index = static_cast<std::int16_t>(index);
    // Cuts the vector back to the count, dropping any entry past it, so the pushed item lands
    // exactly at index gItemCount.
    items.gItems.resize(static_cast<std::size_t>(index));
    items.gItems.push_back(std::move(item));
    items.gItemCount = index + 1;
    return logAppended(TableKind::Items, index, items.gItems.back(), what);
}

std::int32_t EditorSession::acceptNewTroop(std::string_view what) {
    // Needs exactly one scratch entry after the last troop; anything else gives -1.
    if (troops.gTroopCount < 0 || troops.gTroops.size() != static_cast<std::size_t>(troops.gTroopCount) + 1)
        return -1;
    const std::int32_t index = troops.gTroopCount;
    // The scratch entry becomes the new last troop, and a fresh empty scratch entry is pushed
    // behind it. The record is indexed again after emplace_back, since the vector may have moved.
    troops.gTroops[static_cast<std::size_t>(index)].index = index;
    troops.gTroops.emplace_back();
    troops.gTroopCount = index + 1;
    return logAppended(TableKind::Troops, index, troops.gTroops[static_cast<std::size_t>(index)], what);
}

std::int32_t EditorSession::acceptNewPartyTemplate(std::string_view what) {
    PartyTemplateTable& t = partyTemplates;
    // As acceptNewTroop: the scratch template becomes real, and a new empty scratch entry follows
    // it.
    if (t.gPTCount < 0 || t.gPartyTemplates.size() != static_cast<std::size_t>(t.gPTCount) + 1) return -1;
    const std::int32_t index = t.gPTCount;
    t.gPartyTemplates[static_cast<std::size_t>(index)].index = index;
    t.gPartyTemplates.emplace_back();
    t.gPTCount = index + 1;
    return logAppended(TableKind::PartyTemplates, index, t.gPartyTemplates[static_cast<std::size_t>(index)], what);
}

SaveResult EditorSession::save() {
    // factions.txt only when it holds changes: an unchanged one would be written as it is.
    if (unsaved(TableKind::Factions))
        return saveTables({TableKind::Items, TableKind::Troops, TableKind::PartyTemplates, TableKind::Factions});
    return saveTables({TableKind::Items, TableKind::Troops, TableKind::PartyTemplates});
}

// Formats every asked table before writing any, so a formatting failure leaves all files as they
// were. alongside files are written only when at least one table is, in the same replacement.
SaveResult EditorSession::saveTables(std::initializer_list<TableKind> kinds,
                                     const std::vector<foundation::FileReplacement>& alongside, Written written,
                                     std::string_view stepName) {
    SaveResult result;
    const std::filesystem::path moduleDir = PathFromUtf8(workspace.ModPath);
    auto asked = [&](TableKind k) { return std::find(kinds.begin(), kinds.end(), k) != kinds.end(); };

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
        {"factions.txt", "saveFactionFile", "save factions ok.\r\n", factions.gFactionCount >= 0 && !factions.incomplete,
         [&] { return FormatFactionFile(factions, reporter, "factions.txt"); }, factions.gFactionCount,
         &result.factions, {}},
    };
    const TableKind kindOf[] = {TableKind::Items, TableKind::Troops, TableKind::PartyTemplates, TableKind::Factions};
    bool skipped[std::size(tables)] = {};
    // A module without factions.txt has nothing to save there: no report, not counted.
    result.factionsTried = asked(TableKind::Factions) && (factions.gFactionCount >= 0 || factions.incomplete);
    // Tables not asked for, and factions when not tried, are skipped before formatting, so their
    // writers are never called.
    for (std::size_t i = 0; i < std::size(tables); ++i)
        if (!asked(kindOf[i]) || (kindOf[i] == TableKind::Factions && !result.factionsTried)) {
            skipped[i] = true;
            tables[i].writable = false;
        }
    std::vector<std::string> toWrite;
    const char* failed = nullptr;
    for (std::size_t i = 0; i < std::size(tables); ++i) {
        Table& t = tables[i];
        if (skipped[i]) continue;
        if (t.count >= 0) progress.setMaximum(t.count);
        // Formatting runs even for a table that is not writable, so its writer can report the
        // refusal; that text is then ignored.
        t.text = t.format();
        if (!t.writable) continue;
        // A table whose text cannot be made is still listed, so the report names every file the
        // save left untouched.
        if (!t.text) {
            if (!failed) failed = t.procedure;
            toWrite.push_back(t.file);
            continue;
        }
        progress.setValue(t.count > 0 ? t.count - 1 : 0);
        toWrite.push_back(t.file);
    }
    if (failed) {
        // Example: troops failing, with items and party templates formatted, gives
        // "item_kinds1.txt, troops.txt and party_templates.txt". With a single file, no summary is
        // logged here.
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
    files.insert(files.end(), alongside.begin(), alongside.end());
    // A command's save is part of its step: what the files held before is kept for its undo.
    std::vector<FileChange> changes;
    if (written == Written::AsStep) {
        // changesOf gets a copy, so every formatted file is still written whole, while the step
        // keeps only files whose bytes differ. A file that cannot be read cancels the save before
        // any write.
        std::vector<foundation::FileReplacement> all = files;
        auto got = changesOf(all);
        if (!got) return result;
        changes = std::move(*got);
    }
    if (!foundation::BackupAndReplaceAll(files, moduleDir, clock, reporter, "Functions")) return result;
    ini.invalidate();
    for (const Table& t : tables) {
        if (!t.writable || !t.text) continue;
        *t.saved = true;
        progress.setInformText(t.doneText);
    }
    for (const auto& f : result.files())
        if (f.saved) {
            // before is the saved state before this save. Once markSaved has moved it, the file
            // change carries both, so undoing the save also puts back which state counts as saved.
            const std::uint64_t before = savedState_[static_cast<std::size_t>(f.table)];
            markSaved(f.table);
            // Built the way changesOf builds its paths, so the string compare finds the same file.
            const std::string path = foundation::PathToUtf8(PathFromUtf8(workspace.ModPath + f.name));
            for (FileChange& c : changes)
                if (c.path == path) {
                    c.table = f.table;
                    c.savedBefore = before;
                    c.savedAfter = savedState_[static_cast<std::size_t>(f.table)];
                }
        }
    if (written == Written::AsStep) {
        edits.addFiles(std::move(changes), std::string(stepName));
        // Inside a group, the history callback is left to the group's end.
        if (!edits.grouping() && onHistory) onHistory();
    }
    return result;
}

// Drops files whose bytes already equal the wanted bytes and returns changes for the rest, with
// before nullopt for a file that does not exist. Existence is checked with symlink_status, so a
// link is looked at itself. A present file that cannot be read stops everything: nullopt, and
// files is left as given.
std::optional<std::vector<FileChange>> EditorSession::changesOf(std::vector<foundation::FileReplacement>& files) {
    std::vector<FileChange> changes;
    std::vector<foundation::FileReplacement> kept;
    for (const foundation::FileReplacement& f : files) {
        std::error_code ec;
        std::optional<std::string> now;
        if (std::filesystem::exists(std::filesystem::symlink_status(f.path, ec))) {
            now = foundation::ReadFileBytes(f.path);
            if (!now) {
                logErr(reporter, "Functions", f.procedure, foundation::err::PathFileAccess,
                       std::string(foundation::ErrorDescription(foundation::err::PathFileAccess)) + ": " +
                           foundation::PathToUtf8(f.path) + " cannot be read; nothing was written");
                return std::nullopt;
            }
            if (*now == f.bytes) continue;
        }
        changes.push_back(FileChange::Of(foundation::PathToUtf8(f.path), foundation::PathToUtf8(f.path.filename()),
                                         std::move(now), f.bytes));
        kept.push_back(f);
    }
    files = std::move(kept);
    return changes;
}

bool EditorSession::writeFiles(const std::vector<foundation::FileReplacement>& files, std::string_view stepName) {
    std::vector<foundation::FileReplacement> toWrite = files;
    auto changes = changesOf(toWrite);
    if (!changes) return false;
    // Nothing differs: no write, no step, and true.
    if (toWrite.empty()) return true;
    if (!foundation::BackupAndReplaceAll(toWrite, PathFromUtf8(workspace.ModPath), clock, reporter, "Functions"))
        return false;
    ini.invalidate();
    edits.addFiles(std::move(*changes), std::string(stepName));
    if (!edits.grouping() && onHistory) onHistory();
    return true;
}

bool EditorSession::putFiles(const EditStep& step, bool undo) {
    // Per file, the state it must have now and the one it gets; a file written twice in the
    // step goes from the last state back to the first (undo) or on to the last (redo).
    struct Put {
        std::string path;
        std::string name;
        std::optional<std::string> expected;
        std::optional<std::string> wanted;
    };
    // Example, undo of a step that wrote triggers.txt twice: wanted is the first change's before
    // and expected the second change's after. A redo takes the first before as expected and the
    // second after as wanted.
    std::vector<Put> puts;
    for (const FileChange& c : step.files) {
        auto it = std::find_if(puts.begin(), puts.end(), [&](const Put& p) { return p.path == c.path; });
        if (it == puts.end()) {
            puts.push_back({c.path, c.name, {}, {}});
            it = puts.end() - 1;
            if (undo) it->wanted = c.before;
            else it->expected = c.before;
        }
        if (undo) it->expected = c.after();
        else it->wanted = c.after();
    }
    for (const Put& p : puts) {
        const std::filesystem::path path = PathFromUtf8(p.path);
        std::error_code ec;
        std::optional<std::string> now;
        bool readable = true;
        // A missing file stays nullopt, which matches an expected nullopt (the file did not exist
        // before). An unreadable file always asks.
        if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
            now = foundation::ReadFileBytes(path);
            readable = now.has_value();
        }
        if (readable && now == p.expected) continue;
        std::string q = fileChangedQuestion;
        if (const auto at = q.find("%1"); at != std::string::npos) q.replace(at, 2, p.name);
        if (const auto at = q.find("%2"); at != std::string::npos) q.replace(at, 2, undo ? beforeWord : afterWord);
        // Each differing file is asked about in turn. A Cancel stops before anything is written,
        // so the caller leaves records and files unchanged.
        if (!dialogs.askOkCancel(q, "Ostrel")) return false;
    }
    // Only files with wanted bytes are written; files the step created are moved away below, after
    // the writes succeed.
    std::vector<foundation::FileReplacement> writes;
    for (const Put& p : puts)
        if (p.wanted) writes.push_back({PathFromUtf8(p.path), *p.wanted, undo ? "undo" : "redo"});
    if (!writes.empty() &&
        !foundation::BackupAndReplaceAll(writes, PathFromUtf8(workspace.ModPath), clock, reporter, "Functions"))
        return false;
    // A file the step created goes back to not being there: into the backup folder, kept.
    for (const Put& p : puts)
        if (!p.wanted) {
            const std::filesystem::path path = PathFromUtf8(p.path);
            std::error_code ec;
            const std::filesystem::path backup =
                foundation::BackupFile(foundation::PathToUtf8(path.filename()), PathFromUtf8(workspace.ModPath), clock);
            std::filesystem::rename(path, backup, ec);
            if (ec) {
                logErr(reporter, "Functions", undo ? "undo" : "redo", foundation::err::PathFileAccess,
                       std::string(foundation::ErrorDescription(foundation::err::PathFileAccess)) + ": " + p.name +
                           " could not be removed (" + ec.message() + ")");
                return false;
            }
        }
    ini.invalidate();
    // Tables whose files the step wrote get back the saved state that went with those files, so
    // unsaved() matches the disk again.
    for (const FileChange& c : step.files)
        if (c.table) savedState_[static_cast<std::size_t>(*c.table)] = undo ? c.savedBefore : c.savedAfter;
    return true;
}

// Lists, in log order and joined by "; ", the applied steps that touched table and are newer than
// its saved state, or every such step when that state is all ones. Example: troop steps 3, 5 and 7
// with saved state 5 give only step 7's name.
std::string EditorSession::unsavedChanges(TableKind table, bool exceptNewest) const {
    if (!unsaved(table)) return {};
    const std::uint64_t saved = savedState_[static_cast<std::size_t>(table)];
    std::string out;
    const auto& steps = edits.steps();
    // n is 0 for an empty log even with exceptNewest, so the subtraction cannot wrap.
    const std::size_t n = steps.size() - (exceptNewest && !steps.empty() ? 1 : 0);
    for (std::size_t i = 0; i < n; ++i)
        if (const EditStep& step = steps[i];
            step.tables[static_cast<std::size_t>(table)] && (step.id > saved || saved == ~std::uint64_t{0}))
            out += (out.empty() ? "" : "; ") + step.name;
    // Undone back past the saved state: what differs are steps taken back.
    if (out.empty() && !exceptNewest)
        for (const EditStep& step : edits.undone())
            if (step.tables[static_cast<std::size_t>(table)]) out += (out.empty() ? "undone: " : "; ") + step.name;
    return out;
}

// ---- undo, redo and the unsaved state --------------------------------------------------------

std::string EditorSession::undoName() const {
    return canUndo() ? edits.steps().back().name : std::string();
}

std::string EditorSession::redoName() const {
    return canRedo() ? edits.undone().back().name : std::string();
}

namespace {

// Removes the appended record `index` (the table's last; a scratch entry after it stays).
template <class Record>
void removeAppended(std::vector<Record>& records, std::int32_t& count, std::int32_t index) {
    // index is the last real record. Erasing it moves a scratch entry behind it down by one, and
    // the count becomes index.
    if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return;
    records.erase(records.begin() + index);
    count = index;
}

template <class Record>
void insertAppended(std::vector<Record>& records, std::int32_t& count, std::int32_t index, const Record& r) {
    // index may equal the size, appending when there is no scratch entry; otherwise the record
    // goes in before the scratch entry.
    if (index < 0 || static_cast<std::size_t>(index) > records.size()) return;
    records.insert(records.begin() + index, r);
    count = index + 1;
}

// The record put back, and the edit count kept equal to the records marked.
template <class Record>
void putRecord(std::vector<Record>& records, std::int32_t index, const Record& r, int* editCount) {
    if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return;
    Record& target = records[static_cast<std::size_t>(index)];
    // Only records with an edited flag move the count: +1 when the restored record is marked and
    // the current one is not, -1 the other way.
    if constexpr (requires { r.edited; }) {
        if (editCount && target.edited != r.edited) *editCount += r.edited ? 1 : -1;
    }
    target = r;
}

} // namespace

void EditorSession::restore(const Edit& e, bool undo) {
    // An undo puts back before, a redo puts back after; appended records are removed or inserted
    // instead, since their before is empty.
    const auto& record = undo ? e.before : e.after;
    switch (e.table) {
    case TableKind::Troops: {
        const auto& r = std::get<TroopRecord>(record);
        if (e.appended && undo) removeAppended(troops.gTroops, troops.gTroopCount, e.index);
        else if (e.appended) insertAppended(troops.gTroops, troops.gTroopCount, e.index, std::get<TroopRecord>(e.after));
        else putRecord(troops.gTroops, e.index, r, &gTroopEditCount);
        break;
    }
    case TableKind::Items: {
        const auto& r = std::get<ItemRecord>(record);
        if (e.appended && undo) removeAppended(items.gItems, items.gItemCount, e.index);
        else if (e.appended) insertAppended(items.gItems, items.gItemCount, e.index, std::get<ItemRecord>(e.after));
        else putRecord(items.gItems, e.index, r, &gItemEditCount);
        break;
    }
    case TableKind::PartyTemplates: {
        auto& t = partyTemplates;
        const auto& r = std::get<PartyTemplateRecord>(record);
        if (e.appended && undo) removeAppended(t.gPartyTemplates, t.gPTCount, e.index);
        else if (e.appended)
            insertAppended(t.gPartyTemplates, t.gPTCount, e.index, std::get<PartyTemplateRecord>(e.after));
        else putRecord(t.gPartyTemplates, e.index, r, static_cast<int*>(nullptr));
        break;
    }
    // Factions have no appended path: every faction edit puts a whole record back.
    case TableKind::Factions:
        putRecord(factions.gFactions, e.index, std::get<FactionRecord>(record), static_cast<int*>(nullptr));
        break;
    }
}

const EditStep* EditorSession::undo() {
    if (!canUndo()) return nullptr;
    // Files go first: when they cannot be put back or the user cancels, the step stays in the log
    // and no record changes.
    if (!edits.newest().files.empty() && !putFiles(edits.newest(), true)) return nullptr;
    const EditStep& step = edits.popForUndo();
    // Newest edit first, so several edits of one record end at the first edit's before.
    for (auto it = step.edits.rbegin(); it != step.edits.rend(); ++it) restore(*it, true);
    if (onHistory) onHistory();
    return &step;
}

const EditStep* EditorSession::redo() {
    if (!canRedo()) return nullptr;
    if (!edits.newestUndone().files.empty() && !putFiles(edits.newestUndone(), false)) return nullptr;
    const EditStep& step = edits.popForRedo();
    const auto& all = edits.edits();
    // The step's edits are again the log's last count entries; restoring them oldest first leaves
    // each record at its newest after.
    for (auto it = all.end() - static_cast<std::ptrdiff_t>(step.count); it != all.end(); ++it) restore(*it, false);
    if (onHistory) onHistory();
    return &step;
}

bool EditorSession::unsaved(TableKind table) const {
    // Unsaved when the newest applied step touching the table differs from the one stored at its
    // save. Undoing or redoing back to that step makes it saved again.
    return edits.state(table) != savedState_[static_cast<std::size_t>(table)];
}

bool EditorSession::anyUnsaved() const {
    return unsaved(TableKind::Troops) || unsaved(TableKind::Items) || unsaved(TableKind::PartyTemplates) ||
           unsaved(TableKind::Factions);
}

void EditorSession::markSaved(TableKind table) {
    savedState_[static_cast<std::size_t>(table)] = edits.state(table);
    // Sealing stops further typing from joining the saved step, which would change records while
    // the table still showed the saved id.
    edits.seal();
    if (onHistory) onHistory();
}

std::string EditorSession::unsavedFiles() const {
    std::string out;
    // An empty SaveResult is used only to list the table files; factionsTried is set on it before
    // the listing.
    SaveResult all;
    all.factionsTried = true;
    for (const auto& f : all.files())
        if (unsaved(f.table)) out += (out.empty() ? "" : ", ") + std::string(f.name);
    return out;
}

} // namespace ostrel
