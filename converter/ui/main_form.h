#pragma once
// MainForm, the converter's one window ("Halvek"): an input box for an operation block, the
// output box for its pseudo source, the catalogue list, and the literal generator. Controls
// keep the names the program reports them by; the window keeps them in proportion when it
// is resized.

#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "compiled_code/catalogue.h"
#include "foundation/report.h"
#include "foundation/seams.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace pyrnik {

class MainForm : public QWidget {
    Q_OBJECT

public:
    // programFolder is where header_operations.py is read from. Construction runs the
    // window's load: layout record, digit tables, catalogue.
    MainForm(foundation::Dialogs& dialogs, std::filesystem::path programFolder, QWidget* parent = nullptr);
    ~MainForm() override;

    ConverterState& state() { return state_; }
    // The inner size recorded at load.
    QSize recordedSize() const { return QSize(recordedWidth_, recordedHeight_); }

    // Handlers, named as the program names them.
    void Command1_Click();  // loadOperationCode
    void Command2_Click();  // try Pyrnik
    void Command3_Click();  // Init Test Data
    void Command4_Click();  // clear2
    void Command5_Click();  // clear1
    void Command6_Click();  // copy2
    void cmdVBMultiLine_Click();
    void cmdQuit_Click();

    QGroupBox* Frame1 = nullptr;
    QPlainTextEdit* textboxTXT = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Command2 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* textValLen = nullptr;
    QPlainTextEdit* textboxSrc = nullptr;
    QListWidget* OPList = nullptr;
    QPushButton* Command5 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command6 = nullptr;
    QPushButton* cmdVBMultiLine = nullptr;
    QLineEdit* txtLineMaxLength = nullptr;
    QCheckBox* checkboxMode = nullptr;
    QPushButton* cmdQuit = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command3 = nullptr;
    QLabel* StatusLabel = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The converter's logErr: the report in StatusLabel, then the normal mouse pointer.
    class StatusReporter final : public foundation::Reporter {
    public:
        explicit StatusReporter(MainForm& form) : form_(form) {}
        void report(const foundation::ErrorReport& r) override;

    private:
        MainForm& form_;
    };

    void buildControls();
    void recordLayout();
    void loadCatalogue();
    void setBusyPointer();
    void setNormalPointer();

    foundation::Dialogs& dialogs_;
    std::filesystem::path programFolder_;
    ConverterState state_;
    StatusReporter reporter_{*this};
    std::vector<QWidget*> controls_;  // in creation order
    int recordedWidth_ = 0;
    int recordedHeight_ = 0;
    bool busy_ = false;
};

}  // namespace pyrnik
