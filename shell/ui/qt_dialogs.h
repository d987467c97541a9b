#pragma once
// The Dialogs seam answered by Qt's message boxes and file dialog. Texts are shown as plain
// text; the program ends at once on endProgram.

#include <QPointer>
#include <QWidget>

#include "foundation/seams.h"

namespace ostrel {

class QtDialogs final : public foundation::Dialogs {
public:
    // owner: the window the open-file dialog belongs to (the troop editor); may change later.
    void setOwner(QWidget* owner) { owner_ = owner; }
    void messageBox(const std::string& text, const std::string& title) override;
    bool askOkCancel(const std::string& text, const std::string& title) override;
    std::string openFile(const std::string& title, const std::string& startFolder,
                         const std::string& filter) override;
    [[noreturn]] void endProgram() override;

private:
    QPointer<QWidget> owner_;
};

}  // namespace ostrel
