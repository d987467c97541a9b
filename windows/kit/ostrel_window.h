#pragma once
// Base of the editor's windows: every control is created through it, so the window knows its
// controls in creation order (its control list), finds them by name and index, and hands them
// to the language layer. A control array is a set of controls sharing one objectName, each
// with its index in the dynamic property "index".

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QString>
#include <QTabBar>
#include <QWidget>

#include <string>
#include <vector>

#include "core/shell/language.h"

namespace ostrel {

class OstrelWindow : public QWidget {
    Q_OBJECT
  public:
    // formName: the window's name in reports and language files ("Form1", "Form2", ...).
    explicit OstrelWindow(const QString& formName, QWidget* parent = nullptr);

    const QString& formName() const { return formName_; }
    const std::vector<QWidget*>& controls() const { return controls_; }
    // The control called name (with its array index, or -1 outside arrays); nullptr if none.
    QWidget* control(const QString& name, int index = -1) const;
    template <class W> W* controlAs(const QString& name, int index = -1) const {
        return qobject_cast<W*>(control(name, index));
    }

    // Registers a created control under its name (and index) at the end of the control list.
    template <class W> W* add(W* w, const QString& name, int index = -1) {
        registerControl(w, name, index);
        return w;
    }

    QPushButton* button(const QString& name, const QString& caption, int index = -1);
    QLabel* label(const QString& name, const QString& caption, int index = -1);
    // A picture box: a label that shows an image and takes no caption.
    QLabel* picture(const QString& name);
    QCheckBox* check(const QString& name, const QString& caption, int index = -1);
    QRadioButton* option(const QString& name, const QString& caption, int index = -1);
    QGroupBox* frame(const QString& name, const QString& caption, int index = -1);
    QLineEdit* text(const QString& name, const QString& text = {}, int maxLength = 0, int index = -1);
    // A list whose rows are tall enough for Latin and Chinese text together, and whose lines,
    // when cut, show their full text as tool tip.
    QListWidget* list(const QString& name, int index = -1);
    QSlider* slider(const QString& name, int minimum, int maximum, int index = -1);
    QTabBar* tabStrip(const QString& name, const QStringList& tabs);
    QComboBox* combo(const QString& name, const QString& text);

    // A label for texts set at run time (progress, status, messages): it wraps at word
    // boundaries and inside words too long for a line (paths), shows at least minLines lines
    // and grows with a longer text, so no part of a message is cut.
    QLabel* messageLabel(const QString& name, const QString& caption, int minLines);

    // Fixed tool window of the editor: title only, no close, minimise or maximise button.
    void makeToolWindow();
    // Fixes the window at the size its layout asks for, and keeps it there when captions
    // change: a longer caption of another language makes the window grow instead of being cut.
    void fixSize();
    // Measures every control again and fits the window to its layout. Captions set on a page
    // that is hidden reach the window's size only this way: a hidden page does not tell.
    void refit();
    // refit() once the current event is handled, however many captions change until then.
    void refitLater();

  protected:
    // A window that grows with its captions stays on its screen: it moves left (and up) as
    // far as it grew past the screen's edge, and never past the left (or top) edge.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void registerControl(QWidget* w, const QString& name, int index);
    void keepOnScreen();

    QString formName_;
    bool refitPending_ = false;
    std::vector<QWidget*> controls_;
    QHash<QString, QWidget*> byName_;
};

// The caption side of a window for the language layer.
class WidgetCaptionWindow final : public CaptionWindow {
  public:
    explicit WidgetCaptionWindow(OstrelWindow& window) : window_(window) {}
    std::string windowName() const override;
    std::string caption() const override;
    void setCaption(const std::string& text) override;
    int controlCount() const override;
    std::string controlName(int position) const override;
    int controlArrayIndex(int position) const override;
    ControlKind controlKind(int position) const override;
    std::string controlCaption(int position) const override;
    void setControlCaption(int position, const std::string& text) override;

  private:
    OstrelWindow& window_;
};

// Replaces a list's lines in one go, without a repaint per line.
void FillList(QListWidget* list, const QStringList& lines);

// The row of the list's selected line, -1 when no line is selected. A handler reads this,
// not the current row: a mouse press makes a line current before it selects it, so a
// handler of the current row would see no selection. Handlers are connected to the list's
// itemSelectionChanged, which a click, the keys and code all raise once the selection is set.
int SelectedRow(const QListWidget* list);

// A box that refused a typed value: a red frame, and the message (box, value, range) as its
// tool tip. MarkAccepted takes the mark away once the box holds a value its field can hold.
void MarkRefused(QLineEdit* box, const QString& message);
void MarkAccepted(QLineEdit* box);
bool IsMarkedRefused(const QLineEdit* box);

// A short list (a few dozen lines) that is as wide as its longest line, whatever language
// its lines are in: now, and after every FillList.
void FitWidthToLines(QListWidget* list);

// Pages stacked in one place (edit frames, alternative frames): a hidden page keeps its room,
// so the window is as large as its largest page and keeps its size when pages change.
void KeepRoomWhenHidden(QWidget* page);

// A label or frame showing the module's texts (names, counts, marks) rather than a caption:
// it takes the width its row has, so selecting a record with a long name never resizes the
// window (a frame is then as wide as its controls, whatever its title).
void IgnoreTextWidth(QWidget* labelOrFrame);

// Height a row needs for both the Latin font and the fallback font of Chinese text: the
// largest ascent plus the largest descent over the fonts a mixed sample is drawn with.
int MixedTextHeight(const QFont& font);

// See OstrelWindow::messageLabel.
class MessageLabel final : public QLabel {
    Q_OBJECT
  public:
    MessageLabel(int minLines, QWidget* parent);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int minLines_;
};

// A row of a label (or any narrow control) and the control it names, the second one stretching.
QHBoxLayout* LabelledRow(QWidget* label, QWidget* control);

// The kind of a control for captions: buttons, labels, option buttons, check boxes, frames.
ControlKind KindOf(const QWidget* w);
// Caption text of a captioned control ("" for other controls).
QString CaptionOf(const QWidget* w);
void SetCaptionOf(QWidget* w, const QString& text);

// Gives a control the keyboard focus with its whole text selected (a text box) or its current
// line shown (a list), so the user sees at once which value is meant.
void FocusControl(QWidget* control);

inline QString Qs(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}
inline std::string Ss(const QString& s) {
    return s.toUtf8().toStdString();
}

} // namespace ostrel
