// The language buttons on real windows: captions, messages, display names, the settings INI
// and the lang_new.ini template; and the English file covering every captioned control.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include <map>
#include <set>

#include "windows/check/check_form.h"
#include "windows/items/form3.h"
#include "windows/kit/undo_menu.h"
#include "windows/module_tester/mod_tester_form.h"
#include "windows/party_templates/pt_form.h"
#include "windows/control_panel/debug_form.h"
#include "windows/control_panel/form2.h"
#include "tests/apps/ostrel/shell_test_support.h"
#include "windows/troops/form1.h"

namespace ostrel_test {
namespace {

bool hasCjk(const QString& s) {
    for (QChar c : s)
        if (c.unicode() >= 0x2E80) return true;
    return false;
}

class LanguageUiTest : public ShellTest {
  protected:
    // Every caption the five windows show (buttons, labels, check boxes, options, frames,
    // window captions) that holds Chinese text.
    std::vector<std::string> chineseCaptions() {
        std::vector<std::string> out;
        for (ostrel::OstrelWindow* w : shell->captionWindows()) {
            if (hasCjk(w->windowTitle())) out.push_back(w->formName().toStdString() + " caption");
            for (QWidget* c : w->controls()) {
                if (ostrel::KindOf(c) == ostrel::ControlKind::Other) continue;
                if (hasCjk(ostrel::CaptionOf(c)))
                    out.push_back(w->formName().toStdString() + "." + c->objectName().toStdString() + "(" +
                                  c->property("index").toString().toStdString() + ") " + caption(c));
            }
            for (QWidget* c : w->controls())
                if (hasCjk(c->toolTip()))
                    out.push_back(w->formName().toStdString() + "." + c->objectName().toStdString() + "(" +
                                  c->property("index").toString().toStdString() + ") tool tip " +
                                  text(c->toolTip()));
        }
        return out;
    }

