#pragma once
// MainForm, the converter's one window ("Pyrnik"): an input box for an operation block, the
// output box for its pseudo source, the catalogue list, and the literal generator. Controls
// keep the names the program reports them by; the window keeps them in proportion when it
// is resized. With a module folder chosen, the converted text names the module's objects;
// the choice is remembered in pyrnik.ini beside the program.

#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/compiled_code/catalogue.h"
#include "core/compiled_code/module_names.h"
#include "core/foundation/report.h"
#include "core/foundation/seams.h"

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
    // The names in use, or nullptr when no module folder is chosen.
    const ModuleNames* moduleNames() const { return names_ ? &*names_ : nullptr; }
    // The chosen module folder (UTF-8), "" for none.
    const std::string& moduleFolder() const { return moduleFolder_; }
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
    void cmdModuleFolder_Click();  // choose a module folder: any file in it
    void cmdModuleClear_Click();   // back to numbers
    // The pseudo source below compiled back into the block above: words the source did not
    // change keep the block's own; an error is shown with its line, and the block stays.
    void cmdBuild_Click();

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
    QPushButton* cmdModuleFolder = nullptr;
    QPushButton* cmdModuleClear = nullptr;
    QLabel* labModule = nullptr;
    QPushButton* cmdBuild = nullptr;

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
    // False, with a message, when the Len box holds no whole number.
    bool LengthBoxHoldsANumber();
    void setBusyPointer();
    void setNormalPointer();
    std::string settingsPath() const;
    // Loads the names of folder (UTF-8; "" for none), shows the choice and, when remember is
    // set, writes it to the settings file.
    void useModuleFolder(const std::string& folder, bool remember);

    foundation::Dialogs& dialogs_;
    std::filesystem::path programFolder_;
    ConverterState state_;
    std::string moduleFolder_;
    std::optional<ModuleNames> names_;
    StatusReporter reporter_{*this};
    std::vector<QWidget*> controls_;  // in creation order
    int recordedWidth_ = 0;
    int recordedHeight_ = 0;
    bool busy_ = false;
};

}  // namespace pyrnik
