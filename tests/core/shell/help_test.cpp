// Help pages in the debug window, the help file of a language file and its template.

#include <gtest/gtest.h>

#include "core/foundation/ini.h"
#include "core/shell/help.h"
#include "tests/core/foundation/temp_dir.h"
#include "tests/apps/ostrel/scripted_dialogs.h"

using foundation_test::readBytes;
using foundation_test::TempDir;
using foundation_test::writeBytes;

namespace {

// Stands in for the debug window. Appended text builds up in text, and debugText hands it back, so
// HelpBook can tell whether the window already holds text. The counters let tests check that each
// busy pointer is matched by a normal one and whether the window was ever shown.
struct RecordingView final : ostrel::HelpView {
    std::string text, caption;
    int shown = 0, busy = 0, normal = 0;
    std::string debugText() const override { return text; }
    void appendDebugText(const std::string& t) override { text += t; }
    void showDebugWindow(const std::string& c) override {
        caption = c;
        ++shown;
    }
    void SetBusyPointer() override { ++busy; }
    void SetNormalPointer() override { ++normal; }
};

// Members are built in declaration order, and lang, help and ini take references to members
// declared above them, so this order must be kept. The clock is fixed, so the stamp in a separator
// is known in advance.
struct HelpTest : ::testing::Test {
    TempDir dir;
    foundation::CollectingReporter reporter;
    foundation::IniLayer ini{reporter};
    ostrel::LanguagePack lang{ini, reporter, dir.path().string()};
    ostrel_test::ScriptedDialogs dialogs;
    ostrel::HelpBook help{lang, ini, dialogs, reporter};
    RecordingView view;
    foundation::FixedClock clock{std::chrono::system_clock::from_time_t(86400 * 365)};
};

// Up to four trailing characters are dropped and "_help.ini" is added. "lang_eng.ini" becomes
// "lang_eng_help.ini", and a name as short as "ab" leaves only the suffix.
TEST(HelpFile, IsTheLanguageFileWithHelpSuffix) {
    EXPECT_EQ(ostrel::HelpFileOf("/opt/ostrel/lang_eng.ini"), "/opt/ostrel/lang_eng_help.ini");
    EXPECT_EQ(ostrel::HelpFileOf("C:\\a\\lang_cns.ini"), "C:\\a\\lang_cns_help.ini");
    EXPECT_EQ(ostrel::HelpFileOf("ab"), "_help.ini");
}

TEST(HelpFile, TemplateHasSixSectionsOfPagesWithSixLines) {
    const std::string t = ostrel::HelpTemplateText();
    // rfind with position 0 can only match at the start, so this checks the template's prefix.
    EXPECT_EQ(t.rfind("[Help]\r\n0_count=5\r\n0_0=[Help] init help message string 0_0\r\n0_1=", 0), 0u);
    EXPECT_NE(t.find("0_3=[Help] init help message string 0_3\r\n"), std::string::npos);
    EXPECT_NE(t.find("[PTForm_edittabsHelp]\r\n0_count=5\r\n"), std::string::npos);
    EXPECT_NE(t.find("5_5=[ModTesterForm_help] init help message string 5_5\r\n------\r\n\r\n[PTForm"),
              std::string::npos);
    // 1 + 6 + 1 + 6 + 6 + 6 pages of 9 lines, and one line per section.
    std::size_t lines = 0;
    for (std::size_t p = t.find("\r\n"); p != std::string::npos; p = t.find("\r\n", p + 2)) ++lines;
    EXPECT_EQ(lines, 26u * 9u + 6u);
    // The twelve bytes are CR LF, six dashes, CR LF and an empty CR LF line, so the template ends
    // with a closing separator.
    EXPECT_EQ(t.substr(t.size() - 12), "\r\n------\r\n\r\n");
}

TEST_F(HelpTest, MissingHelpFileIsAnnouncedWrittenAsTemplateAndShownOnTheSecondClick) {
    lang.SetLanguage("en");
    const std::string helpFile = lang.AppFolder() + "lang_eng_help.ini";

    // With no help file, the first click raises two dialogs: the missing-file error, then the
    // undefined-page notice. It writes the template to the help file and does not show the window.
    help.showHelp(view, clock, "Form2_Help", 0);
    ASSERT_EQ(dialogs.asked.size(), 2u);
    EXPECT_EQ(dialogs.asked[0].text, "Can not found HELP FILE [ " + helpFile + " ] !");
    EXPECT_EQ(dialogs.asked[0].title, "ERROR");
    EXPECT_EQ(dialogs.asked[1].text, "HELP:Form2_Help  0 没有定义！");
    EXPECT_EQ(readBytes(helpFile), ostrel::HelpTemplateText());
    EXPECT_EQ(view.shown, 0);
    EXPECT_EQ(view.busy, view.normal);  // the pointer is back to normal

    // The file now exists, so no new dialog appears. Page 0 with count 5 yields six lines, 0_0 to
    // 0_5, each appended after a newline.
    help.showHelp(view, clock, "Form2_Help", 0);
    EXPECT_EQ(dialogs.asked.size(), 2u);
    std::string expected;
    for (int i = 0; i < 6; ++i) expected += "\n[Form2_Help] init help message string 0_" + std::to_string(i);
    EXPECT_EQ(view.text, expected);
    EXPECT_EQ(view.caption, "HELP MSG");
}

TEST_F(HelpTest, PageLinesFollowASeparatorWhenTheWindowHoldsText) {
    // count=2 names the last line index, so three lines, 1_0 to 1_2, make up the page.
    writeBytes(dir / "lang_cns_help.ini", "[Form3_Help]\r\n1_count=2\r\n1_0=a\r\n1_1=b\r\n1_2=c\r\n");
    help.showHelp(view, clock, "Form3_Help", 1);
    EXPECT_EQ(view.text, "\na\nb\nc");
    // The window already holds text, so the page is preceded by a separator line: nine dashes and
    // the fixed clock's stamp, followed by an empty line.
    help.showHelp(view, clock, "Form3_Help", 1);
    EXPECT_EQ(view.text, "\na\nb\nc\n---------" + foundation::FormatDateTime(clock.now()) + "\n\na\nb\nc");
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_EQ(view.busy, view.normal);
}

TEST_F(HelpTest, UndefinedPageLeavesTheDebugWindowAlone) {
    // A count of 0 counts as undefined even though 0_0 exists, and page 4 has no count key, so
    // both only raise the notice.
    writeBytes(dir / "lang_cns_help.ini", "[Form3_Help]\r\n0_count=0\r\n0_0=a\r\n");
    view.text = "earlier";
    for (int page : {0, 4}) help.showHelp(view, clock, "Form3_Help", static_cast<std::int16_t>(page));
    EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{"HELP:Form3_Help  0 没有定义！",
                                                            "HELP:Form3_Help  4 没有定义！"}));
    EXPECT_EQ(view.text, "earlier");
    EXPECT_EQ(view.shown, 0);
    help.showHelp(view, clock, "", 0);  // no section: nothing at all
    EXPECT_EQ(dialogs.asked.size(), 2u);
}

