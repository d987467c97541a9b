#pragma once
// The Dialogs seam answered by Qt's message boxes and file dialog, for both programs. Texts
// are shown as plain text (CR LF as line breaks); a box is answered with the normal arrow even
// while a long command shows the hourglass.

#include <QPointer>
#include <QWidget>

#include <string>

#include "core/foundation/seams.h"

namespace ui_common {

class QtDialogs final : public foundation::Dialogs {
  public:
    // How endProgram ends the program: at once (the editor: nothing is asked and no window is
    // asked to close), or by leaving the event loop (the converter, whose window holds nothing
    // to lose; before the loop runs, the caller checks endRequested()).
    enum class End { AtOnce, LeaveEventLoop };
    explicit QtDialogs(End end = End::AtOnce) : end_(end) {}

    // owner: the window the open-file dialog belongs to; may change later. Message boxes
    // belong to the active window.
    void setOwner(QWidget* owner) { owner_ = owner; }

    void messageBox(const std::string& text, const std::string& title) override;
    bool askOkCancel(const std::string& text, const std::string& title) override;
    Answer askThreeWay(const std::string& text, const std::string& title, const std::string& first,
                       const std::string& second) override;
    std::string openFile(const std::string& title, const std::string& startFolder,
                         const std::string& filter) override;
    std::optional<std::uint32_t> pickColour(std::uint32_t current, const std::string& title) override;
    void endProgram() override;
    bool endRequested() const { return ended_; }

  private:
    End end_;
    QPointer<QWidget> owner_;
    bool ended_ = false;
};

} // namespace ui_common
