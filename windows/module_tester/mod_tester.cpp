/*
 * Handles the module tester form's buttons. A command reads and checks the form's boxes, asks for
 * confirmation with the number of records it would change, then runs a batch or patch routine on
 * the EditorSession, the table commands inside one StepScope so the change becomes one undo step.
 * Afterwards it emits tablesChanged and may offer to save the table it changed. Number boxes are
 * marked accepted or refused as the user types; each of the four party limit boxes keeps its last
 * accepted text in limitKept_, and those kept texts are what the limit patch writes. PowerNpc
 * draws its random numbers through random_.
 */
#include "windows/module_tester/mod_tester.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/foundation/text.h"
#include "core/foundation/token_stream.h"
#include "core/items/item_txt.h"
#include "core/module_tester/batch.h"
#include "core/module_tester/patches.h"
#include "windows/module_tester/mod_tester_form.h"
#include "windows/kit/box_checks.h"
#include "windows/kit/pointer.h"
#include "core/troops/troop_txt.h"

namespace ostrel {

namespace {

// Language section for this window's own messages; shared texts come from the History_Messages and
// Value_Messages sections instead.
constexpr const char* kMessages = "ModTesterForm_Messages";

std::string Str(const QString& s) {
    return s.toStdString();
}

// A whole decimal number (blanks around it allowed); nullopt for anything else.
std::optional<double> NumberBox(const std::string& text) {
    // Blanks are trimmed first, so " 2.5 " reads as 2.5; the whole trimmed text must then be
    // consumed, so "2.5x" is refused.
    const std::string t(foundation::TrimBlanks(text));
    if (t.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // ERANGE refuses overflowing input such as "1e400", and the finiteness test refuses the "inf"
    // and "nan" words strtod accepts.
    if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The name a user knows a box by: its tool tip (in the chosen language), else its name.
std::string BoxName(const QLineEdit* box) {
    return Str(box->toolTip().isEmpty() ? box->objectName() : box->toolTip());
}

} // namespace

ModTester::ModTester(ModTesterForm& form, EditorServices& services)
    : form_(form), services_(services), systemRandom_(std::make_unique<foundation::SystemRandom>()),
      random_(systemRandom_.get()) {
    connect(form_.cmdBatchModify, &QPushButton::clicked, this, [this] { cmdBatchModify_Click(); });
    connect(form_.cmdPowerNPC, &QPushButton::clicked, this, [this] { cmdPowerNPC_Click(); });
    connect(form_.cmdMoreHorse, &QPushButton::clicked, this, [this] { cmdMoreHorse_Click(); });
    connect(form_.cmdMoreP, &QPushButton::clicked, this, [this] { cmdMoreP_Click(); });
    connect(form_.cmdWeakeningFood, &QPushButton::clicked, this, [this] { cmdWeakeningFood_Click(); });
    connect(form_.cmdBT1, &QPushButton::clicked, this, [this] { cmdBT1_Click(); });
    connect(form_.cmdQuickCenterImprove, &QPushButton::clicked, this, [this] { cmdQuickCenterImprove_Click(); });
    // The two limit buttons share one handler and are told apart by their index.
    for (int i = 0; i < 2; ++i)
        connect(form_.cmdPartyCompanionLimit[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { cmdPartyCompanionLimit_Click(i); });
    // The factor and limit boxes are marked while typing: a command never has to ask before
    // it finds a value that is no number.
    for (QLineEdit* box : {form_.txtBatchVal, form_.txtBatchLimit[0], form_.txtBatchLimit[1]})
        connect(box, &QLineEdit::textChanged, this, [this, box] { numberBoxTyped(box, false); });
    // The party scaling factors accept fractions and are checked as decimals; the batch boxes
    // above take only whole numbers.
    for (QLineEdit* box : {form_.txtMoreP[0], form_.txtMoreP[1]})
        connect(box, &QLineEdit::textChanged, this, [this, box] { numberBoxTyped(box, true); });
    for (int i = 0; i < 4; ++i) {
        // textEdited fires on user typing only, not on setText, so the rewrite of the box in
        // limitLeft does not rerun the typing check.
        connect(form_.txtPartyCompanionLimit[static_cast<std::size_t>(i)], &QLineEdit::textEdited, this,
                [this, i] { txtPartyCompanionLimit_Change(i); });
        connect(form_.txtPartyCompanionLimit[static_cast<std::size_t>(i)], &QLineEdit::editingFinished, this,
                [this, i] { limitLeft(i); });
        // Each box's starting text becomes its first kept value, the one put back when a refused
        // value is left.
        limitKept_[static_cast<std::size_t>(i)] = Str(form_.txtPartyCompanionLimit[static_cast<std::size_t>(i)]->text());
    }
}

ModTester::~ModTester() = default;

void ModTester::formLoad() {
    form_.Form_Load();
}

std::string ModTester::text(const char* key, const char* dflt) {
    return services_.languageText(kMessages, key, dflt);
}

bool ModTester::ask(const std::string& question) {
    return services_.dialogs().askOkCancel(question, services_.msgTitle());
}

void ModTester::notice(const std::string& message) {
    services_.dialogs().messageBox(message, services_.msgTitle());
}

void ModTester::offerToSave(bool items) {
    EditorSession& s = services_.session();
    const TableKind table = items ? TableKind::Items : TableKind::Troops;
    std::string question = text("saveNow", "是否立即保存刚才的修改？");
    // The save writes the whole table: earlier unsaved changes go with it, by name.
    if (const std::string others = s.unsavedChanges(table, true); !others.empty())
        question += "\r\n" + text("saveAlso", "Also written, not saved yet:") + " " + others;
    if (!ask(question)) return;
    // The busy pointer covers only the save, which starts once the question has been answered with
    // OK.
    const BusyPointer busy;
    s.saveTable(table);
}

bool ModTester::askMany(const std::string& question, std::int32_t records) {
    // A zero or negative count ends with a notice instead of a question, so no caller goes on to a
    // change that matches nothing.
    if (records <= 0) {
        notice(text("noneToChange", "No record matches: nothing was changed."));
        return false;
    }
    std::string count = text("changesCount", "This changes %1 records (one undo step).");
    // Only the first %1 is replaced; for records = 12 the default becomes "This changes 12 records
    // (one undo step)."
    if (const auto at = count.find("%1"); at != std::string::npos) count.replace(at, 2, std::to_string(records));
    return ask(question + "\r\n" + count);
}

void ModTester::showAfterChange() {
    emit tablesChanged();
}

// ---- troops and parties -------------------------------------------------------------------

std::string ModTester::notANumber(const QLineEdit* box, bool decimal) {
    // Returns the refusal message, or an empty string when the box is valid; whole numbers must
    // fit in int32, so "3000000000" is refused.
    const std::string typed = Str(box->text());
    const bool good = decimal ? NumberBox(typed).has_value()
                              : foundation::WholeNumberIn(typed, std::numeric_limits<std::int32_t>::min(),
                                                          std::numeric_limits<std::int32_t>::max())
                                    .has_value();
    if (good) return {};
    return decimal ? SectionMessage(services_, "Value_Messages", "notANumber", "%1: \"%2\" is not a number.",
                                    {BoxName(box), typed})
                   : SectionMessage(services_, "Value_Messages", "notAWholeNumber",
                                    "%1: \"%2\" is not a whole number.", {BoxName(box), typed});
}

void ModTester::numberBoxTyped(QLineEdit* box, bool decimal) {
    const std::string refused = notANumber(box, decimal);
    if (refused.empty()) MarkAccepted(box);
    else MarkRefused(box, Qs(refused));
}

void ModTester::cmdBatchModify_Click() {
    constexpr const char* procedure = "cmdBatchModify_Click";
    EditorSession& s = services_.session();
    const std::string type = Str(form_.ComboBatchType->currentText());
    // The "----" entry returns without any message, while an empty choice asks the user to choose
    // first.
    if (type == "----") return;
    if (type.empty()) {
        notice(text("chooseFirst", "请先选择!"));
        return;
    }
    // All three boxes are checked before the question, so the first refused box is reported and
    // nothing is asked.
    for (const QLineEdit* box : {form_.txtBatchVal, form_.txtBatchLimit[0], form_.txtBatchLimit[1]})
        if (const std::string refused = notANumber(box, false); !refused.empty()) {
            notice(refused);
            return;
        }
    // Every troop counts as a record; a negative troop count is raised to 0, which makes askMany
    // stop with its notice.
    if (!askMany(text("batchAsk", "你确认要“批量修改兵种的属性”吗？”") + "\r\n" +
                     text("batchNote", "注：将修改全部兵种的该属性！"),
                 std::max(s.troops.gTroopCount, 0)))
        return;
    // If IntegerToken still refuses the text, the failure is logged to the session reporter as an
    // overflow with the text, and the command stops without a notice.
    auto number = [&](const QLineEdit* box) -> std::optional<std::int32_t> {
        const auto v = foundation::IntegerToken(Str(box->text()));
        if (!v)
            logErr(s.reporter, kModTesterModule, procedure, foundation::err::Overflow,
                   std::string(foundation::ErrorDescription(foundation::err::Overflow)) + " (" + Str(box->text()) +
                       ")");
        return v;
    };
    const auto batchVal = number(form_.txtBatchVal);
    if (!batchVal) return;
    // The factor must lie in 1..500 inclusive; 0 or 501 is refused before anything changes.
    if (*batchVal < 1 || *batchVal > 500) {
        notice(text("factorRange", "设置的值不在有效范围(0,500)内!"));
        return;
    }
    const auto min = number(form_.txtBatchLimit[0]);
    if (!min) return;
    // Only zero is refused for the limits; any other int32 value goes on to BatchModify.
    if (*min == 0) {
        notice(text("minRange", "设置的Min值不在有效范围内!"));
        return;
    }
    const auto max = number(form_.txtBatchLimit[1]);
    if (!max) return;
    if (*max == 0) {
        notice(text("maxRange", "设置的Max值不在有效范围内!"));
        return;
    }
    // The hourglass lasts to the end of the command; the notice below is still answered with the
    // arrow through ArrowWhileAsking.
    const BusyPointer busy;
    BatchResult result;
    {
        const EditorSession::StepScope step(s, Str(form_.cmdBatchModify->text()) + " " + type);
        result = BatchModify(s, type, *batchVal, *min, *max);
    }
    if (result.changed == 0) notice(text("nothingChanged", "没有做任何修改!"));
    showAfterChange();
}

void ModTester::cmdPowerNPC_Click() {
    EditorSession& s = services_.session();
    PowerNpcOptions options;
    options.withPlayerItems = form_.Chk4PowerNPC[0]->isChecked();
    options.strengthen = form_.Chk4PowerNPC[1]->isChecked();
    options.onlyNPC = form_.chkOnlyNPC->isChecked();
    options.key = Str(form_.txtPowerNpcKey->text());
    // Without either box only the matches are counted; nothing changes, so nothing is asked.
    if ((options.strengthen || options.withPlayerItems) &&
        !askMany(text("powerAsk", "Strengthen and re-equip the matching troops?"), CountPowerNpc(s, options)))
        return;
    const BusyPointer busy;
    std::int32_t count = 0;
    {
        const EditorSession::StepScope step(s, Str(form_.cmdPowerNPC->text()));
        count = PowerNpc(s, options, *random_);
    }
    s.labels.SetDebugMessage("Total:" + std::to_string(count));
    showAfterChange();
}

void ModTester::cmdMoreHorse_Click() {
    EditorSession& s = services_.session();
    // A negative answer from HorseToGive means no horse qualifies, so the command stops before
    // asking.
    if (HorseToGive(s.items) < 0) {
        notice(text("noHorse", "No horse to give: no item of type horse with requirement 1. Nothing was changed."));
        return;
    }
    if (!askMany(text("horseAsk", "你确认要“尽可能让各个兵种都至少有一匹马”吗？"), CountMoreHorse(s))) return;
    std::int32_t given = 0;
    {
        // Here the busy pointer lives only inside the block, so the status text and the save
        // question come with the normal arrow.
        const BusyPointer busy;
        const EditorSession::StepScope step(s, Str(form_.cmdMoreHorse->text()));
        given = MoreHorse(s);
    }
    showAfterChange();
    services_.SetStatusText(text("horseDone", "尽可能让各个兵种都至少有一匹马,OK.") + " (" + std::to_string(given) + ")");
    offerToSave(false);
}

void ModTester::cmdMoreP_Click() {
    EditorSession& s = services_.session();
    const auto minF = NumberBox(Str(form_.txtMoreP[0]->text()));
    const auto maxF = NumberBox(Str(form_.txtMoreP[1]->text()));
    if (!minF || !maxF) {
        // When both factors are bad, the minimum box is reported; when only the minimum is good,
        // the maximum box is.
        notice(notANumber(form_.txtMoreP[minF ? 1 : 0], true));
        return;
    }
    // Zero is allowed; only a negative factor is refused, and focus goes back to the minimum box.
    if (*minF < 0 || *maxF < 0) {
        notice(text("factorCheck", "请检查部队成员放大倍数的设置！"));
        form_.txtMoreP[0]->setFocus();
        return;
    }
    // The hourglass is set before the question; the dialog shows the arrow meanwhile, and the
    // hourglass stays for the write.
    const BusyPointer busy;
    std::string question = text("partyAsk", "你确认要大幅度增加各个部队的成员数量吗？如果继续，将放大") +
                           foundation::NumberText(*minF) + "-" + foundation::NumberText(*maxF) +
                           text("partyAskEnd", "倍。");
    // The table is changed and saved at once as one undo step; unsaved template changes go into the file too.
    question += "\r\n" + services_.languageText("History_Messages", "partySizesWrite",
                                                 "party_templates.txt is written at once; Undo takes the sizes and the file back.");
    if (s.unsaved(TableKind::PartyTemplates))
        question += "\r\n" + text("partyUnsaved", "The unsaved party template changes are written with it.") +
                    " " + s.unsavedChanges(TableKind::PartyTemplates);
    if (!ask(question)) return;
    std::int32_t changed = 0;
    // No StepScope is opened here; the button text is passed to the write instead, and changed
    // receives the number of templates given new sizes.
    const bool ok = WriteScaledPartyTemplates(s, *minF, *maxF, Str(form_.cmdMoreP->text()), &changed);
    // The view is refreshed on every outcome; when ok is false this method shows nothing more.
    showAfterChange();
    if (ok && changed == 0)
        notice(services_.languageText("History_Messages", "partySizesNone",
                                      "The factors change no member count: nothing was changed or written."));
    else if (ok) {
        std::string done = services_.languageText("History_Messages", "partySizesDone",
                                                  "party_templates.txt written: %1 templates with new sizes.");
        if (const auto at = done.find("%1"); at != std::string::npos) done.replace(at, 2, std::to_string(changed));
        s.labels.SetDebugMessage(done);
    }
}

// ---- items and patches --------------------------------------------------------------------

void ModTester::cmdWeakeningFood_Click() {
    if (!askMany(text("foodAsk", "你确认要“弱化食物”吗？如果继续，将对各种食物“重量减轻到10分之1,数量增加10倍.”"),
                 CountFood(services_.session().items)))
        return;
    // completed starts true and is passed by pointer; the save offer follows only while WeakenFood
    // leaves it true.
    bool completed = true;
    {
        EditorSession& s = services_.session();
        const EditorSession::StepScope step(s, Str(form_.cmdWeakeningFood->text()));
        WeakenFood(s, &completed);
    }
    showAfterChange();
    if (completed) offerToSave(true);
}

void ModTester::cmdBT1_Click() {
    if (!askMany(text("ammoAsk", "你确认要“让弓箭、弩箭和子弹的数量增加10倍”吗？"), CountAmmo(services_.session().items)))
        return;
    bool completed = true;
    {
        EditorSession& s = services_.session();
        const EditorSession::StepScope step(s, Str(form_.cmdBT1->text()));
        MoreAmmo(s, &completed);
    }
    showAfterChange();
    if (!completed) return;
    services_.SetStatusText(text("ammoDone", "弓箭、弩箭和子弹的数量增加10倍,OK."));
    offerToSave(true);
}

void ModTester::cmdQuickCenterImprove_Click() {
    EditorSession& s = services_.session();
    // fill replaces the first %1 with a and the first %2 with b; "Code found: %1" with "x, y"
    // gives "Code found: x, y".
    auto fill = [](std::string t, const std::string& a, const std::string& b = {}) {
        if (const auto at = t.find("%1"); at != std::string::npos) t.replace(at, 2, a);
        if (const auto at = t.find("%2"); at != std::string::npos) t.replace(at, 2, b);
        return t;
    };
    // What the patch would do, named with this module's names, before anything is asked.
    const std::optional<CenterImproveView> view = ViewCenterImprove(s);
    // An already applied patch is reported before any question; with no view at all, the question
    // goes without the found and replacement lists.
    if (view && view->applied) {
        notice(services_.languageText("History_Messages", "centreApplied",
                                      "menus.txt already holds the faster building: nothing was written."));
        return;
    }
    std::string shown;
    if (view) {
        auto list = [](const std::vector<NamedReference>& refs) {
            std::string out;
            for (const NamedReference& r : refs) out += (out.empty() ? "" : ", ") + ReferenceText(r);
            return out;
        };
        shown = "\r\n" + fill(services_.languageText("History_Messages", "centreFound", "Code found: %1"), list(view->found)) +
                "\r\n" +
                fill(services_.languageText("History_Messages", "centreReplacement", "Replacement: %1"),
                     list(view->replacement));
        // Each pair holds an index into found and one into replacement; the replacement's object
        // is named as %1 and the found one as %2.
        for (const auto& [f, r] : view->differing)
            shown += "\r\n" + fill(services_.languageText("History_Messages", "centreMismatch",
                                                           "Here the replacement's %1 is another object than the code found has there, %2."),
                                    ReferenceText(view->replacement[r]), ReferenceText(view->found[f]));
    }
    if (!ask(text("centreAsk", "你确认要“加快建设”吗？”") + "\r\n" +
             text("centreNote", "注：目前只确保对该部分的代码和v1.0.11的Native版一样的时候有效！") + "\r\n" +
             services_.languageText("History_Messages", "centreWrites",
                                    "menus.txt is written at once (one menu line); Undo takes it back.") +
             shown))
        return;
    const BusyPointer busy;
    // The patch receives this question as a callback; it answers true when the user clicks OK.
    const auto differs = [this] {
        return services_.dialogs().askOkCancel(text("differs", "和Native版的不一样，替换吗？") + "\r\n" +
                                                   text("differsOk", "(点击[OK]将替换)"),
                                               text("differsTitle", "提示"));
    };
    int replaced = 0;
    // Patched reports the replaced line count in the status bar; Cancelled and Refused show
    // nothing more here.
    switch (PatchCenterImproveFile(s, differs, &replaced, Str(form_.cmdQuickCenterImprove->text()))) {
    case PatchOutcome::Patched: {
        std::string done = services_.languageText("History_Messages", "centreDone", "menus.txt: %1 lines replaced.");
        if (const auto at = done.find("%1"); at != std::string::npos) done.replace(at, 2, std::to_string(replaced));
        s.labels.SetDebugMessage(text("done", "处理完毕"));
        services_.SetStatusText(done);
        break;
    }
    case PatchOutcome::Unchanged: // already patched: menus.txt is left as it is
        notice(services_.languageText("History_Messages", "centreApplied",
                                      "menus.txt already holds the faster building: nothing was written."));
        break;
    case PatchOutcome::NotFound:
        notice(text("nothingChanged", "没有做任何修改!"));
        break;
    case PatchOutcome::Cancelled:
    case PatchOutcome::Refused:
        break;
    }
}

void ModTester::txtPartyCompanionLimit_Change(int index) {
    // Checked as typed; a refused value is reported and put back when the box is left.
    const auto k = static_cast<std::size_t>(index);
    CheckNumberBox(services_, form_.txtPartyCompanionLimit[k], kPartyLimitRange, limitKept_[k], BoxStep::Typing);
}

bool ModTester::limitLeft(int index) {
    const auto k = static_cast<std::size_t>(index);
    QLineEdit* box = form_.txtPartyCompanionLimit[k];
    // Returns false when the text is refused; the kept text then stays as it was, so after "abc"
    // the earlier value is still kept.
    const auto v = CheckNumberBox(services_, box, kPartyLimitRange, limitKept_[k], BoxStep::Leaving);
    if (!v) return false;
    // std::to_string gives the number's plain form, so leading zeros and blanks disappear before
    // the box text is compared with it.
    limitKept_[k] = std::to_string(*v);
    if (Str(box->text()) != limitKept_[k]) box->setText(Qs(limitKept_[k])); // "007" shows 7
    return true;
}

void ModTester::cmdPartyCompanionLimit_Click(int index) {
    const std::string note = text("limitNote", "注：为了保障安全，目前只在该部分的代码等同于Native的时候才做替换。");
    if (!ask(text("limitAsk", "你确认要“尝试调整部队上限”吗？”") + "\r\n" + note + "\r\n" +
             services_.languageText("History_Messages", "limitWrites",
                                    "scripts.txt is written at once (one script line); Undo takes it back.")))
        return;
    EditorSession& s = services_.session();
    // ModPath is joined without a separator, so it must already end with one.
    const std::string path = s.workspace.ModPath + "scripts.txt";
    if (!FileExists(path)) {
        const std::string miss = text("missFile", "Miss file:") + " " + path;
        notice(miss);
        services_.SetInformText(miss);
        return;
    }
    // A box holding a refused value shows its kept value again; the patch writes only those.
    for (int i = 0; i < 4; ++i) limitLeft(i);
    // The patch receives this copy of the kept values rather than limitKept_ itself.
    std::array<std::string, 4> boxes = limitKept_;
    const auto differs = [this] {
        return services_.dialogs().askOkCancel(text("differs", "和Native版的不一样，替换吗？") + "\r\n" +
                                                   text("differsOk", "(点击[OK]将替换)"),
                                               text("differsTitle", "提示"));
    };
    // index says which of the two limit buttons was clicked; the patch gets it together with all
    // four kept values.
    switch (PatchPartyLimitFile(s, index, boxes, differs,
                                Str(form_.cmdPartyCompanionLimit[static_cast<std::size_t>(index)]->text()))) {
    case PatchOutcome::Patched:
        notice(text("replaced", "已经完成了替换！") + "\r\n" + note);
        break;
    case PatchOutcome::Unchanged: // the block already holds these limits: scripts.txt is left as it is
        notice(services_.languageText("History_Messages", "limitApplied",
                                      "scripts.txt already holds these limits: nothing was written."));
        break;
    case PatchOutcome::Cancelled:
    case PatchOutcome::Refused: // reported: a refusal is not a code that was not found
        break;
    case PatchOutcome::NotFound:
        notice(text("notFound", "未能找到对应的代码，操作取消！") + "\r\n" + note);
        break;
    }
}

} // namespace ostrel

namespace ostrel {

// form_ converts to the OstrelWindow reference returned here.
OstrelWindow& ModTester::window() {
    return form_;
}

} // namespace ostrel