// Every HELP button of every window finds a page in each shipped help file, and the English
// pages are English.
TEST(ShippedHelpFiles, EveryHelpButtonHasAPage) {
    struct Button {
        const char* section;
        std::vector<int> pages;
    };
    // The section and the page numbers that each window's HELP button asks for; Form1_Help has no
    // page 4.
    const std::vector<Button> buttons = {{"Form2_Help", {0}},
                                         {"Form1_Help", {0, 1, 2, 3, 5}},
                                         {"Form3_Help", {0, 1, 2, 3, 4}},
                                         {"PTForm_Help", {0, 1}},
                                         {"ModTesterForm_help", {0, 1, 2, 3, 4}}};
    for (const char* file : {"lang_cns_help.ini", "lang_eng_help.ini", "lang_cnt_help.ini"}) {
        const std::string path = std::string(OSTREL_SOURCE_DIR) + "/lang/" + file;
        foundation::CollectingReporter reporter;
        foundation::IniLayer ini(reporter);
        for (const auto& b : buttons)
            for (int page : b.pages) {
                SCOPED_TRACE(std::string(file) + " " + b.section + " " + std::to_string(page));
                const int count = ini.ReadInt(path, b.section, std::to_string(page) + "_count");
                ASSERT_GT(count, 0);
                // The loop runs to count inclusive, matching the count+1 lines that a page shows.
                for (int i = 0; i <= count; ++i) {
                    const std::string line =
                        ini.ReadString(path, b.section, std::to_string(page) + "_" + std::to_string(i));
                    EXPECT_FALSE(line.empty()) << i;
                    if (std::string(file) == "lang_eng_help.ini") {
                        // Bytes below 0x80 are plain ASCII, so no non-English character can appear
                        // in the English file.
                        for (unsigned char c : line) EXPECT_LT(c, 0x80) << line;
                    }
                }
            }
    }
}

}  // namespace
