// The module tester window on the demo module: every command with its questions, the result in
// the table or the file, and nothing changed when a question is cancelled.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <variant>

#include "core/foundation/files.h"
#include "core/items/item_record.h"
#include "core/module_tester/patches.h"
#include "windows/module_tester/mod_tester.h"
#include "windows/module_tester/mod_tester_form.h"
#include "windows/control_panel/form2.h"
#include "tests/apps/ostrel/shell_test_support.h"

namespace ostrel_test {
namespace {

// Treats any UTF-16 unit at or above 0x2E80 as Chinese. A code point outside the basic plane,
// stored as a surrogate pair, therefore counts too, while the curly quotes, which lie below
// 0x2E80, do not.
bool hasCjk(const std::string& s) {
    for (QChar c : QString::fromStdString(s))
        if (c.unicode() >= 0x2E80) return true;
    return false;
}

// Gives the same draw on every call, so the strength the power-NPC test expects for troop 1 does
// not change from run to run.
class FixedRandom final : public foundation::RandomSource {
  public:
    float next() override { return 0.0f; }
};

class ModTesterUiTest : public ShellTest {
  protected:
    // Each accessor reaches through the shell, so it must be called only after startDemoAndOpen
    // has created it.
    ostrel::ModTesterForm& form() { return shell->modTesterForm(); }
    ostrel::EditorSession& session() { return shell->session(); }
    std::string file(const std::string& name) { return foundation_test::readBytes(moduleDir() / name); }
    // Runs a command with the given answers; returns the questions it asked.
    std::vector<std::string> run(QPushButton* button, std::deque<bool> answers) {
        dialogs.asked.clear();
        dialogs.answers = std::move(answers);
        button->click();
        return dialogs.questions();
    }
    // Strengths of the first gTroopCount troops in index order, so two calls can be compared
    // element by element to prove nothing changed.
    std::vector<std::int16_t> strengths() {
        std::vector<std::int16_t> out;
        for (int i = 0; i < session().troops.gTroopCount; ++i)
            out.push_back(session().troops.gTroops[static_cast<std::size_t>(i)].strength);
        return out;
    }
};

// findChildren matches by object name, so a name shared by an array of widgets is found once per
// element, e.g. five cmdModTesterHelp buttons.
TEST_F(ModTesterUiTest, EveryControlExistsWithItsNameAndTheBatchTypesAreLoaded) {
    startDemoAndOpen();
    struct Control {
        const char* name;
        int count;
    } controls[] = {{"cmdWeakeningFood", 1}, {"cmdMoreHorse", 1},  {"cmdBT1", 1},          {"cmdQuickCenterImprove", 1},
                    {"Command1", 1},         {"Command2", 1},      {"Command3", 1},        {"cmdModTesterHelp", 5},
                    {"ComboBatchType", 1},   {"txtBatchVal", 1},   {"txtBatchLimit", 2},   {"cmdBatchModify", 1},
                    {"cmdPowerNPC", 1},      {"chkOnlyNPC", 1},    {"Chk4PowerNPC", 2},    {"txtPowerNpcKey", 1},
                    {"cmdMoreP", 1},         {"txtMoreP", 2},      {"txtPartyCompanionLimit", 4},
                    {"cmdPartyCompanionLimit", 2}, {"Frame1", 1}, {"Frame2", 1}, {"Frame3", 1}, {"Frame4", 1},
                    {"FrameMerchantsPatch", 1}};
    for (const Control& c : controls)
        EXPECT_EQ(form().findChildren<QWidget*>(QString::fromLatin1(c.name)).size(), c.count) << c.name;
    // Twelve batch types are loaded, and the edit text starts on the placeholder rather than on
    // the first type.
    ASSERT_EQ(form().ComboBatchType->count(), 12);
    EXPECT_EQ(text(form().ComboBatchType->itemText(5)), "one_handed");
    EXPECT_EQ(text(form().ComboBatchType->currentText()), "--Select--");
    EXPECT_FALSE(form().Command1->isEnabled());
    EXPECT_FALSE(form().Frame3->isHidden());
    EXPECT_TRUE(form().FrameMerchantsPatch->isHidden());
}

TEST_F(ModTesterUiTest, BatchModifyAsksChecksItsBoxesAndChangesEveryTroop) {
    startDemoAndOpen();
    const auto before = strengths();
    // The combo box is editable; with the placeholder as its text the command still asks its one
    // question but alters no strength.
    form().ComboBatchType->setEditText(QStringLiteral("--Select--"));
    EXPECT_EQ(run(form().cmdBatchModify, {true}).size(), 1u);
    EXPECT_EQ(strengths(), before) << "--Select-- changes nothing";

    form().ComboBatchType->setCurrentIndex(0); // Str
    // Declining the confirmation leaves every strength as it was.
    run(form().cmdBatchModify, {false});
    EXPECT_EQ(strengths(), before);

    // 0 and 500 themselves lie outside the open range the message names, so both ends are refused
    // alongside 501 and a negative value.
    for (const char* bad : {"501", "0", "-5"}) {
        form().txtBatchVal->setText(QString::fromLatin1(bad));
        run(form().cmdBatchModify, {true});
        EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"设置的值不在有效范围(0,500)内!"}) << bad;
    }
    form().txtBatchVal->setText(QStringLiteral("2"));
    // A limit of 0 is refused before any troop is touched.
    form().txtBatchLimit[0]->setText(QStringLiteral("0"));
    run(form().cmdBatchModify, {true});
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"设置的Min值不在有效范围内!"});
    EXPECT_EQ(strengths(), before);

    form().txtBatchLimit[0]->setText(QStringLiteral("10000"));
    form().txtBatchLimit[1]->setText(QStringLiteral("10"));
    // With factor 2 and limits 10 and 10000, a strength of 3 doubles to 6 and is raised to 10,
    // while 7 doubles to 14 and stays there, as the clamp below checks.
    const auto questions = run(form().cmdBatchModify, {true});
    ASSERT_EQ(questions.size(), 1u);
    // The question counts every troop, because the batch changes all of them.
    EXPECT_EQ(questions[0], "你确认要“批量修改兵种的属性”吗？”\r\n注：将修改全部兵种的该属性！\r\n这将修改 " +
                                std::to_string(before.size()) + " 条记录（可一步撤销）。");
    const auto after = strengths();
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], std::clamp<int>(before[i] * 2, 10, 10000)) << i;
}

