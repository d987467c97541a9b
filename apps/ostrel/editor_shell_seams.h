#pragma once
// EditorShell's seam adapters, shared by its source files: reports to the control panel's red
// label and the debug window, progress to its bar and labels, the help texts' view of the debug
// window, and the module choice's host.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressBar>

#include "apps/ostrel/editor_shell.h"
#include "core/shell/help.h"
#include "core/shell/module_select.h"
#include "windows/control_panel/debug_form.h"
#include "windows/control_panel/form2.h"
#include "windows/kit/pointer.h"
#include "windows/party_templates/pt_editor.h"

namespace ostrel {

// Every report goes to the red label and the debug window, and leaves the normal pointer.
class EditorShell::PanelReporter final : public foundation::Reporter {
  public:
    explicit PanelReporter(EditorShell& shell) : shell_(shell) {}
    void report(const foundation::ErrorReport& r) override {
        try {
            const std::string text = r.text();
            shell_.form2_->labDebugMsg->setText(Qs(text));
            shell_.OutAsDebugTex(text);
        } catch (...) {
        }
        SetNormalPointer();
    }

  private:
    EditorShell& shell_;
};

// The loaders' progress: the bar and the information label follow at once; pending window
// events run at most every pumpIntervalMs, from the loaders' own pumps and from their per-record
// values, so a long loop stays responsive without repainting per record.
class EditorShell::PanelProgress final : public foundation::Progress {
  public:
    PanelProgress(Form2& panel, int pumpIntervalMs) : panel_(panel), intervalMs_(pumpIntervalMs) {
        clock_.start();
    }
    void setMaximum(int max) override {
        panel_.MainProgBar->setRange(0, max > 0 ? max : 1);
        panel_.MainProgBar->setValue(0);
    }
    void setValue(int value) override {
        if (value <= panel_.MainProgBar->maximum()) panel_.MainProgBar->setValue(value);
        pumpEvents();
    }
    void setInformText(const std::string& text) override { panel_.Inform_lab->setText(Qs(text)); }
    void pumpEvents() override {
        if (clock_.elapsed() < intervalMs_) return;
        clock_.restart();
        QCoreApplication::processEvents();
    }

  private:
    Form2& panel_;
    qint64 intervalMs_;
    QElapsedTimer clock_;
};

class EditorShell::PanelLabelsImpl final : public PanelLabels {
  public:
    explicit PanelLabelsImpl(EditorShell& shell) : shell_(shell) {}
    void SetStatusText(const std::string& text) override { shell_.SetStatusText(text); }
    void SetDebugMessage(const std::string& text) override { shell_.SetDebugMessage(text); }
    void SetModLabel(const std::string& text) override { shell_.form2_->labelModPath->setText(Qs(text)); }

  private:
    EditorShell& shell_;
};

class EditorShell::DebugHelpView final : public HelpView {
  public:
    explicit DebugHelpView(EditorShell& shell) : shell_(shell), form_(*shell.debugForm_) {}
    std::string debugText() const override { return form_.text(); }
    void appendDebugText(const std::string& text) override { form_.append(text); }
    void showDebugWindow(const std::string& caption) override { shell_.showDebugForm(caption); }
    void SetBusyPointer() override { ostrel::SetBusyPointer(); }
    void SetNormalPointer() override { ostrel::SetNormalPointer(); }

  private:
    EditorShell& shell_;
    DebugForm& form_;
};

class EditorShell::SelectHost final : public ModuleSelectHost {
  public:
    explicit SelectHost(EditorShell& shell) : shell_(shell) {}
    bool moduleLoaded() const override { return shell_.session_->troops.gTroopCount >= 0; }
    void discardModule() override {
        shell_.form2_->cmdSave->setEnabled(false);
        for (auto* b : shell_.form2_->cmdChangeForm)
            b->setEnabled(false);
        shell_.publicInit();
    }
    void initModulesInfo() override {
        shell_.session_->initModulesInfo();
        shell_.ptEditor_->showDreamTeam();
    }
    void updateCmdSelectModCaption() override { shell_.updateCmdSelectModCaption(); }

  private:
    EditorShell& shell_;
};

} // namespace ostrel
