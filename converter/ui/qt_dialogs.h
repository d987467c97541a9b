#pragma once
// Qt's message boxes and file dialog behind the Dialogs seam.

#include <string>

#include "foundation/seams.h"

class QWidget;

namespace pyrnik {

class QtDialogs final : public foundation::Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void messageBox(const std::string& text, const std::string& title) override;
    bool askOkCancel(const std::string& text, const std::string& title) override;
    std::string openFile(const std::string& title, const std::string& startFolder,
                         const std::string& filter) override;
    // Leaves the event loop; before the loop runs, the caller checks endRequested().
    void endProgram() override;
    bool endRequested() const { return ended_; }

private:
    QWidget* parent_;
    bool ended_ = false;
};

}  // namespace pyrnik
