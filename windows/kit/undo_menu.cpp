#include "windows/kit/undo_menu.h"

#include <QAction>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QWidget>

namespace ostrel {

namespace {

QString fromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

bool isUndoOrRedoKey(const QKeyEvent& key) {
    const QKeyCombination k = key.keyCombination();
    const auto mods = k.keyboardModifiers() & ~Qt::KeypadModifier;
    return (k.key() == Qt::Key_Z && (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))) ||
           (k.key() == Qt::Key_Y && mods == Qt::ControlModifier);
}

} // namespace

UndoMenu::UndoMenu(QWidget& window, Label label) : QObject(&window), window_(window), label_(std::move(label)) {
    bar = new QMenuBar(&window);
    bar->setObjectName(QStringLiteral("undoMenuBar"));
    menu = bar->addMenu(fromUtf8(label_("editMenu", "Edit")));
    undoAction = menu->addAction(fromUtf8(label_("undo", "Undo")));
    redoAction = menu->addAction(fromUtf8(label_("redo", "Redo")));
    undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redoAction->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    for (QAction* a : {undoAction, redoAction}) {
        a->setShortcutContext(Qt::WindowShortcut);
        window.addAction(a);
    }
    connect(undoAction, &QAction::triggered, this, [this] { emit undoRequested(); });
    connect(redoAction, &QAction::triggered, this, [this] { emit redoRequested(); });
    // Above the window's own layout, so no control moves sideways.
    if (window.layout()) window.layout()->setMenuBar(bar);
    for (QLineEdit* box : window.findChildren<QLineEdit*>()) {
        box->installEventFilter(this);
        // A left box has stored its value (or shown the stored one again): its own typing
        // history ends there, so Ctrl+Z in it is the window's undo from now on.
        connect(box, &QLineEdit::editingFinished, this, [this, box] {
            if (box->isUndoAvailable() || box->isRedoAvailable()) {
                const QSignalBlocker quiet(box);
                const int cursor = box->cursorPosition();
                box->setText(box->text());
                box->setCursorPosition(cursor);
            }
            emit boxLeft();
        });
    }
    show({}, {});
}

void UndoMenu::show(const std::string& undoName, const std::string& redoName) {
    // The language may have changed since the last time.
    menu->setTitle(fromUtf8(label_("editMenu", "Edit")));
    const std::string undo = label_("undo", "Undo");
    const std::string redo = label_("redo", "Redo");
    undoAction->setText(fromUtf8(undoName.empty() ? undo : undo + ": " + undoName));
    redoAction->setText(fromUtf8(redoName.empty() ? redo : redo + ": " + redoName));
    undoAction->setEnabled(!undoName.empty());
    redoAction->setEnabled(!redoName.empty());
}

bool UndoMenu::eventFilter(QObject* watched, QEvent* event) {
    // While typed text is still in a box (not stored yet), Ctrl+Z and Ctrl+Y are the box's own;
    // otherwise the box's claim is refused and the window's undo or redo runs.
    if (event->type() == QEvent::ShortcutOverride && isUndoOrRedoKey(*static_cast<QKeyEvent*>(event))) {
        const auto* box = qobject_cast<QLineEdit*>(watched);
        const bool undoKey = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Z &&
                             !(static_cast<QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier);
        if (box && (undoKey ? box->isUndoAvailable() : box->isRedoAvailable())) return false;
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ostrel