TEST_F(ModTesterUiTest, PowerNpcCountsAndStrengthensTheMatchingTroops) {
    startDemoAndOpen();
    FixedRandom random;
    shell->modTester().setRandomSource(random);
    // With both boxes clear the command only counts: the key "trp_" makes the total equal the
    // troop count, and no edit is recorded.
    form().txtPowerNpcKey->setText(QStringLiteral("trp_"));
    form().cmdPowerNPC->click();
    const std::string total = text(shell->form2().labDebugMsg->text());
    EXPECT_EQ(total, "Total:" + std::to_string(session().troops.gTroopCount));
    EXPECT_TRUE(session().edits.empty()) << "both boxes clear: only counted";

    // Checking the second box strengthens troop 1. Its level becomes 1, and a strength of 4
    // becomes 8 + 6 = 14, while 6 becomes 12 + 4 = 16, since only a doubled value above 10 gets
    // the smaller bonus.
    form().Chk4PowerNPC[1]->setChecked(true);
    const std::int16_t str1 = session().troops.gTroops[1].strength;
    form().cmdPowerNPC->click();
    EXPECT_EQ(session().troops.gTroops[1].level, 1);
    EXPECT_EQ(session().troops.gTroops[1].strength, 2 * str1 + (2 * str1 > 10 ? 4 : 6));
}

