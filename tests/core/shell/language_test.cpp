// Language files: choice of the file, captions in and out, the message catalogue, the
// "lang_new.ini" template, and the language files that ship with the editor.

#include <gtest/gtest.h>

#include <set>

#include "core/foundation/ini.h"
#include "core/shell/language.h"
#include "tests/core/foundation/temp_dir.h"

using foundation_test::readBytes;
using foundation_test::TempDir;
using foundation_test::writeBytes;

namespace {

using ostrel::ControlKind;

// A window of plain records: name, array index, kind and caption per control.
struct FakeWindow final : ostrel::CaptionWindow {
    // One control; index is -1 for a control outside an array, as panel() and ControlIndex use it.
    struct Control {
        std::string name;
        int index;
        ControlKind kind;
        std::string caption;
    };
    std::string name;
    std::string windowCaption;
    std::vector<Control> controls;

    std::string windowName() const override { return name; }
    std::string caption() const override { return windowCaption; }
    void setCaption(const std::string& t) override { windowCaption = t; }
    int controlCount() const override { return static_cast<int>(controls.size()); }
    std::string controlName(int p) const override { return controls[p].name; }
    int controlArrayIndex(int p) const override { return controls[p].index; }
    ControlKind controlKind(int p) const override { return controls[p].kind; }
    std::string controlCaption(int p) const override { return controls[p].caption; }
    void setControlCaption(int p, const std::string& t) override { controls[p].caption = t; }
    const std::string& cap(const std::string& n, int index = -1) const {
        for (const auto& c : controls)
            if (c.name == n && c.index == index) return c.caption;
        static const std::string none = "<none>";
        return none;
    }
};

// A window with one control of each kind, a two-member array cmdLanguage, a lone array member
// typeopt at index 3, and an Other list whose text must never be replaced.
FakeWindow panel() {
    FakeWindow w;
    w.name = "Form2";
    w.windowCaption = "Tarvo EDITOR v1.11.0.16";
    w.controls = {{"Cmd_Open", -1, ControlKind::CommandButton, "读取TXT"},
                  {"cmdLanguage", 0, ControlKind::CommandButton, "cn-s"},
                  {"cmdLanguage", 1, ControlKind::CommandButton, "en"},
                  {"Label1", -1, ControlKind::Label, "语言切换"},
                  {"CheckBackup", -1, ControlKind::CheckBox, "备份"},
                  {"typeopt", 3, ControlKind::OptionButton, "双手"},
                  {"frmTrps", -1, ControlKind::Frame, "Troops List"},
                  {"tpslist", -1, ControlKind::Other, "list text"}};
    return w;
}

// Members are built in declaration order, and lang takes ini, reporter and the temp folder, so
// lang reads and writes its files in the temp folder. app() gives that folder, ready to prefix a
// file name.
struct LanguageTest : ::testing::Test {
    TempDir dir;
    foundation::CollectingReporter reporter;
    foundation::IniLayer ini{reporter};
    ostrel::LanguagePack lang{ini, reporter, dir.path().string()};
    std::string app() const { return lang.AppFolder(); }
};

struct CodeCase {
    const char* code;
    const char* existing;  // a language file that exists beside the program, or ""
    const char* file;
};

class SetLanguageTest : public LanguageTest, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(SetLanguageTest, ChoosesTheFileForTheCode) {
    const CodeCase& c = GetParam();
    // An empty existing skips the write; the file only has to exist to be chosen.
    if (*c.existing) writeBytes(dir / c.existing, "[MsgConf]\r\ncount=0\r\n");
    lang.SetLanguage(c.code);
    EXPECT_EQ(lang.gLanguageFile, app() + c.file);
}

// Known codes and their aliases map to the three shipped files. Any other code uses
// lang_<code>.ini only when that file exists, and otherwise falls back to lang_cns.ini, as an
// empty code does.
INSTANTIATE_TEST_SUITE_P(
    Codes, SetLanguageTest,
    ::testing::Values(CodeCase{"", "", "lang_cns.ini"}, CodeCase{"en", "", "lang_eng.ini"},
                      CodeCase{"English", "", "lang_eng.ini"}, CodeCase{"eng", "", "lang_eng.ini"},
                      CodeCase{"cn_s", "", "lang_cns.ini"}, CodeCase{"GB", "", "lang_cns.ini"},
                      CodeCase{"zh", "", "lang_cns.ini"}, CodeCase{"Chinese(Simplify)", "", "lang_cns.ini"},
                      CodeCase{"cnt", "", "lang_cnt.ini"}, CodeCase{"BIG5", "", "lang_cnt.ini"},
                      CodeCase{"Chinese(Traditional)", "", "lang_cnt.ini"},
                      CodeCase{"ZH-HK", "lang_ZH-HK.ini", "lang_ZH-HK.ini"},
                      CodeCase{"ZH-HK", "", "lang_cns.ini"},
                      // Codes compare case-sensitively: "Cns" is not "cns".
                      CodeCase{"Cns", "lang_Cns.ini", "lang_Cns.ini"}, CodeCase{"Cns", "", "lang_cns.ini"},
                      CodeCase{"EN", "", "lang_cns.ini"},
                      // A code never reaches outside the program folder.
                      CodeCase{"x/../../y", "", "lang_cns.ini"}, CodeCase{"..", "", "lang_cns.ini"}));

TEST_F(LanguageTest, GetLanguageFileChoosesOnlyOnceSwitchLanguageAlways) {
    // The first call fixes the file, so the second still returns lang_eng.ini despite "cnt", while
    // SwitchLanguage chooses again on every call.
    EXPECT_EQ(lang.GetLanguageFile("en"), app() + "lang_eng.ini");
    EXPECT_EQ(lang.GetLanguageFile("cnt"), app() + "lang_eng.ini");
    EXPECT_EQ(lang.SwitchLanguage("cnt"), app() + "lang_cnt.ini");
}

TEST_F(LanguageTest, ReadLanguageTextFallsBackToTheDefault) {
    lang.SetLanguage("en");
    EXPECT_EQ(lang.ReadLanguageText("Form2", "Cmd_Open", "dflt"), "dflt");  // no file yet
    writeBytes(dir / "lang_eng.ini", "[Form2]\r\nCmd_Open=Read TXT\r\ncmdSave=\r\nlong=" +
                                         std::string(200, 'x') + "\r\n");
    EXPECT_EQ(lang.ReadLanguageText("Form2", "Cmd_Open", "dflt"), "Read TXT");
    EXPECT_EQ(lang.ReadLanguageText("Form2", "cmdSave", "dflt"), "dflt");  // empty value
    EXPECT_EQ(lang.ReadLanguageText("Form2", "missing", "dflt"), "dflt");
    // Values are read into a 127-byte buffer, so at most 126 characters come back: the 200 x's
    // shrink to 126.
    EXPECT_EQ(lang.ReadLanguageText("Form2", "long", "dflt"), std::string(126, 'x'));
}

TEST_F(LanguageTest, ApplyCaptionsUsesArraySectionsAndSkipsTextControls) {
    // Keys for lone controls sit in the window's section, with Caption for the title bar. Array
    // members sit in a section named window_control, keyed by array index.
    writeBytes(dir / "lang_eng.ini",
               "[Form2]\r\nCaption=Panel\r\nCmd_Open=Read TXT\r\nLabel1=Language\r\nCheckBackup=\r\n"
               "frmTrps=Troop list\r\ntpslist=never\r\n"
               "[Form2_cmdLanguage]\r\n1=English\r\n[Form2_typeopt]\r\n3=Two-handed\r\n");
    lang.SetLanguage("en");
    FakeWindow w = panel();
    lang.ApplyCaptions(w);
    EXPECT_EQ(w.windowCaption, "Panel");
    EXPECT_EQ(w.cap("Cmd_Open"), "Read TXT");
    EXPECT_EQ(w.cap("cmdLanguage", 0), "cn-s");  // no key: designed caption stays
    EXPECT_EQ(w.cap("cmdLanguage", 1), "English");
    EXPECT_EQ(w.cap("Label1"), "Language");
    EXPECT_EQ(w.cap("CheckBackup"), "备份");  // empty value: designed caption stays
    EXPECT_EQ(w.cap("typeopt", 3), "Two-handed");
    EXPECT_EQ(w.cap("frmTrps"), "Troop list");
    EXPECT_EQ(w.cap("tpslist"), "list text");  // lists keep their text
}

TEST_F(LanguageTest, ControlIndexIsMinusOneOutsideArraysAndTheList) {
    FakeWindow w = panel();
    // A non-array control and any position outside 0..count-1, such as 99 or -1, give -1. Position
    // 2 is cmdLanguage with index 1.
    EXPECT_EQ(ostrel::ControlIndex(w, 0), -1);
    EXPECT_EQ(ostrel::ControlIndex(w, 2), 1);
    EXPECT_EQ(ostrel::ControlIndex(w, 99), -1);
    EXPECT_EQ(ostrel::ControlIndex(w, -1), -1);
}

TEST_F(LanguageTest, DumpCaptionsWritesTheLanguageLayoutThatApplyCaptionsReadsBack) {
    FakeWindow w = panel();
    // The expected dump below has no Inform_lab line, since an INI line cannot carry the CR LF in
    // its caption.
    w.controls.push_back({"Inform_lab", -1, ControlKind::Label, "Load OK.\r\n"});  // cannot be stored
    const std::string out = (dir / "dump.ini").string();
    lang.DumpCaptions(w, out);
    // Caption comes first, then lone controls in window order with the Other list skipped, then
    // one section per control array.
    EXPECT_EQ(readBytes(out),
              "[Form2]\r\nCaption=Tarvo EDITOR v1.11.0.16\r\nCmd_Open=读取TXT\r\nLabel1=语言切换\r\n"
              "CheckBackup=备份\r\nfrmTrps=Troops List\r\n"
              "[Form2_cmdLanguage]\r\n0=cn-s\r\n1=en\r\n[Form2_typeopt]\r\n3=双手\r\n");

    // An existing file keeps its other lines; dumped keys replace theirs in place.
    writeBytes(out, "; note\r\n[Form2]\r\nCmd_Open=old\r\nextra=1\r\n");
    // The file was rewritten with writeBytes, outside the INI layer, so the layer is invalidated
    // before the next dump reads it.
    ini.invalidate();
    FakeWindow small;
    small.name = "Form2";
    small.windowCaption = "P";
    small.controls = {{"Cmd_Open", -1, ControlKind::CommandButton, "new"}};
    lang.DumpCaptions(small, out);
    // Cmd_Open is replaced where it stood, the comment and extra stay, and the Caption key, new to
    // the section, goes to the section's end.
    EXPECT_EQ(readBytes(out), "; note\r\n[Form2]\r\nCmd_Open=new\r\nextra=1\r\nCaption=P\r\n");

    // The dump of the full window, applied to a fresh copy whose captions were changed,
    // restores every caption.
    const std::string back = (dir / "lang_back.ini").string();
    lang.DumpCaptions(w, back);
    // "back" is not a known code, but lang_back.ini now exists, so it is chosen.
    lang.SetLanguage("back");
    FakeWindow other = panel();
    for (auto& c : other.controls) c.caption = "changed";
    lang.ApplyCaptions(other);
    EXPECT_EQ(other.cap("cmdLanguage", 1), "en");
    EXPECT_EQ(other.cap("frmTrps"), "Troops List");
    // The Other list is skipped both when dumping and when applying, so its changed text stays.
    EXPECT_EQ(other.cap("tpslist"), "changed");
}

TEST_F(LanguageTest, LoadMessagesReadsTheDefaultFileWhateverLanguageComesLater) {
    // count=3 reads keys 0 to 3. Key 2 is absent and becomes an empty string, which keeps the
    // later indexes in place.
    writeBytes(dir / "lang_cns.ini", "[MsgConf]\r\ncount=3\r\n0=零\r\n1=一\r\n3=三\r\n");
    ostrel::MessageCatalogue cat;
    lang.LoadMessages(cat);
    EXPECT_EQ(lang.gLanguageFile, app() + "lang_cns.ini");
    EXPECT_EQ(cat.gMessages, (std::vector<std::string>{"零", "一", "", "三"}));
    EXPECT_EQ(cat.showLanMsg(3, reporter), "三");
    // An index past the end returns an error text and reports error 9, subscript out of range,
    // exactly once.
    EXPECT_EQ(cat.showLanMsg(99, reporter), "#ERROR# NO_MESSAGE! [99]");
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].text(), "MdlLanMgr:showLanMsg, Err.Number=9 : Error=Subscript out of range");
}

