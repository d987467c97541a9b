/*
 * Every control is built through OstrelWindow's factory methods, which record it in creation order
 * and in a name#index hash. This file also supplies the pieces the windows share: the list row
 * delegate, the wrapping message label, the marking of refused boxes, and the caption access that
 * WidgetCaptionWindow gives the language layer by position in the control list. Dynamic properties
 * on the widgets carry flags from the factory and helpers to later calls (picture, fit width,
 * ignore title, refused). Caption changes go through refitLater, which gathers them into one refit
 * after the current event.
 */
#include "windows/kit/ostrel_window.h"

#include <QAbstractItemView>
#include <QGlyphRun>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLayout>
#include <QPainter>
#include <QRawFont>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace ostrel {

namespace {
// Outside an array the key is "Name#-1" and element 2 of an array is "Name#2". A second control
// registered under the same key replaces the first in the hash but stays in the control list.
QString keyOf(const QString& name, int index) {
    return name + QLatin1Char('#') + QString::number(index);
}
// These property names link the factory and the helpers below to later calls on the same widgets.
constexpr const char* kPictureProperty = "ostrelPicture";
constexpr const char* kIgnoreTitleProperty = "ostrelIgnoreTitleWidth";
constexpr const char* kFitWidthProperty = "ostrelFitWidthToLines";

// The width is the widest line in the list's font plus the focus margin on both sides, the frame,
// a vertical scroll bar whether or not one shows, and two pixels. For an empty list the width is
// these margins alone.
void fitWidthToLines(QListWidget* list) {
    int widest = 0;
    for (int i = 0; i < list->count(); ++i)
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->item(i)->text()));
    const QStyle* style = list->style();
    const int margins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) +
                        2 * list->frameWidth() + style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) + 2;
    list->setFixedWidth(widest + margins);
}

// A frame whose title may be left out of its width (IgnoreTextWidth).
class Frame final : public QGroupBox {
  public:
    using QGroupBox::QGroupBox;
    // With the flag set, the plain widget hint is taken, which comes from the layout and leaves
    // the title out.
    QSize minimumSizeHint() const override {
        return property(kIgnoreTitleProperty).toBool() ? QWidget::minimumSizeHint() : QGroupBox::minimumSizeHint();
    }
};

// Rows of the editor's lists: as high as Latin and Chinese text together need (the fallback
// font of Chinese is taller than the Latin one, and a row as high as the first font cuts the
// underscores of a mixed line), and a line cut at the right edge shows its full text as tool
// tip. Every row of a list has the same height, so long lists still lay out in constant time.
class ListRowDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The mixed height is measured once per font and kept in mutable members, because sizeHint
        // is const; the 1 adds a pixel beyond the fonts' ascent plus descent.
        if (option.font != font_ || height_ == 0) {
            font_ = option.font;
            height_ = MixedTextHeight(option.font) + 1;
        }
        // The larger of the style's height and the mixed height wins, so a style that asks for
        // more keeps it.
        size.setHeight(std::max(size.height(), height_));
        return size;
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        // Other help events, invalid indexes and items with a tool tip of their own keep the
        // default handling.
        if (event->type() != QEvent::ToolTip || !index.isValid() || index.data(Qt::ToolTipRole).isValid())
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QStyle* style = view->style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
        // The visible width ends at the viewport's right edge as well as at the text rectangle, so
        // a row scrolled partly out of view counts as cut.
        const int visible = std::min(textRect.right(), view->viewport()->width() - 1) - textRect.left() + 1;
        // Text that fits within the visible width, less the focus margin on both sides, needs no
        // tip: any tip already shown is hidden and the event is reported as handled.
        if (opt.fontMetrics.horizontalAdvance(opt.text) <= visible - 2 * margin) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // Names come from the module's files: shown as they are, never read as markup.
        QToolTip::showText(event->globalPos(),
                           QStringLiteral("<p style='white-space:pre'>%1</p>").arg(opt.text.toHtmlEscaped()), view,
                           option.rect);
        return true;
    }

  private:
    mutable QFont font_;
    mutable int height_ = 0;
};

