#pragma once
// Form2, the control panel: open and save of the module, a button per editing window, module
// and language choice, and the labels in which the rest of the editor reports progress,
// status and errors. The window holds the controls; EditorShell runs their events.

#include <QProgressBar>

#include <array>
#include <vector>

#include "windows/kit/ostrel_window.h"

namespace ostrel {

class Form2 final : public OstrelWindow {
    Q_OBJECT
public:
    // One button per editing window, in the order given (their row on the panel).
    struct WindowButton {
        int key;         // the caption's key in [Form2_cmdChangeForm], the button's index
        QString caption; // the caption before a language file is applied
    };
    explicit Form2(const std::vector<WindowButton>& windows, QWidget* parent = nullptr);

    QPushButton* Cmd_Open = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdQuit = nullptr;
    QPushButton* cmdHELP = nullptr;
    QPushButton* cmdDebug = nullptr;
    QPushButton* cmdClearMsg = nullptr;
    QCheckBox* CheckBackup = nullptr;
    QCheckBox* CheckShowAuthorPic = nullptr;
    std::array<QPushButton*, 2> cmdSelectMod{};
    std::array<QPushButton*, 3> cmdLanguage{};
    std::vector<QPushButton*> cmdChangeForm; // by caption key
    QPushButton* cmdCheckModule = nullptr; // opens the module check window
    QPushButton* cmdTableGrid = nullptr;   // opens a table as a grid
    QProgressBar* MainProgBar = nullptr;
    QLabel* Inform_lab = nullptr;
    QLabel* labStatusBar = nullptr;
    QLabel* labDebugMsg = nullptr;
    QLabel* labelModPath = nullptr;
    QLabel* LabCurrent = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* labMsg = nullptr;

    // The open button's tag: its caption before the first open ("" until then).
    QString cmdOpenTag;

signals:
    // The window was asked to close (the window manager's close): the program ends.
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace ostrel
