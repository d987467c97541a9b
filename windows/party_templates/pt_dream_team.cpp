// The party template editor's dream team: its list, the guardsmen and the summoned team.
#include "windows/party_templates/pt_editor.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>

#include <algorithm>
#include <exception>
#include <utility>

#include "core/foundation/text.h"
#include "core/foundation/token_stream.h"
#include "core/items/item_names.h"
#include "core/party_templates/dream_team_files.h"
#include "core/party_templates/pt_ops.h"
#include "core/party_templates/trigger_file.h"
#include "windows/party_templates/pt_form.h"
#include "windows/kit/pointer.h"
#include "core/troops/troop_names.h"
#include "core/troops/troop_ops.h"

namespace ostrel {

void PTEditor::cmdJoinX_Click() {
    try {
        EditorSession& s = services_.session();
        const std::vector<int> picked = pickedTroops();
        // The handler returns silently when no troop is picked or the team already holds
        // kDreamTeamSlots entries. JoinDreamTeam receives every picked troop and reports through
        // the services' reporter.
        if (picked.empty() || s.dreamTeam.gDreamTeamCount >= kDreamTeamSlots) return;
        JoinDreamTeam(s.dreamTeam, picked, s.troops, services_.reporter());
        // The list is shown again after every change so it follows the session's dream team.
        showDreamTeam();
    } catch (const std::exception& e) {
        report("cmdJoinX_Click", e);
    }
}

void PTEditor::Dream_del_Click() {
    try {
        EditorSession& s = services_.session();
        // SelectedRow is negative when no row is selected. That case is checked before the
        // empty-team message, so with no selection nothing is said.
        const int k = SelectedRow(form_.Dream_list);
        if (k < 0) return;
        if (s.dreamTeam.gDreamTeamCount == 0) {
            services_.dialogs().messageBox(
                services_.languageText("PTForm_Messages", "nothingToRemove", "已经没了,还删..."),
                services_.msgTitle());
            return;
        }
        // The selected row k is passed on as the line to remove.
        RemoveDreamTeamLine(s.dreamTeam, k);
        showDreamTeam();
    } catch (const std::exception& e) {
        report("Dream_del_Click", e);
    }
}

// Clears the team without asking and without the try block the other handlers use.
void PTEditor::cmdClear_Click() {
    services_.session().dreamTeam.reset();
    showDreamTeam();
}

void PTEditor::cmdAddToGuardsman_Click() {
    try {
        EditorSession& s = services_.session();
        // An empty team ends the command silently, before anything is asked or any file is
        // checked.
        if (s.dreamTeam.gDreamTeamCount == 0) return;
        if (!services_.dialogs().askOkCancel(
                services_.message(18) + "\r\n" + services_.message(19) + "\r\n" +
                    services_.languageText("History_Messages", "guardsWrites",
                                           "Written at once, one undo step: triggers.txt (the guardsman trigger) and the registry INI (its keys)."),
                services_.msgTitle()))
            return;
        // ModPath is joined directly with the file name, so it must already end with a separator.
        const std::string path = s.workspace.ModPath + "triggers.txt";
        if (!FileExists(path)) {
            services_.dialogs().messageBox("Miss file: " + path, services_.msgTitle());
            return;
        }
        // The busy pointer lasts until the handler returns, covering the planning, the write and
        // the messages.
        const BusyPointer busy;
        // Both files are read and checked first; the trigger and its registry keys are then one
        // transaction and one undo step.
        const std::optional<GuardsmenPlan> plan =
            PlanGuardsmen(s.dreamTeam, s.ini, s.workspace.RegistryIniPath, PathFromUtf8(path), services_.reporter());
        // r is only taken from the plan when the plan exists and writeFiles succeeds; otherwise
        // the default GuardsmenResult reaches the switch below.
        GuardsmenResult r;
        if (plan && s.writeFiles({{PathFromUtf8(path), plan->triggers, "cmdAddToGuardsman_Click"},
                                  {PathFromUtf8(s.workspace.RegistryIniPath), plan->ini, "cmdAddToGuardsman_Click"}},
                                 services_.languageText("History_Messages", "guardsStep", "guardsmen")))
            r = plan->result;
        // Say where the guardsmen went, above all when the stored number no longer pointed at them.
        auto fill = [](std::string text, const std::string& a, const std::string& b) {
            // Only the first occurrence of each mark is replaced, %1 before %2. For example,
            // "found %1 at %2" with a = "3" and b = "7" gives "found 3 at 7", and an empty b
            // simply removes %2.
            for (const auto& [mark, value] : {std::pair<std::string, std::string>{"%1", a}, {"%2", b}}) {
                const std::size_t at = text.find(mark);
                if (at != std::string::npos) text.replace(at, mark.size(), value);
            }
            return text;
        };
        // number is the trigger the guardsmen now occupy, and stored is the trigger number that
        // was recorded before this run.
        const std::string number = std::to_string(r.trigger), stored = std::to_string(r.stored);
        switch (r.how) {
        case GuardsmenResult::How::NotWritten:
            break;
        case GuardsmenResult::How::Replaced:
            s.labels.SetDebugMessage(fill(
                services_.languageText("PTForm_Messages", "guardsReplaced", "近卫兵触发器 %1 已更新。"), number, ""));
            break;
        case GuardsmenResult::How::FoundElsewhere:
            s.labels.SetDebugMessage(
                fill(services_.languageText("PTForm_Messages", "guardsFound",
                                            "记录的触发器 %1 不是近卫兵触发器；在第 %2 个触发器找到并更新了近卫兵。"),
                     stored, number));
            break;
        case GuardsmenResult::How::Appended:
            // A positive stored number means a recorded trigger was passed over, which gets its
            // own message; otherwise the plain "added" text is shown.
            s.labels.SetDebugMessage(
                r.stored > 0
                    ? fill(services_.languageText("PTForm_Messages", "guardsMissing",
                                                  "记录的触发器 %1 不是近卫兵触发器，没有替换它；近卫兵已添加为第 %2 个触发器。"),
                           stored, number)
                    : fill(services_.languageText("PTForm_Messages", "guardsAdded", "近卫兵已添加为第 %1 个触发器。"),
                           number, ""));
            break;
        }
    } catch (const std::exception& e) {
        report("cmdAddToGuardsman_Click", e);
    }
}

void PTEditor::cmdInsertToPartyTemplate_Click() {
    try {
        EditorSession& s = services_.session();
        const std::string path = s.workspace.ModPath + "mission_templates.txt";
        // Unlike the guardsmen command, the file is checked before the team, and an empty team is
        // reported with message 20 instead of being ignored.
        if (!FileExists(path)) {
            services_.dialogs().messageBox("Miss file: " + path, services_.msgTitle());
            return;
        }
        if (s.dreamTeam.gDreamTeamCount == 0) {
            services_.dialogs().messageBox(services_.message(20), services_.msgTitle());
            return;
        }
        const BusyPointer busy;
        // The plan is built from the team's summon line before anything is asked, so the question
        // can give real counts.
        const std::optional<SummonedTeamPlan> plan =
            PlanSummonedTeam(PathFromUtf8(path), SummonedTeamLine(s.dreamTeam), services_.reporter());
        if (!plan) return; // reported
        // Numeric form of the fill above, again replacing only the first occurrence of each mark.
        // For example, "Replace %1 of the %2" with changed = 3 and targets = 5 gives "Replace 3 of
        // the 5".
        auto fill = [](std::string t, int a, int b) {
            if (const auto at = t.find("%1"); at != std::string::npos) t.replace(at, 2, std::to_string(a));
            if (const auto at = t.find("%2"); at != std::string::npos) t.replace(at, 2, std::to_string(b));
            return t;
        };
        // Nothing to change is said once, with this run's own counts; nothing is asked or written.
        if (plan->changed == 0) {
            s.labels.SetDebugMessage(fill(services_.languageText("History_Messages", "summonNone",
                                                                 "mission_templates.txt: %1 summon triggers, none "
                                                                 "to change: nothing was written."),
                                          plan->targets, 0));
            return;
        }
        if (!services_.dialogs().askOkCancel(
                fill(services_.languageText("History_Messages", "summonAsk",
                                            "Replace %1 of the %2 summon triggers in mission_templates.txt? Written at once; Undo takes them back."),
                     plan->changed, plan->targets),
                services_.msgTitle()))
            return;
        // The total is shown only when writeFiles reports success; a failed write leaves the label
        // unchanged.
        if (s.writeFiles({{PathFromUtf8(path), plan->bytes, "cmdInsertToPartyTemplate_Click"}},
                         services_.languageText("History_Messages", "summonStep", "summoned team")))
            s.labels.SetDebugMessage("Total:" + std::to_string(plan->changed));
    } catch (const std::exception& e) {
        report("cmdInsertToPartyTemplate_Click", e);
    }
}

} // namespace ostrel