// Lays the text out in paragraphs (at its line breaks; a CR before one is no character),
// each wrapped to width at word boundaries or, for a longer word, anywhere. Draws it at
// origin when painter is given; returns its height.
int layOutMessage(const QString& text, const QFont& font, int width, QPainter* painter, QPointF origin) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qreal y = 0;
    // Splitting on LF and then dropping a trailing CR handles LF and CRLF text alike.
    for (QString paragraph : text.split(QLatin1Char('\n'))) {
        if (paragraph.endsWith(QLatin1Char('\r'))) paragraph.chop(1);
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // A width below 1 is raised to 1, so a label that is not yet sized still gets its
            // lines laid out.
            line.setLineWidth(std::max(width, 1));
            // One running y stacks the lines of all paragraphs. draw adds origin, so each
            // paragraph is drawn below the one before.
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        if (painter) layout.draw(painter, origin);
    }
    // Rounded up, so the fraction of the last line's height is never cut.
    return static_cast<int>(std::ceil(y));
}
} // namespace

int MixedTextHeight(const QFont& font) {
    // The sample mixes Latin letters with a descender, an underscore and Chinese characters, so
    // each font the layout picks gives its own glyph run.
    QTextLayout layout(QStringLiteral("Ag_汉字"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qreal ascent = 0;
    qreal descent = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        ascent = std::max(ascent, raw.ascent());
        descent = std::max(descent, raw.descent());
    }
    // Ascent and descent are rounded up separately: 11.2 and 3.4 give 12 + 4 = 16, one more than
    // rounding up their sum of 14.6.
    return static_cast<int>(std::ceil(ascent) + std::ceil(descent));
}

MessageLabel::MessageLabel(int minLines, QWidget* parent) : QLabel(parent), minLines_(minLines) {
    setTextFormat(Qt::PlainText);
    // Ignored horizontally, so the label takes the width its row gives and a long message never
    // widens the window. Fixed vertically with height-for-width, so the layout asks heightForWidth
    // at the width it grants.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int MessageLabel::heightForWidth(int width) const {
    // With minLines 2, a line spacing of 16 and a text that wraps to 3 lines, the result is 48
    // plus the margins and the frame on both sides.
    const int inner = width - 2 * margin() - frameWidth() * 2;
    const int lines = fontMetrics().lineSpacing() * minLines_;
    return std::max(lines, layOutMessage(text(), font(), inner, nullptr, {})) + 2 * margin() + frameWidth() * 2;
}

QSize MessageLabel::sizeHint() const {
    // A label without a positive width is measured at 400 pixels. The hint's width of 0 never
    // widens the row.
    return {0, heightForWidth(width() > 0 ? width() : 400)};
}

QSize MessageLabel::minimumSizeHint() const {
    // The minimum equals the hint, so a layout never squeezes the label below the height its text
    // needs.
    return sizeHint();
}

// Painting uses the same layOutMessage as the measuring, so the drawn lines match the measured
// height.
void MessageLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // The pen comes from the palette group that matches the enabled state, so a disabled label is
    // drawn greyed.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    painter.setClipRect(r);
    layOutMessage(text(), font(), r.width(), &painter, r.topLeft());
}

OstrelWindow::OstrelWindow(const QString& formName, QWidget* parent) : QWidget(parent), formName_(formName) {
    setObjectName(formName);
}

void OstrelWindow::registerControl(QWidget* w, const QString& name, int index) {
    w->setObjectName(name);
    // Outside arrays the "index" property stays unset, which controlArrayIndex reads as -1.
    if (index >= 0) w->setProperty("index", index);
    controls_.push_back(w);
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
    // The picture flag makes KindOf answer Other, so the language layer never gives this label a
    // caption.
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
    // Frame is the subclass that honours IgnoreTextWidth. The cast picks add's QGroupBox form, so
    // the return type matches.
    return add(static_cast<QGroupBox*>(new Frame(caption, this)), name, index);
}

