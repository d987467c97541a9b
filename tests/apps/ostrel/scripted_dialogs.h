#pragma once
// Dialogs answered from a script: every question, notice and file dialog is recorded, OK/Cancel
// questions take the next scripted answer (OK when the script is used up) and the file dialog
// the next scripted path ("" = cancelled). Plain C++, so core and window tests share it.

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "core/foundation/seams.h"

namespace ostrel_test {

class ScriptedDialogs final : public foundation::Dialogs {
public:
    struct Asked {
        std::string kind;  // "message", "question", "threeWay", "openFile", "endProgram"
        std::string text;  // message/question text; for openFile the start folder
        std::string title; // title; for openFile the filter
    };

    void messageBox(const std::string& text, const std::string& title) override {
        asked.push_back({"message", text, title});
    }
    bool askOkCancel(const std::string& text, const std::string& title) override {
        asked.push_back({"question", text, title});
        if (answers.empty()) return true;
        const bool ok = answers.front();
        answers.pop_front();
        return ok;
    }
    // Three-way questions take the next scripted answer; Cancel when the script is used up,
    // so a test that did not expect the question loses nothing.
    Answer askThreeWay(const std::string& text, const std::string& title, const std::string& first,
                       const std::string& second) override {
        asked.push_back({"threeWay", text, title});
        threeWayButtons.push_back({first, second});
        if (threeWayAnswers.empty()) return Answer::Cancel;
        const Answer a = threeWayAnswers.front();
        threeWayAnswers.pop_front();
        return a;
    }
    std::string openFile(const std::string& title, const std::string& startFolder,
                         const std::string& filter) override {
        asked.push_back({"openFile", startFolder, filter});
        openFileTitles.push_back(title);
        if (files.empty()) return "";
        std::string f = files.front();
        files.pop_front();
        return f;
    }
    // Colour dialogs take the next scripted colour; cancelled when the script is used up.
    std::optional<std::uint32_t> pickColour(std::uint32_t current, const std::string& title) override {
        asked.push_back({"colour", std::to_string(current), title});
        if (colours.empty()) return std::nullopt;
        const std::uint32_t c = colours.front();
        colours.pop_front();
        return c;
    }
    void endProgram() override {
        asked.push_back({"endProgram", "", ""});
        ++endProgramCalls;
    }

    std::vector<std::string> texts(const std::string& kind) const {
        std::vector<std::string> out;
        for (const auto& a : asked)
            if (a.kind == kind) out.push_back(a.text);
        return out;
    }
    std::vector<std::string> messages() const { return texts("message"); }
    std::vector<std::string> questions() const { return texts("question"); }
    std::vector<std::string> threeWayQuestions() const { return texts("threeWay"); }

    std::deque<bool> answers;        // answers of askOkCancel, in order
    std::deque<std::string> files;   // answers of openFile, in order
    std::deque<Answer> threeWayAnswers; // answers of askThreeWay, in order
    std::deque<std::uint32_t> colours;  // answers of pickColour, in order
    std::vector<std::pair<std::string, std::string>> threeWayButtons;
    std::vector<Asked> asked;
    std::vector<std::string> openFileTitles;
    int endProgramCalls = 0;
};

}  // namespace ostrel_test
