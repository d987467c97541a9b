// The troop tree page in a real browser: pages written by ostrel-cli tree (the demo module and,
// when ../shared is there, the beggars module) and by the export itself (hostile names) are
// loaded from the file system in headless Chromium. No console message, one tree node per
// troop block, every label present as text, hostile names shown as text.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/cli/cli.h"
#include "tests/core/session/module_test_support.h"
#include "core/troops/troop_tree.h"

namespace {

using namespace ostrel;
using namespace ostrel_test;

const fs::path kSource = OSTREL_SOURCE_DIR;

// The Chromium program, or "" when it is not installed.
std::string chromium() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        for (const char* name : {"chromium", "chromium-browser"}) {
            const fs::path p = fs::path(dir.empty() ? "." : dir) / name;
            std::error_code ec;
            if (fs::is_regular_file(p, ec)) return p.string();
        }
    }
    return {};
}

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

struct BrowserRun {
    int status = -1;
    std::string dom;
    std::vector<std::string> console; // the page's console messages
    std::string log;
};

// Loads the page from the file system; --dump-dom gives the document after its scripts ran.
// With a screenshot path, a screenshot is taken instead of the dump.
BrowserRun runChromium(const fs::path& page, const fs::path& work, const std::string& screenshot = {}) {
    static int runs = 0;
    const fs::path profile = work / ("profile" + std::to_string(runs++));
    fs::create_directories(profile);
    const fs::path domFile = work / "dom.html";
    const fs::path logFile = work / "chromium.log";
    std::string cmd = "timeout 120 " + quoted(chromium()) +
                      " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
                      " --disable-background-networking --disable-component-update --disable-sync"
                      " --enable-logging=stderr --v=0 --window-size=1000,800 --user-data-dir=" +
                      quoted(profile.string());
    cmd += screenshot.empty() ? " --dump-dom" : " --screenshot=" + quoted(screenshot);
    cmd += " " + quoted("file://" + fs::absolute(page).string()) + " >" + quoted(domFile.string()) + " 2>" +
           quoted(logFile.string());
    BrowserRun r;
    r.status = std::system(cmd.c_str());
    r.dom = readBytes(domFile);
    r.log = readBytes(logFile);
    std::istringstream lines(r.log);
    for (std::string line; std::getline(lines, line);)
        if (line.find(":CONSOLE") != std::string::npos) r.console.push_back(line);
    return r;
}

// The text of a script string literal as the export writes it.
std::string unescapeLiteral(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        if (c == 'n') out += '\n';
        else if (c == 'r') out += '\r';
        else if (c == 't') out += '\t';
        else if (c == 'x' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (c == 'u' && i + 4 < s.size()) {
            out += s.substr(i + 1, 4) == "2028" ? "\xE2\x80\xA8" : "\xE2\x80\xA9";
            i += 4;
        } else out += c;
    }
    return out;
}

// Text as a DOM dump shows it between tags.
std::string domText(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') out += "&amp;";
        else if (s[i] == '<') out += "&lt;";
        else if (s[i] == '>') out += "&gt;";
        else if (s.compare(i, 2, "\xC2\xA0") == 0) {
            out += "&nbsp;";
            ++i;
        } else out += s[i];
    }
    return out;
}

// The labels of the troop blocks of a written page, in page order.
std::vector<std::string> blockLabels(const std::string& html) {
    std::vector<std::string> labels;
    std::istringstream lines(html);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("    var node", 0) != 0) continue;
        const std::size_t open = line.find("\", \"", line.find(".addNode(\""));
        if (open == std::string::npos) continue;
        std::size_t end = open + 4;
        while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
        labels.push_back(unescapeLiteral(line.substr(open + 4, end - open - 4)));
    }
    return labels;
}

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + part.size())) ++n;
    return n;
}

class TroopTreeBrowser : public ::testing::Test {
  protected:
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "the page is checked in headless Chromium on Linux; a Windows build has none to run";
#endif
        if (chromium().empty())
            FAIL() << "chromium is not installed: the browser test needs it (scripts/deps.sh installs it, "
                      "as root: apt-get install chromium)";
    }

    // Loads the page and checks what every page must show; returns the DOM.
    std::string checkPage(const fs::path& page) {
        const std::string html = readBytes(page);
        const std::vector<std::string> labels = blockLabels(html);
        EXPECT_EQ(labels.size(), countOf(html, "\r\nif (!node")) << "every block has its label";
        const BrowserRun r = runChromium(page, dir.path());
        EXPECT_EQ(r.status, 0) << r.log;
        EXPECT_EQ(r.console, std::vector<std::string>{}) << "console messages of " << page;
        EXPECT_EQ(countOf(r.dom, "<li class=\"tnode"), labels.size()) << r.dom.substr(0, 4000);
        for (const std::string& label : labels)
            EXPECT_NE(r.dom.find("<span class=\"tlabel\">" + domText(label) + "</span>"), std::string::npos)
                << "label not shown as text: " << label;
        return r.dom;
    }

    TempDir dir;
};

