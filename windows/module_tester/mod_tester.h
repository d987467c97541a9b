#pragma once
// The module tester's controller: connects ModTesterForm's controls to the batch changes and
// patches of core, asks its questions through the Dialogs seam and shows the results on the
// control panel. ModTesterForm only creates and holds the controls.

#include <QObject>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/foundation/seams.h"
#include "windows/kit/editing_window.h"
#include "windows/kit/editor_services.h"

class QLineEdit;

namespace ostrel {

class ModTesterForm;

class ModTester final : public QObject, public EditingWindow {
    Q_OBJECT
  public:
    ModTester(ModTesterForm& form, EditorServices& services);
    ~ModTester() override;

    // The window's load: the batch types of ComboBatchType.
    void formLoad();

    // --- EditingWindow: a window over every table, with no record of its own ---------------
    OstrelWindow& window() override;
    int panelCaptionKey() const override { return 3; }
    const char* panelCaption() const override { return "Mod Tester"; }
    std::optional<TableKind> tableKind() const override { return std::nullopt; }
    void openStepDone(OpenStep) override {}
    void edited(const Edit&) override {}
    void showAfterUndo(bool) override {}
    bool showField(int, const std::string&) override { return false; }
    // The draws of "兵种批量强化换装" (tests fix them); the system's random source otherwise.
    void setRandomSource(foundation::RandomSource& random) { random_ = &random; }

    void cmdBatchModify_Click();
    void cmdPowerNPC_Click();
    void cmdMoreHorse_Click();
    void cmdMoreP_Click();
    void cmdWeakeningFood_Click();
    void cmdBT1_Click();
    void cmdQuickCenterImprove_Click();
    void cmdPartyCompanionLimit_Click(int index);
    void txtPartyCompanionLimit_Change(int index);
    // A limit box left: its value kept when it is a positive whole number, else refused and
    // the kept value shown again. false when refused.
    bool limitLeft(int index);

  signals:
    // Records changed by a command (the editing windows show them again).
    void tablesChanged();

  private:
    // A text of the window's messages in the chosen language ([ModTesterForm_Messages]).
    std::string text(const char* key, const char* dflt);
    bool ask(const std::string& question);
    void notice(const std::string& message);
    void offerToSave(bool items);
    // A command that changes many records asks first, naming how many; none: it says so.
    bool askMany(const std::string& question, std::int32_t records);
    // The message for a factor or limit box that holds no number ("" when it holds one).
    std::string notANumber(const QLineEdit* box, bool decimal);
    // While typing: the box marked when it holds no number.
    void numberBoxTyped(QLineEdit* box, bool decimal);
    void showAfterChange();

    ModTesterForm& form_;
    EditorServices& services_;
    std::array<std::string, 4> limitKept_; // the limit boxes' last accepted values
    std::unique_ptr<foundation::SystemRandom> systemRandom_;
    foundation::RandomSource* random_ = nullptr;
};

} // namespace ostrel