TEST_F(ModTesterUiTest, MoreHorseGivesHorsesAndOffersToSave) {
    startDemoAndOpen();
    const std::string troopsFile = file("troops.txt");
    // The demo's horses need riding 0, 2 and 4: none can be given until one needs riding 1,
    // and the command says so instead of asking.
    EXPECT_TRUE(run(form().cmdMoreHorse, {true, false}).empty());
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"没有可给的马（类型为马、需求为1的物品），没有做任何修改。"});
    EXPECT_TRUE(session().edits.empty());
    // Item 2 is of type code 1; setting its requirement to 1 directly in the table makes it the
    // horse the command can give.
    ASSERT_EQ(ostrel::ItemTypeCode(session().items.gItems[2].flags), 1);
    session().items.gItems[2].requirement = 1;

    run(form().cmdMoreHorse, {false});
    EXPECT_TRUE(session().edits.empty());
    // Two questions come back: the confirmation, then the offer to save, which is declined here.
    const auto questions = run(form().cmdMoreHorse, {true, false});
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[1], "是否立即保存刚才的修改？");
    ASSERT_FALSE(session().edits.empty()) << "the demo has troops without a horse";
    const std::size_t changed = session().edits.edits().size();
    EXPECT_NE(questions[0].find("这将修改 " + std::to_string(changed) + " 条记录"), std::string::npos) << questions[0];
    const ostrel::Edit& e = session().edits.edits().front();
    const auto& before = std::get<ostrel::TroopRecord>(e.before);
    const auto& after = std::get<ostrel::TroopRecord>(e.after);
    int given = 0;
    // Checks the 64 inventory slots of the first edited troop: exactly one slot goes from empty
    // (-1) to item 2.
    for (std::size_t i = 0; i < 64; ++i)
        if (before.inventory[i].itemId != after.inventory[i].itemId) {
            EXPECT_EQ(before.inventory[i].itemId, -1);
            EXPECT_EQ(after.inventory[i].itemId, 2);
            ++given;
        }
    EXPECT_EQ(given, 1);
    EXPECT_TRUE(file("troops.txt") == troopsFile) << "not saved when declined";
    // The count in the status bar equals the number of recorded edits.
    EXPECT_EQ(text(shell->form2().labStatusBar->text()),
              "尽可能让各个兵种都至少有一匹马,OK. (" + std::to_string(changed) + ")");

    // Undone (one step), then given again and saved when the offer is taken.
    form().show();
    // The undo shortcut acts only in the active window, so without this line the key click would
    // not reach it.
    QApplication::setActiveWindow(&form()); // the window's shortcut acts in the active window
    // One Ctrl+Z removes every edit the command made, as the empty edit list shows.
    QTest::keyClick(&form(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(session().edits.edits().empty());
    // Given again with the save offer accepted, troops.txt is written.
    EXPECT_EQ(run(form().cmdMoreHorse, {true, true}).size(), 2u);
    EXPECT_TRUE(file("troops.txt") != troopsFile);

    // Every troop has a horse now: nothing to change, said so.
    EXPECT_TRUE(run(form().cmdMoreHorse, {true, true}).empty());
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(session().edits.edits().size(), changed);
}

TEST_F(ModTesterUiTest, FoodAndAmmunitionChangeTheItemsAndOfferToSave) {
    startDemoAndOpen();
    const std::string itemsFile = file("item_kinds1.txt");
    std::vector<std::int32_t> ammo;
    for (const auto& it : session().items.gItems) ammo.push_back(it.maxAmmo);
    run(form().cmdWeakeningFood, {false});
    run(form().cmdBT1, {false});
    EXPECT_TRUE(session().edits.empty());

    // Ammunition here means type codes 5, 6 and 18; only those items have their maxAmmo multiplied
    // by 10, and the declined save leaves the file unchanged.
    run(form().cmdBT1, {true, false});
    bool someAmmo = false;
    for (std::size_t i = 0; i < ammo.size(); ++i) {
        const int type = ostrel::ItemTypeCode(session().items.gItems[i].flags);
        const bool isAmmo = type == 5 || type == 6 || type == 18;
        someAmmo = someAmmo || isAmmo;
        EXPECT_EQ(session().items.gItems[i].maxAmmo, isAmmo ? ammo[i] * 10 : ammo[i]) << i;
    }
    EXPECT_TRUE(someAmmo);
    EXPECT_TRUE(file("item_kinds1.txt") == itemsFile);
    // Accepting the save offer after the food command writes item_kinds1.txt.
    run(form().cmdWeakeningFood, {true, true});
    EXPECT_TRUE(file("item_kinds1.txt") != itemsFile);
}

TEST_F(ModTesterUiTest, MorePartiesWritesTheScaledFileAndCancelWritesNothing) {
    startDemoAndOpen();
    const std::string ptFile = file("party_templates.txt");
    const auto questions = run(form().cmdMoreP, {false});
    ASSERT_EQ(questions.size(), 1u);
    // The question, then the file written at once and that undo takes it back.
    EXPECT_EQ(questions[0].rfind("你确认要大幅度增加各个部队的成员数量吗？如果继续，将放大5-10倍。\r\n", 0), 0u)
        << questions[0];
    EXPECT_NE(questions[0].find("party_templates.txt"), std::string::npos);
    EXPECT_TRUE(file("party_templates.txt") == ptFile);

    // A negative factor is refused with a message before any question, and the file stays
    // unchanged.
    form().txtMoreP[0]->setText(QStringLiteral("-1"));
    EXPECT_TRUE(run(form().cmdMoreP, {true}).empty());
    EXPECT_EQ(dialogs.messages(), std::vector<std::string>{"请检查部队成员放大倍数的设置！"});
    form().txtMoreP[0]->setText(QStringLiteral("x"));
    EXPECT_TRUE(run(form().cmdMoreP, {true}).empty());
    EXPECT_TRUE(file("party_templates.txt") == ptFile);

    // With the first box at 2, the member checked ends with ten times its earlier maxCount, and
    // the size-scale setting is left off.
    form().txtMoreP[0]->setText(QStringLiteral("2"));
    const auto counts = session().partyTemplates.gPartyTemplates[1].members[0];
    run(form().cmdMoreP, {true});
    EXPECT_TRUE(file("party_templates.txt") != ptFile);
    // The table holds the sizes the file holds.
    EXPECT_EQ(session().partyTemplates.gPartyTemplates[1].members[0].maxCount, counts.maxCount * 10);
    EXPECT_FALSE(session().PartySizeScale.enabled);
}

TEST_F(ModTesterUiTest, ThePatchesAskAndWriteOnlyWhenConfirmed) {
    startDemoAndOpen();
    const std::string menus = file("menus.txt");
    const std::string scripts = file("scripts.txt");
    run(form().cmdQuickCenterImprove, {false});
    run(form().cmdPartyCompanionLimit[0], {false});
    EXPECT_TRUE(file("menus.txt") == menus);
    EXPECT_TRUE(file("scripts.txt") == scripts);

    // The demo's centre menu is the standard one: patched without a second question.
    auto questions = run(form().cmdQuickCenterImprove, {true});
    EXPECT_EQ(questions.size(), 1u);
    const std::string patched = file("menus.txt");
    EXPECT_NE(patched.find(ostrel::kCenterImproveNew + "\r\n"), std::string::npos);
    // The length changes exactly by the difference between the new and old menu line, so nothing
    // else in menus.txt was rewritten.
    EXPECT_EQ(patched.size(), menus.size() + ostrel::kCenterImproveNew.size() - ostrel::kCenterImproveOld.size()) << "only the menu line changed";
    EXPECT_EQ(text(shell->form2().labDebugMsg->text()), "处理完毕");
    // Run again, the line is the patch's own: said once, nothing asked, nothing written.
    questions = run(form().cmdQuickCenterImprove, {true, false});
    EXPECT_TRUE(questions.empty());
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0], "menus.txt 已经是加快建设后的代码：没有写入。");
    EXPECT_TRUE(file("menus.txt") == patched);

    // The demo's prisoner block is the standard one: patched without a second question.
    form().txtPartyCompanionLimit[3]->setText(QStringLiteral("40"));
    questions = run(form().cmdPartyCompanionLimit[1], {true});
    EXPECT_EQ(questions.size(), 1u);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].rfind("已经完成了替换！\r\n", 0), 0u);
    EXPECT_NE(file("scripts.txt").find("1224979098644774914 40 2133"), std::string::npos);
}

