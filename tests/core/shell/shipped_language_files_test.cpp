// The language and help files that ship beside the editor: every numbered message the program
// shows, a page for every HELP button, the same keys in every language (so a switch never
// leaves a text of the previous language behind), texts that fit the buffers they are read
// with, a template base for new languages, and English files without a Chinese character.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/foundation/ini.h"
#include "tests/core/foundation/temp_dir.h"

namespace {

namespace fs = std::filesystem;

fs::path langDir() {
    return fs::path(OSTREL_SOURCE_DIR) / "lang";
}

// Message numbers that the editor shows; the others may stay empty.
const int kUsedMessages[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                             18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 33, 36, 37};

// The HELP buttons of the five windows: section and page.
const std::pair<const char*, int> kHelpPages[] = {
    {"Form2_Help", 0},         {"Form1_Help", 0},         {"Form1_Help", 1},
    {"Form1_Help", 2},         {"Form1_Help", 3},         {"Form1_Help", 5},
    {"Form3_Help", 0},         {"Form3_Help", 1},         {"Form3_Help", 2},
    {"Form3_Help", 3},         {"Form3_Help", 4},         {"PTForm_Help", 0},
    {"PTForm_Help", 1},        {"ModTesterForm_help", 0}, {"ModTesterForm_help", 1},
    {"ModTesterForm_help", 2}, {"ModTesterForm_help", 3}, {"ModTesterForm_help", 4}};

const char* const kLanguages[] = {"lang_cns", "lang_eng", "lang_cnt"};

std::size_t codePoints(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// section -> key -> value, as written in the file (comments and blank lines skipped).
using Entries = std::map<std::string, std::map<std::string, std::string>>;

Entries entriesOf(const fs::path& file) {
    const std::string bytes = foundation_test::readBytes(file);
    Entries out;
    std::string section;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t j = bytes.find('\n', i);
        if (j == std::string::npos) j = bytes.size();
        std::string line = bytes.substr(i, j - i);
        i = j + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        out[section][line.substr(0, eq)] = line.substr(eq + 1);
    }
    return out;
}

class ShippedLanguageFile : public ::testing::TestWithParam<const char*> {
  protected:
    std::string file(const char* suffix = ".ini") const {
        return (langDir() / (std::string(GetParam()) + suffix)).string();
    }
    foundation::CollectingReporter reporter;
    foundation::IniLayer ini{reporter};
};

TEST_P(ShippedLanguageFile, HasATextForEveryMessageTheEditorShows) {
    EXPECT_EQ(ini.ReadInt(file(), "MsgConf", "count"), 37);
    for (int n : kUsedMessages)
        EXPECT_NE(ini.ReadString(file(), "MsgConf", std::to_string(n)), "") << n;
    // Messages 12 and 13 frame "[module.ini]": their outer blanks are kept by quotes.
    const std::string m12 = ini.ReadString(file(), "MsgConf", "12");
    const std::string m13 = ini.ReadString(file(), "MsgConf", "13");
    if (std::string(GetParam()) == "lang_eng") {
        EXPECT_EQ(m12.back(), ' ');
        EXPECT_EQ(m13.front(), ' ');
    }
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_P(ShippedLanguageFile, HasAHelpPageForEveryHelpButton) {
    const std::string help = file("_help.ini");
    for (const auto& [section, page] : kHelpPages) {
        SCOPED_TRACE(std::string(section) + " " + std::to_string(page));
        const std::string p = std::to_string(page);
        const int count = ini.ReadInt(help, section, p + "_count");
        ASSERT_GT(count, 0);
        for (int line = 0; line <= count; ++line)
            EXPECT_NE(ini.ReadString(help, section, p + "_" + std::to_string(line)), "") << line;
        // No line beyond the count that the page would silently leave out.
        EXPECT_EQ(ini.ReadString(help, section, p + "_" + std::to_string(count + 1)), "");
    }
}

TEST_P(ShippedLanguageFile, TextsFitTheBuffersTheyAreReadWith) {
    // Captions and tool tips are read with 127 characters (126 come back), messages and help
    // lines with 250.
    for (const char* suffix : {".ini", "_help.ini"})
        for (const auto& [section, keys] : entriesOf(file(suffix)))
            for (const auto& [key, value] : keys) {
                const bool long_ = section == "MsgConf" || std::string(suffix) == "_help.ini";
                EXPECT_LE(codePoints(value), long_ ? 249u : 126u) << suffix << " [" << section << "] " << key;
            }
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedLanguageFile, ::testing::ValuesIn(kLanguages));

TEST(ShippedLanguageFiles, EveryLanguageGivesTheSameKeys) {
    // A key that one language has and another lacks would keep the first language's text
    // after a switch to the second.
    for (const char* suffix : {".ini", "_help.ini"}) {
        std::map<std::string, Entries> files;
        std::set<std::pair<std::string, std::string>> all;
        for (const char* l : kLanguages) {
            files[l] = entriesOf(langDir() / (std::string(l) + suffix));
            for (const auto& [section, keys] : files[l])
                for (const auto& [key, value] : keys)
                    if (!value.empty()) all.emplace(section, key);
        }
        for (const char* l : kLanguages)
            for (const auto& [section, key] : all) {
                const auto s = files[l].find(section);
                const bool present =
                    s != files[l].end() && s->second.count(key) && !s->second.at(key).empty();
                EXPECT_TRUE(present) << l << suffix << " lacks [" << section << "] " << key;
            }
    }
}

TEST(ShippedLanguageFiles, TemplateBaseGivesEveryMessageAndToolTipKey) {
    // "lang_new.ini" starts with baseMsgConf.ini; the captions follow from the windows, the
    // messages and tool tips come only from here.
    const Entries base = entriesOf(langDir() / "baseMsgConf.ini");
    const Entries eng = entriesOf(langDir() / "lang_eng.ini");
    for (const auto& [section, keys] : eng) {
        if (section != "MsgConf" && section.find("_ToolTips") == std::string::npos &&
            section.find("_Messages") == std::string::npos)
            continue;
        for (const auto& [key, value] : keys) {
            const auto s = base.find(section);
            EXPECT_TRUE(s != base.end() && s->second.count(key)) << "[" << section << "] " << key;
        }
    }
}

// The keyed texts the program reads, found in its sources: calls that name the section and
// the key, and the short text("key", ...) helpers of the files that read one section.
std::set<std::pair<std::string, std::string>> keysReadBySources() {
    static const std::pair<const char*, const char*> kOneSectionFiles[] = {
        {"core/module/display_names.cpp", "DisplayNames_Messages"},
        {"windows/module_tester/mod_tester.cpp", "ModTesterForm_Messages"},
        {"windows/troops/troop_editor.cpp", "Form1_Messages"}};
    static const std::regex named(
        R"re((?:languageText|ReadLanguageText|\.text|LookupText\(\s*[\w.]+\s*,)\s*\(?\s*"(\w+)"\s*,\s*"(\w+)")re");
    static const std::regex shortForm(R"re((?:^|[^\w.>])text\(\s*"(\w+)"\s*,)re");
    std::set<std::pair<std::string, std::string>> out;
    const fs::path root(OSTREL_SOURCE_DIR);
    for (const char* folder : {"core", "windows", "apps"})
        for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
            if (e.path().extension() != ".cpp") continue;
            const std::string code = foundation_test::readBytes(e.path());
            for (std::sregex_iterator m(code.begin(), code.end(), named), end; m != end; ++m)
                out.emplace((*m)[1], (*m)[2]);
            const std::string relative = fs::relative(e.path(), root).generic_string();
            for (const auto& [file, section] : kOneSectionFiles)
                if (relative == file)
                    for (std::sregex_iterator m(code.begin(), code.end(), shortForm), end; m != end; ++m)
                        out.emplace(section, (*m)[1]);
        }
    return out;
}

TEST(ShippedLanguageFiles, EveryKeyTheProgramReadsHasATextInEveryLanguage) {
    const auto keys = keysReadBySources();
    // The scan itself works: texts of core, of a window and of the short helpers are found.
    for (const auto& known : {std::pair<std::string, std::string>{"Workspace_Messages", "csvMissing"},
                              {"Form1_Messages", "treeDone"},
                              {"Help_Messages", "undefined"},
                              {"PTForm_Messages", "nothingToRemove"},
                              {"DisplayNames_Messages", "tail"},
                              {"ModTesterForm_Messages", "saveNow"},
                              {"Form1_Messages", "about5"}})
        EXPECT_TRUE(keys.count(known)) << known.first << " " << known.second;
    for (const char* l : kLanguages) {
        const Entries entries = entriesOf(langDir() / (std::string(l) + ".ini"));
        for (const auto& [section, key] : keys) {
            const auto s = entries.find(section);
            const bool present = s != entries.end() && s->second.count(key) && !s->second.at(key).empty();
            EXPECT_TRUE(present) << l << ".ini lacks [" << section << "] " << key;
        }
    }
}

TEST(ShippedLanguageFiles, EnglishFilesHoldNoChineseText) {
    for (const char* name : {"lang_eng.ini", "lang_eng_help.ini", "baseMsgConf.ini"}) {
        const std::string bytes = foundation_test::readBytes(langDir() / name);
        std::size_t line = 1;
        for (unsigned char c : bytes) {
            if (c == '\n') ++line;
            ASSERT_LT(c, 0x80) << name << " line " << line;
        }
    }
}

} // namespace