TEST_F(LanguageTest, MissingFileGivesOneEmptyMessageAndAHugeCountIsCapped) {
    ostrel::MessageCatalogue cat;
    lang.LoadMessages(cat);
    // Without a file the count reads as 0, which still gives one entry, index 0, empty.
    EXPECT_EQ(cat.gMessages, std::vector<std::string>{""});
    EXPECT_EQ(cat.showLanMsg(1, reporter), "#ERROR# NO_MESSAGE! [1]");

    // The list is cut to 32768 entries, indexes 0 to 32767, and one report with number 6 is
    // raised.
    writeBytes(dir / "lang_cns.ini", "[MsgConf]\r\ncount=2147483647\r\n0=a\r\n");
    ini.invalidate();
    reporter.reports.clear();
    lang.LoadMessages(cat);
    EXPECT_EQ(cat.gMessages.size(), 32768u);
    EXPECT_EQ(cat.gMessages[0], "a");
    ASSERT_EQ(reporter.reports.size(), 1u);
    EXPECT_EQ(reporter.reports[0].number, "6");
}

TEST_F(LanguageTest, OverlayMessagesTakesTheChosenLanguagesNonEmptyTexts) {
    writeBytes(dir / "lang_cns.ini", "[MsgConf]\r\ncount=2\r\n0=零\r\n1=一\r\n2=二\r\n");
    writeBytes(dir / "lang_eng.ini", "[MsgConf]\r\ncount=3\r\n0=zero\r\n1=\r\n3=three\r\n");
    ostrel::MessageCatalogue cat;
    lang.LoadMessages(cat);
    lang.SwitchLanguage("en");
    lang.OverlayMessages(cat);
    // Worked through: cns gives 零 一 二. Then eng's 0 replaces 零, its empty 1 keeps 一, its missing 2
    // keeps 二, and its 3 extends the list to four.
    EXPECT_EQ(cat.gMessages, (std::vector<std::string>{"zero", "一", "二", "three"}));
}

