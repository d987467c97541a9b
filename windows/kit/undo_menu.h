#pragma once
// An editing window's Edit menu: Undo and Redo over the session's edit log, named after the
// step they take back or do again ("Undo: strength of trp_x"), with Ctrl+Z, Ctrl+Y and
// Ctrl+Shift+Z on the whole window. A box keeps these keys for its own text only while it
// holds typed text not stored yet (a box stores its value when it is left).

#include <QObject>

#include <functional>
#include <string>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace ostrel {

class UndoMenu final : public QObject {
    Q_OBJECT
  public:
    // label(key, default): a text of the chosen language ("undo", "redo", "editMenu").
    using Label = std::function<std::string(const char* key, const char* dflt)>;
    UndoMenu(QWidget& window, Label label);

    // The actions' texts and states: the next step's names, "" when there is none.
    void show(const std::string& undoName, const std::string& redoName);

    QMenuBar* bar = nullptr;
    QMenu* menu = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;

  signals:
    void undoRequested();
    void redoRequested();
    // A box of the window was left (its value stored or refused): the next change is a new step.
    void boxLeft();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& window_;
    Label label_;
};

} // namespace ostrel
