#pragma once
// Dialogs for benchmarks that must not stop or print: every notice is dropped, every question
// declined, no file chosen, and the program never ends.

#include <string>

#include "core/foundation/seams.h"

namespace ostrel_bench {

struct SilentDialogs final : foundation::Dialogs {
    void messageBox(const std::string&, const std::string&) override {}
    bool askOkCancel(const std::string&, const std::string&) override { return false; }
    std::string openFile(const std::string&, const std::string&, const std::string&) override { return {}; }
    void endProgram() override {}
};

} // namespace ostrel_bench
