#pragma once
// Dialogs for core tests: records what would have been asked and answers OK/Cancel from a
// script.

#include <string>
#include <vector>

#include "core/foundation/seams.h"

namespace foundation_test {

class RecordingDialogs final : public foundation::Dialogs {
public:
    void messageBox(const std::string& text, const std::string&) override { messages.push_back(text); }
    bool askOkCancel(const std::string& text, const std::string&) override {
        questions.push_back(text);
        return answerOk;
    }
    Answer askThreeWay(const std::string& text, const std::string&, const std::string&,
                       const std::string&) override {
        questions.push_back(text);
        return threeWayAnswer;
    }
    std::string openFile(const std::string&, const std::string&, const std::string&) override { return {}; }
    void endProgram() override { ++endCalls; }

    std::vector<std::string> messages;
    // askOkCancel and askThreeWay share this list, so its order is the order the questions were
    // asked.
    std::vector<std::string> questions;
    // False by default, so an unscripted OK/Cancel question answers Cancel.
    bool answerOk = false;
    Answer threeWayAnswer = Answer::Cancel;
    // Counted rather than acted on, so the test keeps running after the code asks to end.
    int endCalls = 0;
};

}  // namespace foundation_test