QLineEdit* OstrelWindow::text(const QString& name, const QString& t, int maxLength, int index) {
    auto* e = new QLineEdit(t, this);
    // A maxLength of 0 or below keeps QLineEdit's own limit.
    if (maxLength > 0) e->setMaxLength(maxLength);
    return add(e, name, index);
}

QListWidget* OstrelWindow::list(const QString& name, int index) {
    auto* l = new QListWidget(this);
    l->setUniformItemSizes(true); // long lists lay out in constant time per line
    // The delegate is parented to the list and is deleted with it.
    l->setItemDelegate(new ListRowDelegate(l));
    return add(l, name, index);
}

QLabel* OstrelWindow::messageLabel(const QString& name, const QString& caption, int minLines) {
    auto* l = new MessageLabel(minLines, this);
    l->setText(caption);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return add(l, name);
}

QSlider* OstrelWindow::slider(const QString& name, int minimum, int maximum, int index) {
    auto* s = new QSlider(Qt::Horizontal, this);
    s->setRange(minimum, maximum);
    return add(s, name, index);
}

QTabBar* OstrelWindow::tabStrip(const QString& name, const QStringList& tabs) {
    auto* t = new QTabBar(this);
    // Tabs keep the width of their text instead of stretching over the whole bar.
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
    if (!layout()) return;
    // Windows without a layout are left alone. SetFixedSize makes the layout set the window to its
    // size hint on each activation, so a later refit grows or shrinks it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
}

void OstrelWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    keepOnScreen();
}

void OstrelWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    keepOnScreen();
}

void OstrelWindow::keepOnScreen() {
    // Only visible top-level windows that are on a screen are moved.
    if (!isWindow() || !isVisible() || !screen()) return;
    const QRect area = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    // The shift along one axis: past the high edge, the window moves back by the overshoot, but
    // never so far that its low edge leaves the area. With an area of 0..1919, a frame at
    // 1500..2099 gives max(-180, -1500) = -180, and a frame at 100..2199 gives max(-280, -100) =
    // -100.
    auto shift = [](int low, int high, int areaLow, int areaHigh) {
        if (high > areaHigh) return std::max(areaHigh - high, areaLow - low);
        return low < areaLow ? areaLow - low : 0;
    };
    const QPoint by(shift(frame.left(), frame.right(), area.left(), area.right()),
                    shift(frame.top(), frame.bottom(), area.top(), area.bottom()));
    if (!by.isNull()) move(pos() + by);
}

void OstrelWindow::refit() {
    // The flag is cleared first, so a refitLater called during the refit schedules a new pass.
    refitPending_ = false;
    // Dropping every descendant's cached hints and every layout's cached result lets activate()
    // measure the captions anew.
    for (QWidget* w : findChildren<QWidget*>())
        w->updateGeometry();
    for (QLayout* l : findChildren<QLayout*>())
        l->invalidate();
    if (layout()) layout()->activate();
}

void OstrelWindow::refitLater() {
    if (refitPending_) return;
    refitPending_ = true;
    // The timer is tied to this window and never fires after it is destroyed. The flag check skips
    // the pass when refit already ran directly in between.
    QTimer::singleShot(0, this, [this] {
        if (refitPending_) refit();
    });
}

void FillList(QListWidget* list, const QStringList& lines) {
    if (!list) return;
    // While the lines are swapped, updates are off and signals are blocked, so the list repaints
    // once and emits no selection or current-item signals. The blocker lasts to the end of the
    // function, so fitWidthToLines also runs with signals blocked.
    list->setUpdatesEnabled(false);
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(lines);
    list->setUpdatesEnabled(true);
    if (list->property(kFitWidthProperty).toBool()) fitWidthToLines(list);
}