    // Every text a language can change: window captions, control captions and tool tips,
    // keyed by window, control and index. The labels that report at run time are left out.
    std::map<std::string, QString> languageTexts() {
        static const std::set<std::string> runtime = {"labDebugMsg", "labStatusBar", "Inform_lab"};
        std::map<std::string, QString> out;
        for (ostrel::OstrelWindow* w : shell->captionWindows()) {
            const std::string form = w->formName().toStdString();
            out[form] = w->windowTitle();
            for (QWidget* c : w->controls()) {
                const std::string name = c->objectName().toStdString();
                if (runtime.count(name)) continue;
                const std::string key =
                    form + "." + name + "(" + c->property("index").toString().toStdString() + ")";
                if (ostrel::KindOf(c) != ostrel::ControlKind::Other) out[key] = ostrel::CaptionOf(c);
                if (!c->toolTip().isEmpty()) out[key + " tool tip"] = c->toolTip();
            }
        }
        return out;
    }
};

// Through English and back, the simplified Chinese file restores every designed text; the
// traditional Chinese file leaves no designed Chinese text in English.
TEST_F(LanguageUiTest, EveryLanguageReplacesEveryTextOfThePreviousOne) {
    start(); // no settings: no language applied, the designed texts show
    const auto designed = languageTexts();
    shell->form2().cmdLanguage[1]->click();
    EXPECT_EQ(chineseCaptions(), std::vector<std::string>{});
    shell->form2().cmdLanguage[0]->click();
    const auto simplified = languageTexts();
    for (const auto& [key, value] : designed) {
        ASSERT_TRUE(simplified.count(key)) << key;
        // The type option buttons share their section with the item type lists, whose
        // names they then carry.
        if (key.rfind("Form3.typeopt(", 0) == 0) continue;
        EXPECT_EQ(text(simplified.at(key)), text(value)) << key;
    }
    for (int code = 1; code <= 20; ++code)
        EXPECT_EQ(std::to_string(code) + " " + caption(shell->form3().typeopt[code]),
                  text(shell->form3().itmTypeList->item(code)->text()));
    shell->form2().cmdLanguage[1]->click();
    shell->form2().cmdLanguage[2]->click();
    const auto traditional = languageTexts();
    for (const auto& [key, value] : designed)
        if (hasCjk(value)) {
            EXPECT_TRUE(hasCjk(traditional.at(key))) << key << " " << text(traditional.at(key));
        }
    EXPECT_EQ(text(shell->form2().cmdSelectMod[0]->toolTip()), "選擇Modules");
}

TEST_F(LanguageUiTest, EnglishButtonTranslatesEveryCaptionAndMessageAndEmptiesDisplayNames) {
    startDemoAndOpen();
    ASSERT_FALSE(chineseCaptions().empty());
    shell->form2().cmdLanguage[1]->click();

    EXPECT_EQ(chineseCaptions(), std::vector<std::string>{});
    EXPECT_EQ(setting("Main", "Language"), "en");
    EXPECT_EQ(shell->language().gLanguageFile, (dir.path() / "lang_eng.ini").string());
    EXPECT_EQ(caption(shell->form2().Cmd_Open), "ReLoad TXT");
    EXPECT_EQ(caption(shell->form2().cmdSelectMod[0]), "Select module[v1153]");
    EXPECT_EQ(caption(shell->form1().Nm_skl[36]), "Ironflesh");
    EXPECT_EQ(text(shell->form1().itmadd->toolTip()), "Add this item");
    EXPECT_EQ(text(shell->form2().cmdSelectMod[0]->toolTip()), "Select module");
    EXPECT_EQ(title(shell->form1()), "Tarvo Troop Editor");
    EXPECT_EQ(caption(shell->form2().labDebugMsg),
              "Current Language FileName:\n" + folderText(dir.path()) + "\nlang_eng.ini");
    for (int n : {4, 8, 9, 21, 33, 36, 37})
        EXPECT_FALSE(hasCjk(QString::fromStdString(shell->message(n)))) << n;
    for (QListWidget* types : {shell->form1().itmTypeList, shell->form3().itmTypeList})
        for (int i = 0; i < types->count(); ++i)
            EXPECT_FALSE(hasCjk(types->item(i)->text())) << i;

    const auto& s = shell->session();
    for (int i = 0; i < s.troops.gTroopCount; ++i)
        EXPECT_EQ(s.troops.gTroops[i].dispName, "") << i;
    for (int i = 0; i < s.items.gItemCount; ++i)
        EXPECT_EQ(s.items.gItems[i].dispName, "") << i;
    for (int i = 0; i < s.partyTemplates.gPTCount; ++i)
        EXPECT_EQ(s.partyTemplates.gPartyTemplates[i].dispName, "");
    // Every list shows the names from the TXT files at once (the demo's are Latin).
    for (QListWidget* list : {shell->form1().tpslist, shell->form1().itmpicker, shell->form3().itmlist,
                              shell->ptForm().ptlist, shell->ptForm().troopsPicker})
        for (int i = 0; i < list->count(); ++i)
            EXPECT_FALSE(hasCjk(list->item(i)->text())) << list->objectName().toStdString() << " " << i;
    EXPECT_NE(text(shell->form1().tpslist->item(4)->text()).find("Varen_Recruit"), std::string::npos);

    // The next open fills the lists again from the CSV names; the captions stay English.
    shell->form2().Cmd_Open->click();
    EXPECT_EQ(caption(shell->form1().frmTrps), "Troop list");
    EXPECT_EQ(caption(shell->form2().Cmd_Open), "ReLoad TXT");
    EXPECT_FALSE(fs::exists(dir.path() / "lang_new.ini"));
}

// The "modified" mark of an edited troop is a message, not a caption: it follows the language.
TEST_F(LanguageUiTest, AnEditedTroopsMarkFollowsTheLanguage) {
    startDemoAndOpen();
    shell->form1().show();
    clickLine(shell->form1().tpslist, 2);
    typeInto(shell->form1().txtAgi, "14");
    ASSERT_TRUE(hasCjk(shell->form1().labEdit->text()));
    shell->form2().cmdLanguage[1]->click();
    EXPECT_EQ(text(shell->form1().labEdit->text()), shell->message(36));
    EXPECT_FALSE(hasCjk(shell->form1().labEdit->text()));
    EXPECT_EQ(text(shell->form3().labEdit->text()), "") << "no item was edited";
}

TEST_F(LanguageUiTest, ChineseButtonsRestoreCaptionsAndCreateTheTemplateOnce) {
    copyDemo();
    writeSettings();
    start();
    shell->form2().cmdLanguage[2]->click();
    EXPECT_EQ(caption(shell->form2().cmdSave), "保存TXT");
    EXPECT_EQ(caption(shell->form2().Cmd_Open), "讀取TXT");
    EXPECT_EQ(setting("Main", "Language"), "cnt");
    EXPECT_FALSE(fs::exists(dir.path() / "lang_new.ini"));

    shell->form2().cmdLanguage[0]->click();
    EXPECT_EQ(caption(shell->form2().Cmd_Open), "读取TXT");
    EXPECT_EQ(setting("Main", "Language"), "cns");
    const std::string created = foundation_test::readBytes(dir.path() / "lang_new.ini");
    const std::string base = foundation_test::readBytes(dir.path() / "baseMsgConf.ini");
    EXPECT_EQ(created.substr(0, base.size() + 4), base + "\r\n\r\n");
    EXPECT_NE(created.find("[Form2]\r\nCaption=Tarvo EDITOR v1.11.0.16\r\nCmd_Open=读取TXT\r\n"),
              std::string::npos);
    EXPECT_NE(created.find("[Form1_Nm_skl]\r\n0=交易\r\n"), std::string::npos);
    EXPECT_NE(created.find("[PTForm_cmdFiltrate]\r\n0=等级排序\r\n1=默认顺序\r\n"), std::string::npos);
    EXPECT_EQ(created.substr(created.size() - 4), "\r\n\r\n");

    // Pressed again, the template stays as it was.
    shell->form2().Cmd_Open->setText(QStringLiteral("changed"));
    shell->form2().cmdLanguage[0]->click();
    EXPECT_EQ(foundation_test::readBytes(dir.path() / "lang_new.ini"), created);
}

TEST_F(LanguageUiTest, TheTemplateReadsBackAsALanguageFile) {
    copyDemo();
    writeSettings();
    start();
    shell->form2().cmdLanguage[0]->click();
    fs::rename(dir.path() / "lang_new.ini", dir.path() / "lang_xx.ini");
    shell->form2().cmdLanguage[1]->click(); // English captions everywhere
    shell->language().SetLanguage("xx");
    for (ostrel::OstrelWindow* w : shell->captionWindows()) {
        ostrel::WidgetCaptionWindow cw(*w);
        shell->language().ApplyCaptions(cw);
    }
    EXPECT_EQ(caption(shell->form2().Cmd_Open), "读取TXT");
    EXPECT_EQ(caption(shell->form3().TypChk[12]), "唯一");
    EXPECT_EQ(caption(shell->form1().troopsFlagChkBox[4]), "英雄NPC");
    EXPECT_EQ(title(shell->form1()), "Tarvo兵种编辑器");
}

// After any sequence of language buttons, the texts made at run time follow too: Qt's standard
// dialog buttons, the check window's headers and findings (the same
// findings as a check made in that language) and, back from English, the display names.
TEST_F(LanguageUiTest, RunTimeTextsFollowEveryLanguageSwitch) {
    startDemoAndOpen();
    const std::string chineseLine = text(shell->form1().tpslist->item(2)->text());
    ASSERT_TRUE(hasCjk(QString::fromStdString(chineseLine))) << chineseLine;
    QTest::mouseClick(shell->form2().cmdCheckModule, Qt::LeftButton);
    QTreeWidget* findings = shell->checkForm().lstFindings;
    ASSERT_GT(findings->topLevelItemCount(), 0);

    auto cancelText = [] {
        QMessageBox box(QMessageBox::Question, "t", "q", QMessageBox::Ok | QMessageBox::Cancel);
        return std::pair{text(box.button(QMessageBox::Cancel)->text()), text(box.button(QMessageBox::Ok)->text())};
    };
    auto shownFindings = [findings] {
        std::vector<std::string> out{text(findings->headerItem()->text(ostrel::CheckForm::ColText))};
        for (int i = 0; i < findings->topLevelItemCount(); ++i)
            for (int c : {ostrel::CheckForm::ColSeverity, ostrel::CheckForm::ColText})
                out.push_back(text(findings->topLevelItem(i)->text(c)));
        return out;
    };
    struct Step {
        int button;
        const char* editMenu;
        const char* cancel;
        const char* ok;
        bool displayNames;
    };
    for (const Step& step : {Step{1, "Edit", "Cancel", "OK", false}, Step{2, "編輯", "取消", "確定", true},
                             Step{1, "Edit", "Cancel", "OK", false}, Step{0, "编辑", "取消", "确定", true}}) {
        QTest::mouseClick(shell->form2().cmdLanguage[step.button], Qt::LeftButton);
        EXPECT_EQ(cancelText(), (std::pair<std::string, std::string>{step.cancel, step.ok})) << step.button;
        const auto switched = shownFindings();
        QTest::mouseClick(shell->checkForm().cmdCheckAgain, Qt::LeftButton);
        EXPECT_EQ(switched, shownFindings()) << step.button;
        EXPECT_EQ(text(shell->form1().tpslist->item(2)->text()) == chineseLine, step.displayNames) << step.button;
    }
}

// Every control that takes a caption, and whose design caption is not a run-time text or a
// bare number or sign, has a text in the English language file.
TEST_F(LanguageUiTest, EnglishFileNamesEveryCaptionedControl) {
    start();
    const std::set<std::string> runtime = {
        "Inform_lab", "labStatusBar", "labDebugMsg",    "labelModPath",      "LabCurrent",         "labEdit",
        "LV_skl",     "Id_hex",       "labItemCsvName", "labDreamTeamCount", "cmdUpdateGuardsman", "cmdWP1",
        "cmdWPAdd"};
    foundation::NullReporter r;
    foundation::IniLayer ini(r);
    const std::string eng = (dir.path() / "lang_eng.ini").string();
    for (ostrel::OstrelWindow* w : shell->captionWindows()) {
        const std::string form = w->formName().toStdString();
        if (form != "Form2") {
            EXPECT_NE(ini.ReadString(eng, form, "Caption"), "") << form;
        }
        for (QWidget* c : w->controls()) {
            if (ostrel::KindOf(c) == ostrel::ControlKind::Other) continue;
            const std::string name = c->objectName().toStdString();
            const QVariant index = c->property("index");
            if (runtime.count(name) || caption(c).empty() || !hasCjk(ostrel::CaptionOf(c))) continue;
            const std::string value =
                index.isValid() ? ini.ReadString(eng, form + "_" + name, index.toString().toStdString())
                                : ini.ReadString(eng, form, name);
            EXPECT_NE(value, "") << form << "." << name << "(" << index.toString().toStdString() << ")";
        }
    }
}

} // namespace
} // namespace ostrel_test
