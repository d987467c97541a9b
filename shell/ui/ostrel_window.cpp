/*
 * Provides a base window that creates its controls and registers each one under a name and an
 * optional array index. Free helpers fill lists and read or set captions according to control
 * type. WidgetCaptionWindow exposes a window's registered controls by position, so a caption pass
 * can walk them in creation order and relabel each one.
 */
#include "shell/ui/ostrel_window.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QSignalBlocker>

namespace ostrel {

namespace {
// The key joins name and index with '#', so "cmd#0" and "cmd#1" differ. A negative index stays in
// the key as it is, for example "cmd#-1".
QString keyOf(const QString& name, int index) {
    return name + QLatin1Char('#') + QString::number(index);
}
constexpr const char* kPictureProperty = "ostrelPicture";
} // namespace

OstrelWindow::OstrelWindow(const QString& formName, QWidget* parent) : QWidget(parent), formName_(formName) {
    setObjectName(formName);
}

void OstrelWindow::registerControl(QWidget* w, const QString& name, int index) {
    w->setObjectName(name);
    // Only an index of 0 or more is stored as a property, so controlArrayIndex reports -1 for
    // every other control.
    if (index >= 0) w->setProperty("index", index);
    controls_.push_back(w);
    // A second control with the same name and index replaces the first in byName_, while both stay
    // in controls_.
    byName_.insert(keyOf(name, index), w);
}

QWidget* OstrelWindow::control(const QString& name, int index) const {
    return byName_.value(keyOf(name, index), nullptr);
}

QPushButton* OstrelWindow::button(const QString& name, const QString& caption, int index) {
    auto* b = new QPushButton(caption, this);
    b->setAutoDefault(false);
    return add(b, name, index);
}

QLabel* OstrelWindow::label(const QString& name, const QString& caption, int index) {
    auto* l = new QLabel(caption, this);
    // Captions and names come from files: never let them be read as rich text.
    l->setTextFormat(Qt::PlainText);
    return add(l, name, index);
}

QLabel* OstrelWindow::picture(const QString& name) {
    auto* l = new QLabel(this);
    // The property marks the label as a picture, so KindOf counts it as Other rather than Label.
    l->setProperty(kPictureProperty, true);
    return add(l, name);
}

QCheckBox* OstrelWindow::check(const QString& name, const QString& caption, int index) {
    return add(new QCheckBox(caption, this), name, index);
}

QRadioButton* OstrelWindow::option(const QString& name, const QString& caption, int index) {
    auto* r = new QRadioButton(caption, this);
    r->setAutoExclusive(true);
    return add(r, name, index);
}

QGroupBox* OstrelWindow::frame(const QString& name, const QString& caption, int index) {
    return add(new QGroupBox(caption, this), name, index);
}

QLineEdit* OstrelWindow::text(const QString& name, const QString& t, int maxLength, int index) {
    auto* e = new QLineEdit(t, this);
    // A maxLength of 0 or below leaves the line edit's own limit in place.
    if (maxLength > 0) e->setMaxLength(maxLength);
    return add(e, name, index);
}

QListWidget* OstrelWindow::list(const QString& name, int index) {
    auto* l = new QListWidget(this);
    l->setUniformItemSizes(true); // long lists lay out in constant time per line
    return add(l, name, index);
}

QSlider* OstrelWindow::slider(const QString& name, int minimum, int maximum, int index) {
    auto* s = new QSlider(Qt::Horizontal, this);
    s->setRange(minimum, maximum);
    return add(s, name, index);
}

QTabBar* OstrelWindow::tabStrip(const QString& name, const QStringList& tabs) {
    auto* t = new QTabBar(this);
    t->setExpanding(false);
    for (const auto& tab : tabs)
        t->addTab(tab);
    return add(t, name);
}

QComboBox* OstrelWindow::combo(const QString& name, const QString& t) {
    auto* c = new QComboBox(this);
    c->setEditable(true);
    c->setEditText(t);
    return add(c, name);
}

void OstrelWindow::makeToolWindow() {
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void OstrelWindow::fixSize() {
    // Activating the layout first makes sizeHint reflect the current controls before the size is
    // fixed.
    if (layout()) layout()->activate();
    setFixedSize(sizeHint());
}

void FillList(QListWidget* list, const QStringList& lines) {
    if (!list) return;
    // Signals stay blocked until the function returns, so clear and addItems trigger no selection
    // or row handlers. Painting is paused while the items are replaced. A null list is ignored.
    list->setUpdatesEnabled(false);
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(lines);
    list->setUpdatesEnabled(true);
}

ControlKind KindOf(const QWidget* w) {
    if (qobject_cast<const QPushButton*>(w)) return ControlKind::CommandButton;
    if (qobject_cast<const QRadioButton*>(w)) return ControlKind::OptionButton;
    if (qobject_cast<const QCheckBox*>(w)) return ControlKind::CheckBox;
    if (qobject_cast<const QGroupBox*>(w)) return ControlKind::Frame;
    if (qobject_cast<const QLabel*>(w) && !w->property(kPictureProperty).toBool()) return ControlKind::Label;
    return ControlKind::Other;
}

QString CaptionOf(const QWidget* w) {
    // QAbstractButton covers push, radio and check buttons alike. Any other widget has an empty
    // caption here, and SetCaptionOf leaves it unchanged.
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    return {};
}

void SetCaptionOf(QWidget* w, const QString& text) {
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
}

std::string WidgetCaptionWindow::windowName() const {
    return Ss(window_.formName());
}
std::string WidgetCaptionWindow::caption() const {
    return Ss(window_.windowTitle());
}
void WidgetCaptionWindow::setCaption(const std::string& text) {
    window_.setWindowTitle(Qs(text));
}
int WidgetCaptionWindow::controlCount() const {
    return static_cast<int>(window_.controls().size());
}
// p must be a position from 0 to controlCount() - 1 in creation order.
std::string WidgetCaptionWindow::controlName(int p) const {
    return Ss(window_.controls()[p]->objectName());
}
int WidgetCaptionWindow::controlArrayIndex(int p) const {
    const QVariant v = window_.controls()[p]->property("index");
    return v.isValid() ? v.toInt() : -1;
}
ControlKind WidgetCaptionWindow::controlKind(int p) const {
    return KindOf(window_.controls()[p]);
}
std::string WidgetCaptionWindow::controlCaption(int p) const {
    return Ss(CaptionOf(window_.controls()[p]));
}
void WidgetCaptionWindow::setControlCaption(int p, const std::string& text) {
    SetCaptionOf(window_.controls()[p], Qs(text));
}

QHBoxLayout* LabelledRow(QWidget* label, QWidget* control) {
    auto* h = new QHBoxLayout;
    h->addWidget(label);
    // The control gets stretch 1 and the label none, so any extra width goes to the control.
    h->addWidget(control, 1);
    return h;
}

} // namespace ostrel