int SelectedRow(const QListWidget* list) {
    if (!list) return -1;
    const auto selected = list->selectedItems();
    // With several lines selected, the row of the first item that selectedItems returns is given.
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

namespace {
constexpr char kRefusedProperty[] = "ostrelRefused";
constexpr char kPlainTipProperty[] = "ostrelPlainToolTip";
} // namespace

void MarkRefused(QLineEdit* box, const QString& message) {
    if (!box) return;
    // The plain tool tip is saved only on the first refusal, so later refusals keep the original
    // tip for MarkAccepted to restore.
    if (!box->property(kRefusedProperty).toBool()) {
        box->setProperty(kPlainTipProperty, box->toolTip());
        box->setProperty(kRefusedProperty, true);
        box->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid #d00000; }"));
    }
    box->setToolTip(message);
}

void MarkAccepted(QLineEdit* box) {
    // A box that was never refused is left untouched, its own tip and style sheet included.
    if (!box || !box->property(kRefusedProperty).toBool()) return;
    box->setProperty(kRefusedProperty, false);
    // This clears the box's whole style sheet, not only the red border.
    box->setStyleSheet(QString());
    box->setToolTip(box->property(kPlainTipProperty).toString());
}

bool IsMarkedRefused(const QLineEdit* box) { return box && box->property(kRefusedProperty).toBool(); }

void FitWidthToLines(QListWidget* list) {
    // The flag makes every later FillList fit the width again.
    list->setProperty(kFitWidthProperty, true);
    fitWidthToLines(list);
}

void IgnoreTextWidth(QWidget* labelOrFrame) {
    // A frame gets the flag that Frame::minimumSizeHint reads. Any other widget has its horizontal
    // policy set to Ignored, so its row sizes it and its text's width is not asked.
    if (qobject_cast<QGroupBox*>(labelOrFrame)) {
        labelOrFrame->setProperty(kIgnoreTitleProperty, true);
        labelOrFrame->updateGeometry();
        return;
    }
    QSizePolicy policy = labelOrFrame->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    labelOrFrame->setSizePolicy(policy);
}

void KeepRoomWhenHidden(QWidget* page) {
    QSizePolicy policy = page->sizePolicy();
    // A hidden page keeps its size in the layout.
    policy.setRetainSizeWhenHidden(true);
    page->setSizePolicy(policy);
}

ControlKind KindOf(const QWidget* w) {
    // The order matters: radio buttons and check boxes are buttons but not push buttons. Picture
    // labels fall through to Other, along with text boxes and lists.
    if (qobject_cast<const QPushButton*>(w)) return ControlKind::CommandButton;
    if (qobject_cast<const QRadioButton*>(w)) return ControlKind::OptionButton;
    if (qobject_cast<const QCheckBox*>(w)) return ControlKind::CheckBox;
    if (qobject_cast<const QGroupBox*>(w)) return ControlKind::Frame;
    if (qobject_cast<const QLabel*>(w) && !w->property(kPictureProperty).toBool()) return ControlKind::Label;
    return ControlKind::Other;
}

QString CaptionOf(const QWidget* w) {
    // Any QAbstractButton gives its text, whether push, radio or check.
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
    // A caption change only schedules a refit, so many captions set at once fit the window once.
    window_.refitLater();
}
int WidgetCaptionWindow::controlCount() const {
    return static_cast<int>(window_.controls().size());
}
std::string WidgetCaptionWindow::controlName(int p) const {
    // p is a position in the control list, from 0 to controlCount() - 1, and is not checked here.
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
    window_.refitLater();
}

QHBoxLayout* LabelledRow(QWidget* label, QWidget* control) {
    auto* h = new QHBoxLayout;
    h->addWidget(label);
    // A stretch factor of 1 gives the control all the extra width, while the label keeps its hint.
    h->addWidget(control, 1);
    return h;
}

void FocusControl(QWidget* control) {
    if (!control) return;
    control->setFocus(Qt::OtherFocusReason);
    // With the whole text selected, typing replaces the value.
    if (auto* box = qobject_cast<QLineEdit*>(control)) box->selectAll();
    if (auto* list = qobject_cast<QListWidget*>(control); list && list->currentItem())
        list->scrollToItem(list->currentItem());
}

} // namespace ostrel