TEST_F(LanguageTest, NewLanguageTemplateIsCreatedOnceFromBaseMessagesAndCaptions) {
    // The base file uses bare LF and has no final line end, yet the template still gets CR LF
    // lines, blank lines between the parts, and the window's captions.
    writeBytes(dir / "baseMsgConf.ini", "[MsgConf]\r\ncount=1\r\n0=zero\n1=one");
    FakeWindow w;
    w.name = "Form2";
    w.windowCaption = "C";
    w.controls = {{"Cmd_Open", -1, ControlKind::CommandButton, "读取TXT"}};
    EXPECT_TRUE(lang.CreateNewLanguageTemplate({&w}));
    const std::string expected =
        "[MsgConf]\r\ncount=1\r\n0=zero\r\n1=one\r\n\r\n\r\n[Form2]\r\nCaption=C\r\nCmd_Open=读取TXT\r\n\r\n";
    EXPECT_EQ(readBytes(dir / "lang_new.ini"), expected);

    w.controls[0].caption = "changed";
    // A second call finds lang_new.ini present, returns false and leaves the file as it was,
    // without a report.
    EXPECT_FALSE(lang.CreateNewLanguageTemplate({&w}));
    EXPECT_EQ(readBytes(dir / "lang_new.ini"), expected);
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(LanguageTest, NewLanguageTemplateWithoutBaseFileIsReported) {
    FakeWindow w = panel();
    EXPECT_FALSE(lang.CreateNewLanguageTemplate({&w}));
    ASSERT_EQ(reporter.reports.size(), 1u);
    // Without baseMsgConf.ini the call fails with one report, error 53, File not found.
    EXPECT_EQ(reporter.reports[0].text(), "Form2:cmdLanguage_Click, Err.Number=53 : Error=File not found");
}

// ---- the shipped language files ---------------------------------------------------------

std::string langFile(const std::string& name) { return std::string(OSTREL_SOURCE_DIR) + "/lang/" + name; }

bool hasCjk(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0xE3 && c <= 0xEF) return true;  // lead bytes of U+3000..U+FFFF
    return false;
}