TEST_F(TroopTreeBrowser, DemoPageShowsEveryTroopOfItsTrees) {
    const fs::path page = dir / "out" / "troopsTree.html";
    std::ostringstream out, err;
    ASSERT_EQ(RunCli({"tree", PathToUtf8(kSource / "demo" / "Modules" / "Demo"), PathToUtf8(page)}, out, err,
                     PathToUtf8(kSource)),
              0)
        << err.str();
    const std::string dom = checkPage(page);
    EXPECT_NE(dom.find("<span class=\"tlabel\">4=瓦伦新兵(lv.4)</span>"), std::string::npos);
    EXPECT_EQ(countOf(dom, "<li class=\"tnode"), 25u);

    // A click on a tree's label folds it; "Collapse all" folds every tree.
    std::string html = readBytes(page);
    const std::string clicks =
        "<script>document.querySelector('li.branch > .tlabel').click();</script>\r\n</body>";
    writeBytes(dir / "out" / "clicked.html", html.substr(0, html.rfind("</body>")) + clicks);
    const BrowserRun clicked = runChromium(dir / "out" / "clicked.html", dir.path());
    EXPECT_EQ(clicked.console, std::vector<std::string>{});
    EXPECT_EQ(countOf(clicked.dom, " branch collapsed\" data-node=\"node4\">"), 1u);
    EXPECT_EQ(countOf(clicked.dom, " collapsed\""), 1u);
    writeBytes(dir / "out" / "folded.html", html.substr(0, html.rfind("</body>")) +
                                                "<script>document.getElementById('collapseAll').click();</script></body>");
    const BrowserRun folded = runChromium(dir / "out" / "folded.html", dir.path());
    EXPECT_EQ(countOf(folded.dom, " branch\""), 0u); // no branch left open
    EXPECT_GT(countOf(folded.dom, " branch collapsed\""), 5u);

    // A picture of the page to look at: troop_tree_demo.png in the test's build folder.
    const fs::path shot = fs::absolute("troop_tree_demo.png");
    fs::remove(shot);
    const BrowserRun r = runChromium(page, dir.path(), shot.string());
    EXPECT_EQ(r.status, 0) << r.log;
    EXPECT_GT(fs::exists(shot) ? fs::file_size(shot) : 0u, 1000u) << r.log;
}

TEST_F(TroopTreeBrowser, BeggarsPageShowsEveryTroopOfItsTrees) {
    const char* shared = std::getenv("OSTREL_SHARED_DIR");
    const fs::path module = (shared ? fs::path(shared) : kSource / ".." / "shared") / "data" / "modules" / "beggars";
    if (!fs::is_regular_file(module / "troops.txt"))
        GTEST_SKIP() << "no " << module.string() << " (the shared data beside the clone); beggars page not checked";
    const fs::path page = dir / "out" / "troopsTree.html";
    std::ostringstream out, err;
    // The module carries no display-name files: 3 says so, the page is written all the same.
    const int status = RunCli({"tree", PathToUtf8(module), PathToUtf8(page)}, out, err, PathToUtf8(kSource));
    ASSERT_TRUE(status == 0 || status == 3) << err.str();
    ASSERT_TRUE(fs::exists(page)) << err.str();
    const std::string dom = checkPage(page);
    EXPECT_GT(countOf(dom, "<li class=\"tnode"), 50u);
}

TEST_F(TroopTreeBrowser, HostileNamesAreShownAsText) {
    const fs::path folder = dir / "hostile";
    fs::create_directories(folder);
    for (const char* f : {"template.htm", "open.gif", "close.gif", "dian.gif"})
        fs::copy_file(kSource / "troopsTree" / f, folder / f);
    TroopTable table;
    table.gTroopCount = 4;
    table.gTroops.resize(5);
    const char* names[] = {
        "</script><script>document.title='pwned'</script><b id=\"injected\">bold</b>",
        "x\");document.title='pwned2';(\"",
        "back\\slash & <!-- \"quoted\"\r\nnext line",
        "瓦伦 <img src=x onerror=\"document.title='pwned3'\">",
    };
    for (int i = 0; i < 4; ++i) {
        TroopRecord& r = table.gTroops[static_cast<std::size_t>(i)];
        r.dispName = names[i];
        r.level = static_cast<std::int16_t>(i);
        r.upgrade1 = i < 3 ? std::to_string(i + 1) : "0";
        r.upgrade2 = "0";
    }
    table.gTroops[4].upgrade1 = table.gTroops[4].upgrade2 = "0";
    foundation::CollectingReporter reporter;
    RecordingDialogs dialogs;
    foundation::NullProgress progress;
    const TroopTreeResult written =
        buildTroopTreeFile(table, PathToUtf8(folder / "template.htm"), PathToUtf8(folder / "troopsTree.html"),
                           reporter, dialogs, progress);
    ASSERT_TRUE(written.written) << ::testing::PrintToString(reporter.texts());
    ASSERT_EQ(written.troops.size(), 4u);

    const std::string dom = checkPage(folder / "troopsTree.html");
    // The markup in the names made no elements (quotes stay as they are in text).
    EXPECT_EQ(dom.find("<b id=\"injected\""), std::string::npos);
    EXPECT_EQ(dom.find("<img src=\"x\""), std::string::npos);
    EXPECT_EQ(countOf(dom, "<script>"), countOf(readBytes(folder / "template.htm"), "<script>"));
    EXPECT_NE(dom.find("<title>兵种树 · Troop trees</title>"), std::string::npos);
}

} // namespace
