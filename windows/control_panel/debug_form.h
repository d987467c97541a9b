#pragma once
// DebugForm: one multi-line text box, Text1, filling the window. It collects error reports
// ("DEBUG MSG") and help pages ("HELP MSG") and is shown without taking the input away from
// the other windows.

#include <QPlainTextEdit>

#include <string>

#include "windows/kit/ostrel_window.h"

namespace ostrel {

class DebugForm final : public OstrelWindow {
    Q_OBJECT
public:
    explicit DebugForm(QWidget* parent = nullptr);

    QPlainTextEdit* Text1 = nullptr;

    std::string text() const;
    bool isEmpty() const;
    // Appends to the end of Text1 (no line break of its own).
    void append(const std::string& text);
    // Sets the caption and shows the window.
    void showWith(const std::string& caption);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace ostrel