TEST_F(ModTesterUiTest, LimitBoxesTakeOnlyPositiveWholeNumbers) {
    startDemoAndOpen();
    QLineEdit* box = form().txtPartyCompanionLimit[0];
    // A leading zero is dropped: "07" is kept as 7 and the box is not marked.
    typeInto(box, "07");
    EXPECT_EQ(text(box->text()), "7");
    EXPECT_FALSE(ostrel::IsMarkedRefused(box));
    // "x", "-3", "0", "2.5" and "" are refused when the box is left: it shows 7 again, marked,
    // with a message naming box, value and range.
    for (const char* bad : {"x", "-3", "0", "2.5", ""}) {
        typeInto(box, bad);
        EXPECT_EQ(text(box->text()), "7") << bad;
        EXPECT_TRUE(ostrel::IsMarkedRefused(box)) << bad;
        const std::string red = text(shell->form2().labDebugMsg->text());
        EXPECT_NE(red.find("txtPartyCompanionLimit"), std::string::npos) << red;
        // The message may quote the value cut to the box's maxLength, so only that much of it is
        // searched for.
        EXPECT_NE(red.find(std::string(bad).substr(0, static_cast<std::size_t>(box->maxLength()))), std::string::npos) << red;
        // The range named in the message ends at 2147483647, the largest 32-bit int.
        EXPECT_NE(red.find("2147483647"), std::string::npos) << red;
    }
    // A refused value typed but not left yet is not what the patch writes.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "x");
    EXPECT_TRUE(ostrel::IsMarkedRefused(box));
    dialogs.answers = {true};
    form().cmdPartyCompanionLimit[0]->click();
    EXPECT_EQ(text(box->text()), "7");
    EXPECT_EQ(file("scripts.txt").find(" 0 2133"), std::string::npos);
}