// Section/key pairs of an INI text (comments and blank lines skipped). A section that comes
// twice is listed as "<twice>": its second part could never be read.
std::set<std::string> keysOf(const std::string& text) {
    // keys collects section/key text, and sections records each section name so that repeats can
    // be spotted.
    std::set<std::string> keys, sections;
    std::string section;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = text.find('\n', i);
        if (j == std::string::npos) j = text.size();
        std::string line = text.substr(i, j - i);
        // Lines may end with CR LF or LF; the CR is dropped so keys match in both cases.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        i = j + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // For "[Form2]" this gives "Form2". With no ']', find gives npos and the rest of the
            // line is taken.
            section = line.substr(1, line.find(']') - 1);
            if (!sections.insert(section).second) keys.insert("<twice>" + section);
            continue;
        }
        // A line without '=' yields the whole line as its key, so it is still compared.
        keys.insert(section + "/" + line.substr(0, line.find('=')));
    }
    return keys;
}

TEST(ShippedLanguageFiles, EveryMessageExistsAndTheEnglishFileIsEnglish) {
    // Message numbers that may be empty in every file; all others must have text.
    const std::set<int> unused = {15, 16, 17, 30, 31, 32, 34, 35};
    for (const char* name : {"lang_cns.ini", "lang_eng.ini", "lang_cnt.ini"}) {
        SCOPED_TRACE(name);
        foundation::CollectingReporter reporter;
        foundation::IniLayer ini(reporter);
        const std::string file = langFile(name);
        ASSERT_EQ(ini.ReadString(file, "MsgConf", "count"), "37");
        // count is 37, so keys 0 to 37 inclusive are checked.
        for (int n = 0; n <= 37; ++n) {
            const std::string text = ini.ReadString(file, "MsgConf", std::to_string(n));
            if (!unused.count(n)) {
                EXPECT_FALSE(text.empty()) << n;
            }
            if (std::string(name) == "lang_eng.ini") {
                EXPECT_FALSE(hasCjk(text)) << n << " " << text;
            }
        }
    }
}

