#pragma once
// Shared by the module data tests: temporary folders, the fixture modules, recording seams and
// a ModuleEnv over them.

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/foundation/files.h"
#include "core/foundation/ini.h"
#include "core/foundation/report.h"
#include "core/foundation/seams.h"
#include "core/foundation/token_stream.h"
#include "core/module/messages.h"
#include "core/module/workspace.h"
#include "tests/core/foundation/recording_dialogs.h"
#include "tests/core/foundation/temp_dir.h"

namespace ostrel_test {

namespace fs = std::filesystem;

class TempDir : public foundation_test::TempDir {
  public:
    TempDir() : foundation_test::TempDir("ostrel_module_") {}
    // The folder as the workspace holds it: UTF-8 text with a final separator.
    std::string dirText() const { return ostrel::PathToUtf8(path()) + ostrel::kPathSeparator; }
};

inline void writeBytes(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

using foundation_test::namesIn;
using foundation_test::readBytes;

// The fixture game folder: Modules/classic and Modules/newer, language.txt ("en") and
// languages/en with the three CSV files.
inline fs::path fixtureGame() {
    return fs::path(OSTREL_FIXTURES_DIR) / "modules" / "game";
}
inline fs::path fixtureModule(const std::string& edition) {
    return fixtureGame() / "Modules" / edition;
}

// A writable copy of the fixture game folder.
inline fs::path copyFixtureGame(const TempDir& dir) {
    const fs::path to = dir / "game";
    fs::copy(fixtureGame(), to, fs::copy_options::recursive);
    return to;
}

inline bool containsText(const std::vector<std::string>& texts, const std::string& part) {
    for (const auto& t : texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}

using foundation_test::RecordingDialogs;

class RecordingProgress final : public foundation::Progress {
  public:
    void setMaximum(int max) override { maximum = max; }
    void setValue(int value) override { values.push_back(value); }
    void setInformText(const std::string& text) override { informs.push_back(text); }
    void pumpEvents() override { ++pumps; }
    int maximum = -99;
    std::vector<int> values;
    std::vector<std::string> informs;
    int pumps = 0;
};

// 2024-01-31 13:05:09 local time.
inline std::chrono::system_clock::time_point fixedTime() {
    return foundation_test::localTime(2024, 1, 31, 13, 5, 9);
}

inline void fillTestMessages(ostrel::MessageCatalogue& m) {
    m.gMessages.assign(40, std::string());
    m.gMessages[4] = "MSG4 names missing";
    m.gMessages[8] = "MSG8 file missing";
    m.gMessages[37] = "MSG37 past end";
}

// The seams an EditorSession is made with, each recording what the session reports, shows
// and asks. A fixture derives from it, so they exist before its session.
struct SessionSeams {
    foundation::CollectingReporter reporter;
    RecordingProgress progress;
    foundation::FixedClock clock{fixedTime()};
    RecordingDialogs dialogs;
    ostrel::RecordingPanelLabels labels;
};

// The pieces a reader or writer needs, with the module folder set to modPath.
struct TestEnv {
    explicit TestEnv(const std::string& modPath = {}) {
        settings.ModPath = modPath;
        fillTestMessages(messages);
    }
    ostrel::WorkspaceSettings settings;
    bool csvMissing = false;
    foundation::CollectingReporter reporter;
    foundation::IniLayer ini{reporter};
    foundation::TokenStream tokens{reporter, "MSG37 past end"};
    RecordingProgress progress;
    foundation::FixedClock clock{fixedTime()};
    RecordingDialogs dialogs;
    ostrel::RecordingPanelLabels labels;
    ostrel::MessageCatalogue messages;
    ostrel::ModuleEnv env{settings, csvMissing, ini,    tokens,   reporter, progress,
                          clock,    dialogs,    labels, messages, {},       {}};

    std::vector<std::string> reports() const { return reporter.texts(); }
};

} // namespace ostrel_test