// A factor or limit typed as "x": the box is marked while typing, and the command says which
// box holds no number without asking first (the batch asked "this changes N records", the
// party sizes answered with a Basic error number). Nothing changes.
TEST_F(ModTesterUiTest, FactorBoxesHoldingNoNumberAreRefusedBeforeAnyQuestion) {
    startDemoAndOpen();
    const auto before = strengths();
    const std::string ptFile = file("party_templates.txt");
    form().ComboBatchType->setCurrentIndex(0); // Str
    struct Case {
        QLineEdit* box;
        QPushButton* command;
        const char* good;
    };
    // Each case pairs a factor box with the command that reads it and a value it accepts.
    for (const Case& c : {Case{form().txtBatchVal, form().cmdBatchModify, "2"},
                          Case{form().txtBatchLimit[0], form().cmdBatchModify, "10"},
                          Case{form().txtMoreP[0], form().cmdMoreP, "5"},
                          Case{form().txtMoreP[1], form().cmdMoreP, "10"}}) {
        c.box->clear();
        QTest::keyClicks(c.box, "x");
        EXPECT_TRUE(ostrel::IsMarkedRefused(c.box)) << text(c.box->objectName());
        EXPECT_TRUE(run(c.command, {true}).empty()) << text(c.box->objectName());
        ASSERT_EQ(dialogs.messages().size(), 1u) << text(c.box->objectName());
        // The message quotes the refused text in Chinese quotes, names the box by its tool tip,
        // and carries no error number.
        EXPECT_NE(dialogs.messages()[0].find("“x”"), std::string::npos) << dialogs.messages()[0];
        EXPECT_NE(dialogs.messages()[0].find(text(c.box->toolTip())), std::string::npos) << dialogs.messages()[0];
        EXPECT_EQ(dialogs.messages()[0].find("Err"), std::string::npos) << dialogs.messages()[0];
        // The good value is restored, so the next case has only its own box holding no number.
        c.box->clear();
        QTest::keyClicks(c.box, c.good);
        EXPECT_FALSE(ostrel::IsMarkedRefused(c.box));
    }
    EXPECT_EQ(strengths(), before);
    EXPECT_TRUE(file("party_templates.txt") == ptFile);
}

TEST_F(ModTesterUiTest, InEnglishTheQuestionsAreEnglish) {
    startDemoAndOpen();
    // The second language button switches the questions and messages to English.
    shell->form2().cmdLanguage[1]->click();
    std::vector<std::string> shown;
    for (QPushButton* b : {form().cmdMoreHorse, form().cmdWeakeningFood, form().cmdBT1, form().cmdQuickCenterImprove,
                           form().cmdMoreP, form().cmdPartyCompanionLimit[0]}) {
        run(b, {false});
        for (const auto& q : dialogs.questions()) shown.push_back(q);
        // A command with nothing to change gives a message instead of a question, so both kinds
        // are collected.
        for (const auto& m : dialogs.messages()) shown.push_back(m); // a command with nothing to change says so
    }
    form().ComboBatchType->setCurrentIndex(0);
    // 900 lies above the batch's range, so the batch gives a refusal message as well as any
    // question it asks.
    form().txtBatchVal->setText(QStringLiteral("900"));
    run(form().cmdBatchModify, {true});
    for (const auto& q : dialogs.texts("question")) shown.push_back(q);
    for (const auto& m : dialogs.messages()) shown.push_back(m);
    // Eight texts in all, and none of them may contain Chinese characters.
    EXPECT_EQ(shown.size(), 8u);
    for (const auto& s : shown) EXPECT_FALSE(hasCjk(s)) << s;
}

} // namespace
} // namespace ostrel_test
