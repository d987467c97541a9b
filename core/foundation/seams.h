#pragma once
// Seams between core and the windows: progress, clock, random source and dialogs. Core never
// includes Qt; the control panel wires progress to its progress bar, label and event loop, and
// the programs answer the dialogs with Qt's.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace foundation {

class Progress {
public:
    virtual ~Progress() = default;
    virtual void setMaximum(int max) = 0;
    virtual void setValue(int value) = 0;
    virtual void setInformText(const std::string& text) = 0;
    // Lets pending window events run, so labels repaint during a long loop.
    virtual void pumpEvents() = 0;
};

class NullProgress final : public Progress {
public:
    void setMaximum(int) override {}
    void setValue(int) override {}
    void setInformText(const std::string&) override {}
    void pumpEvents() override {}
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
};

class SystemClock final : public Clock {
public:
    std::chrono::system_clock::time_point now() const override { return std::chrono::system_clock::now(); }
};

class FixedClock final : public Clock {
public:
    explicit FixedClock(std::chrono::system_clock::time_point t) : t_(t) {}
    std::chrono::system_clock::time_point now() const override { return t_; }
    void set(std::chrono::system_clock::time_point t) { t_ = t; }

private:
    std::chrono::system_clock::time_point t_;
};

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // A single-precision number from 0 (inclusive) to 1 (exclusive).
    virtual float next() = 0;
};

// Seeded from the system clock on construction.
class SystemRandom final : public RandomSource {
public:
    SystemRandom();
    float next() override;

private:
    unsigned long long state_;
};

// Questions and notices to the user, the open-file dialog and the end of the program. The
// editor answers with Qt's dialogs; tests answer from a script and record what was asked.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void messageBox(const std::string& text, const std::string& title) = 0;
    // true only when the user answers OK.
    virtual bool askOkCancel(const std::string& text, const std::string& title) = 0;
    // A question with two actions and Cancel: Save / Discard / Cancel before unsaved changes
    // would be lost, Accept / Drop / Cancel for a new record still pending. first and second
    // are the two buttons' texts. Closing the box is Cancel; an implementation that cannot ask
    // answers Cancel, so nothing is lost.
    enum class Answer { First, Second, Cancel };
    virtual Answer askThreeWay(const std::string& text, const std::string& title, const std::string& first,
                               const std::string& second) {
        (void)text, (void)title, (void)first, (void)second;
        return Answer::Cancel;
    }
    // A colour picked starting from current (0xRRGGBB), or nullopt when cancelled; an
    // implementation that cannot ask answers nullopt, so nothing changes.
    virtual std::optional<std::uint32_t> pickColour(std::uint32_t current, const std::string& title) {
        (void)current, (void)title;
        return std::nullopt;
    }
    // Absolute path chosen, or "" when cancelled. filter is e.g. "module.ini (module.ini)".
    virtual std::string openFile(const std::string& title, const std::string& startFolder,
                                 const std::string& filter) = 0;
    // Ends the program at once. A test implementation records the call and returns; callers
    // stop their remaining steps after calling it.
    virtual void endProgram() = 0;
};

}  // namespace foundation
