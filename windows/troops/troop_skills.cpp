// The troop editor's skills and proficiencies tab: sliders, "set to 10" buttons, the batch
// skill buttons and the proficiency boxes.
#include "windows/troops/troop_editor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalBlocker>

#include <algorithm>

#include "core/foundation/token_stream.h"
#include "core/foundation/u64.h"
#include "core/items/item_names.h"
#include "windows/kit/pointer.h"
#include "core/troops/troop_names.h"
#include "core/troops/troop_txt.h"
#include "windows/troops/form1.h"

namespace ostrel {

// Moves all 42 sliders to the stored skills, but writes a label only for skills that have a name.
// While settingSliders_ is set, Sld_skl_Change returns at once, so nothing is stored.
void TroopEditor::updateTrpSklPro() {
    const TroopRecord* r = current();
    if (!r) return;
    // The sliders and their labels show the stored skills; setting them stores nothing.
    settingSliders_ = true;
    for (int k = 1; k <= 42; ++k) {
        const int v = SkillOf(*r, k);
        form_.Sld_skl[static_cast<std::size_t>(k - 1)]->setValue(v);
        if (!form_.gSkillNames[static_cast<std::size_t>(k - 1)].empty())
            form_.LV_skl[static_cast<std::size_t>(k - 1)]->setText(QString::number(v));
    }
    settingSliders_ = false;
}

void TroopEditor::showSkillValues() {
    const TroopRecord* r = current();
    if (!r) return;
    settingSliders_ = true;
    // Unlike updateTrpSklPro, an unnamed skill is skipped completely, so its slider is not moved
    // either.
    for (int i = 0; i < 42; ++i) {
        if (form_.gSkillNames[static_cast<std::size_t>(i)].empty()) continue;
        const int v = SkillOf(*r, i + 1);
        form_.LV_skl[static_cast<std::size_t>(i)]->setText(QString::number(v));
        form_.Sld_skl[static_cast<std::size_t>(i)]->setValue(v);
    }
    settingSliders_ = false;
}

void TroopEditor::Sld_skl_Change(int i) {
    if (settingSliders_) return;
    if (!checkEnable()) return;
    if (form_.gSkillNames[static_cast<std::size_t>(i)].empty()) return;
    // The label follows the slider even when nothing is stored below.
    const int v = form_.Sld_skl[static_cast<std::size_t>(i)]->value();
    form_.LV_skl[static_cast<std::size_t>(i)]->setText(QString::number(v));
    auto& s = services_.session();
    // No edit is made when the slider already equals the stored skill. Skill numbers are 1-based,
    // so slider i is skill i + 1.
    if (!current() || SkillOf(*current(), i + 1) == v) return;
    s.editTroop(shown_, "skill " + std::to_string(i + 1),
                [&](TroopRecord& r) {
                    PutSkill(r, static_cast<std::int16_t>(v), i + 1, services_.reporter());
                    return true;
                },
                EditorSession::Mark::No);
}

void TroopEditor::cmdSetSkillTo10_Click(int index) {
    if (!checkEnable()) return;
    // Index 0, 1 or 2 sets the named skills to 10, 6 or 3; the index is used without a bounds
    // check.
    const std::int16_t values[3] = {10, 6, 3};
    auto& s = services_.session();
    s.editTroop(shown_, "skills",
                [&](TroopRecord& r) {
                    // Comparing skillWords before and after lets an unchanged batch report no
                    // change.
                    const auto before = r.skillWords;
                    SetNamedSkills(r, values[index], services_.reporter());
                    return before != r.skillWords;
                },
                EditorSession::Mark::No);
    showSkillValues();
}

void TroopEditor::cmdSkillBT_Click() {
    if (!checkEnable()) return;
    auto& s = services_.session();
    // RaiseNamedSkills returns a skill number, or 0. A nonzero value is reported after the sliders
    // are refreshed, using kSkillNames[stop - 1] as that skill's name.
    int stop = 0;
    s.editTroop(shown_, "skills",
                [&](TroopRecord& r) {
                    const auto before = r.skillWords;
                    stop = RaiseNamedSkills(r, services_.reporter());
                    return before != r.skillWords;
                },
                EditorSession::Mark::No);
    showSkillValues();
    if (stop) {
        const TroopRecord* r = current();
        report("cmdSkillBT_Click", 380,
               "Invalid property value: troop " + std::to_string(shown_) + " (" + (r ? r->id : "") +
                   "), skill " + std::to_string(stop) + " (" + kSkillNames[static_cast<std::size_t>(stop - 1)] +
                   ") is already 15");
    }
}

void TroopEditor::showProficiencySliders() {
    const TroopRecord* r = current();
    if (!r) return;
    // Each slider stands at the troop's value, so a click moves it from there.
    for (std::size_t i = 0; i < 7; ++i) {
        // A proficiency that cannot be read as an integer puts its slider at 0.
        const int v = static_cast<int>(foundation::IntegerToken(r->wp[i]).value_or(0));
        QSlider* s = form_.Sldwp[i];
        const QSignalBlocker block(s);
        // The top of the range is the larger of the proficiency maximum and the stored value. For
        // example, with a maximum of 999 and a stored 1200, the slider runs 0–1200, so the value
        // fits without clamping.
        s->setRange(0, std::max<int>(static_cast<int>(kProficiencyRange.max), v));
        s->setValue(v);
    }
}

// While the user is typing, only the slider follows the box; nothing is stored. A value that
// CheckNumberBox refuses at the Typing step leaves the slider where it is.
void TroopEditor::wpTextChanged(int i) {
    if (settingWp_ || fillingTroop) return;
    const TroopRecord* r = current();
    if (!r) return;
    QLineEdit* box = form_.txtWP[static_cast<std::size_t>(i)];
    const auto v = CheckNumberBox(services_, box, kProficiencyRange, r->wp[static_cast<std::size_t>(i)], BoxStep::Typing);
    if (!v) return;
    const QSignalBlocker block(form_.Sldwp[static_cast<std::size_t>(i)]);
    form_.Sldwp[static_cast<std::size_t>(i)]->setValue(static_cast<int>(*v));
}

// The slider, the +/- buttons and the box store the proficiency as soon as it changes, like
// every other box: nothing on this tab waits for its save button.
void TroopEditor::storeProficiency(int i) {
    // The guards stop the box text set below, and fills of the troop, from storing again.
    if (settingWp_ || fillingTroop) return;
    const TroopRecord* r = current();
    if (!r) return;
    const auto k = static_cast<std::size_t>(i);
    QLineEdit* box = form_.txtWP[k];
    const auto v = CheckNumberBox(services_, box, kProficiencyRange, r->wp[k], BoxStep::Leaving);
    if (!v) return;
    const std::string text = std::to_string(*v);
    services_.session().editTroop(shown_, "wp",
                                  [&](TroopRecord& rec) {
                                      // The values are compared as integers. For example, with "7"
                                      // stored and "007" typed, no edit is made and the box is
                                      // reset to "7".
                                      if (foundation::IntegerToken(rec.wp[k]) == *v) return false;
                                      rec.wp[k] = text;
                                      return true;
                                  },
                                  EditorSession::Mark::No);
    // The box and the slider show the value as stored ("007" becomes "7").
    if (const TroopRecord* now = current()) {
        // settingWp_ stops this setText from re-entering through the box's change handlers.
        settingWp_ = true;
        box->setText(Qs(now->wp[k]));
        settingWp_ = false;
    }
    showProficiencySliders();
}

void TroopEditor::Sldwp_Click(int i) {
    // Copies the slider's value into the box, then stores it through the same checked path as
    // typed text.
    form_.txtWP[static_cast<std::size_t>(i)]->setText(QString::number(form_.Sldwp[static_cast<std::size_t>(i)]->value()));
    storeProficiency(i);
}

void TroopEditor::cmdWP1_Click(int i) {
    QLineEdit* box = form_.txtWP[static_cast<std::size_t>(i)];
    // Unreadable text counts as 0, and the value never drops below 0.
    const int n = foundation::IntegerToken(Ss(box->text())).value_or(0);
    box->setText(n <= 0 ? QStringLiteral("0") : QString::number(n - 1));
    storeProficiency(i);
}

void TroopEditor::cmdWPAdd_Click(int i) {
    QLineEdit* box = form_.txtWP[static_cast<std::size_t>(i)];
    // Unreadable text counts as 999, and the value is capped at 999. For example, "998" becomes
    // "999" and "999" stays "999".
    const int n = foundation::IntegerToken(Ss(box->text())).value_or(999);
    box->setText(n >= 999 ? QStringLiteral("999") : QString::number(n + 1));
    storeProficiency(i);
}

void TroopEditor::cmdSaveSkillWP_Click() {
    // troopsFlagInChk also serves as this handler's re-entry guard.
    if (troopsFlagInChk) return;
    troopsFlagInChk = true;
    auto& s = services_.session();
    if (shown_ == -1) {
        troopsFlagInChk = false;
        return;
    }
    // Each box is checked: a refused one keeps its stored value, the others are stored.
    const TroopRecord& troop = s.troops.gTroops[static_cast<std::size_t>(shown_)];
    // Starts from the stored values, so a box that is refused, or that only differs in spelling,
    // keeps its stored text.
    std::array<std::string, 7> values = troop.wp;
    for (std::size_t i = 0; i < 7; ++i)
        if (const auto v = CheckNumberBox(services_, form_.txtWP[i], kProficiencyRange, troop.wp[i], BoxStep::Leaving))
            if (foundation::IntegerToken(troop.wp[i]) != *v) values[i] = std::to_string(*v);
    // All seven proficiencies go in as one edit.
    s.editTroop(shown_, "wp",
                [&](TroopRecord& r) {
                    const auto before = r.wp;
                    r.wp = values;
                    return before != r.wp;
                },
                EditorSession::Mark::No);
    showProficiencySliders();
    // The save button is disabled once the values are stored.
    form_.cmdSaveSkillWP->setEnabled(false);
    troopsFlagInChk = false;
}

} // namespace ostrel
