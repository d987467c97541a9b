/*
 * Builds the control panel's widgets and arranges them in a four-column grid. From the top, the
 * rows are: module path, open and save, editor buttons, check and table buttons, language row,
 * progress bar, then the message labels. The window only holds the controls. A close from the
 * window manager is refused and turned into the closeRequested signal.
 */
#include "windows/control_panel/form2.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ostrel {

Form2::Form2(QWidget* parent) : OstrelWindow(QStringLiteral("Form2"), parent) {
    // Asks for a title bar without the default window buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    Cmd_Open = button(QStringLiteral("Cmd_Open"), QStringLiteral("读取TXT"));
    cmdSave = button(QStringLiteral("cmdSave"), QStringLiteral("保存TXT"));
    cmdSave->setEnabled(false);
    cmdQuit = button(QStringLiteral("cmdQuit"), QStringLiteral("关闭"));
    cmdHELP = button(QStringLiteral("cmdHELP"), QStringLiteral("HELP"));
    cmdDebug = button(QStringLiteral("cmdDebug"), QStringLiteral("DEBUG"));
    cmdDebug->setToolTip(QStringLiteral("Show/Hidden DebugForm"));
    cmdClearMsg = button(QStringLiteral("cmdClearMsg"), QStringLiteral("c"));
    CheckBackup = check(QStringLiteral("CheckBackup"), QStringLiteral("备份"));
    CheckBackup->setChecked(true);
    CheckBackup->setEnabled(false);
    CheckShowAuthorPic = check(QStringLiteral("CheckShowAuthorPic"), QStringLiteral("显示作者头像图片"));
    CheckShowAuthorPic->setChecked(true);
    // The two module buttons share one object name and differ by the index passed last; so do the
    // three language buttons and the four editor buttons.
    cmdSelectMod[0] = button(QStringLiteral("cmdSelectMod"), QStringLiteral("选择Modules"), 0);
    cmdSelectMod[1] = button(QStringLiteral("cmdSelectMod"), QStringLiteral(">"), 1);
    cmdSelectMod[1]->setToolTip(QStringLiteral("Last Module"));
    // The language buttons take indexes 0 "cn-s", 1 "en" and 2 "ZH-HK".
    const char* languages[] = {"cn-s", "en", "ZH-HK"};
    for (int i = 0; i < 3; ++i)
        cmdLanguage[i] = button(QStringLiteral("cmdLanguage"), QString::fromUtf8(languages[i]), i);
    const char* windows[] = {"部队编辑器", "兵种编辑器", "物品编辑器", "Mod Tester"};
    for (int i = 0; i < 4; ++i) {
        cmdChangeForm[i] = button(QStringLiteral("cmdChangeForm"), QString::fromUtf8(windows[i]), i);
        cmdChangeForm[i]->setEnabled(false);
    }
    MainProgBar = add(new QProgressBar(this), QStringLiteral("MainProgBar"));
    MainProgBar->setTextVisible(false);
    // A range of 0 to 1 at value 0 shows an empty bar with no text.
    MainProgBar->setRange(0, 1);
    MainProgBar->setValue(0);
    // Progress, status and messages hold paths and reports: they wrap (inside a long path
    // too) and the panel grows downwards for a text longer than their lines.
    Inform_lab = messageLabel(QStringLiteral("Inform_lab"), QString(), 2);
    labStatusBar = messageLabel(QStringLiteral("labStatusBar"), QStringLiteral("labStatusBar"), 2);
    labDebugMsg = messageLabel(QStringLiteral("labDebugMsg"), QString(), 4);
    // Error messages are shown in red.
    labDebugMsg->setStyleSheet(QStringLiteral("color: #c00000;"));
    labelModPath = label(QStringLiteral("labelModPath"), QStringLiteral("."));
    LabCurrent = label(QStringLiteral("LabCurrent"), QString());
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("语言切换"));
    labMsg = label(QStringLiteral("labMsg"),
                   QStringLiteral("Ostrel 模块数据编辑器 —— 读取完成。请从下面的按钮进入各个编辑器，修改后点[保存TXT]。"));
    labMsg->hide();
    cmdCheckModule = button(QStringLiteral("cmdCheckModule"), QStringLiteral("模组检查"));
    cmdTableGrid = button(QStringLiteral("cmdTableGrid"), QStringLiteral("表格"));

    // The Ignored horizontal policy lets a long module path be cut off instead of widening the
    // fixed-size panel.
    labelModPath->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The label is at least as wide as "Hex ID:FFFFFF" in the panel's font, so its width does not
    // jump as that kind of text changes.
    LabCurrent->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Hex ID:FFFFFF")));
    LabCurrent->setAlignment(Qt::AlignRight | Qt::AlignTop);

    auto* grid = new QGridLayout(this);
    // SetFixedSize makes the window follow the layout's size hint. The panel therefore grows when
    // the wrapping labels get longer text, and it cannot be resized by hand.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    int row = 0;
    auto* modRow = new QHBoxLayout;
    modRow->addWidget(labelModPath, 1);
    modRow->addWidget(cmdSelectMod[0]);
    modRow->addWidget(cmdSelectMod[1]);
    // row++ after a row's last widget moves on to the next grid row; rows that span all four
    // columns use a span of 1 by 4.
    grid->addLayout(modRow, row++, 0, 1, 4);
    grid->addWidget(Cmd_Open, row, 0);
    grid->addWidget(cmdSave, row, 1);
    grid->addWidget(CheckBackup, row, 2);
    grid->addWidget(CheckShowAuthorPic, row++, 3);
    // The editor buttons are placed in the order 1, 2, 0, 3, not in index order.
    grid->addWidget(cmdChangeForm[1], row, 0);
    grid->addWidget(cmdChangeForm[2], row, 1);
    grid->addWidget(cmdChangeForm[0], row, 2);
    grid->addWidget(cmdChangeForm[3], row++, 3);
    grid->addWidget(cmdCheckModule, row, 0);
    grid->addWidget(cmdTableGrid, row++, 1);
    auto* langRow = new QHBoxLayout;
    langRow->addWidget(Label1);
    for (auto* b : cmdLanguage) langRow->addWidget(b);
    langRow->addStretch(1);
    langRow->addWidget(cmdHELP);
    langRow->addWidget(cmdDebug);
    langRow->addWidget(cmdQuit);
    grid->addLayout(langRow, row++, 0, 1, 4);
    grid->addWidget(MainProgBar, row++, 0, 1, 4);
    grid->addWidget(Inform_lab, row++, 0, 1, 4);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(labStatusBar, 1);
    statusRow->addWidget(LabCurrent);
    grid->addLayout(statusRow, row++, 0, 1, 4);
    auto* msgRow = new QHBoxLayout;
    msgRow->addWidget(labDebugMsg, 1);
    msgRow->addWidget(cmdClearMsg, 0, Qt::AlignTop);
    // The button is as wide as "c" plus 24 pixels.
    cmdClearMsg->setFixedWidth(cmdClearMsg->fontMetrics().horizontalAdvance(QStringLiteral("c")) + 24);
    grid->addLayout(msgRow, row++, 0, 1, 4);
    grid->addWidget(labMsg, row++, 0, 1, 4);
    // Each of the four columns is at least 120 pixels wide.
    for (int c = 0; c < 4; ++c) grid->setColumnMinimumWidth(c, 120);
}

void Form2::closeEvent(QCloseEvent* event) {
    // The close is ignored, so the window stays open and the receiver of closeRequested decides
    // what happens.
    event->ignore();
    emit closeRequested();
}

}  // namespace ostrel