TEST(ShippedLanguageFiles, TheThreeFilesNameTheSameCaptionsAndEnglishHasNoChinese) {
    const auto cns = *foundation::ReadFileBytes(langFile("lang_cns.ini"));
    const auto eng = *foundation::ReadFileBytes(langFile("lang_eng.ini"));
    const auto cnt = *foundation::ReadFileBytes(langFile("lang_cnt.ini"));
    EXPECT_EQ(keysOf(cns), keysOf(eng));
    EXPECT_EQ(keysOf(cns), keysOf(cnt));
    // A repeated section would show up here as a "<twice>" entry.
    for (const auto& k : keysOf(cns)) EXPECT_EQ(k.rfind("<twice>", 0), std::string::npos) << k;
    EXPECT_FALSE(hasCjk(eng));
    // Captions are read into a buffer of 127: none may be cut.
    foundation::CollectingReporter reporter;
    foundation::IniLayer ini(reporter);
    for (const auto& key : keysOf(eng)) {
        const auto slash = key.find('/');
        const std::string section = key.substr(0, slash);
        if (section == "MsgConf") continue;
        for (const char* name : {"lang_cns.ini", "lang_eng.ini", "lang_cnt.ini"}) {
            const std::string v = ini.ReadString(langFile(name), section, key.substr(slash + 1), 1000);
            // A value cut by the 127-byte buffer would differ from the same value read with room
            // for 1000.
            EXPECT_EQ(ini.ReadString(langFile(name), section, key.substr(slash + 1), 127), v) << name << " " << key;
        }
    }
}

}  // namespace
