/*
 * A tool window holding one read-only text box over its whole area. Text is appended at the end
 * and the view follows it, and the layout recorded at construction is scaled on every resize.
 */
#include "windows/control_panel/debug_form.h"

#include <QScrollBar>
#include <QTextCursor>

#include "windows/kit/layout_scale.h"

namespace ostrel {

DebugForm::DebugForm(QWidget* parent) : OstrelWindow(QStringLiteral("DebugForm"), parent) {
    setWindowFlags(Qt::Tool);
    // The window shows without being activated, so the window in use keeps the focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("DEBUG MSG"));
    resize(560, 360);
    Text1 = add(new QPlainTextEdit(this), QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setGeometry(0, 0, width(), height());
    // The load records the layout; every resize scales it.
    RememberLayout(*this);
}

std::string DebugForm::text() const { return Ss(Text1->toPlainText()); }

bool DebugForm::isEmpty() const { return Text1->document()->isEmpty(); }

void DebugForm::append(const std::string& t) {
    // Empty text is ignored, so the view does not jump.
    if (t.empty()) return;
    QTextCursor c(Text1->document());
    c.movePosition(QTextCursor::End);
    c.insertText(Qs(t));
    // The scroll bar goes to its maximum after each insert, so the newest text stays in view.
    Text1->verticalScrollBar()->setValue(Text1->verticalScrollBar()->maximum());
}

void DebugForm::showWith(const std::string& caption) {
    setWindowTitle(Qs(caption));
    show();
}

void DebugForm::resizeEvent(QResizeEvent* event) {
    OstrelWindow::resizeEvent(event);
    ScaleLayout(*this);
}

}  // namespace ostrel
