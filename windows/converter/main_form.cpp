/*
 * A converter window between the words of a compiled operation block (upper box) and readable
 * pseudo source (lower box). The constructor places controls at fixed design coordinates and
 * records them for proportional scaling. It then loads the operation catalogue into state_ and the
 * list, and restores the remembered module folder from the settings file. Command2 turns the block
 * into pseudo source through ConvertBlock, and cmdBuild compiles the pseudo source back through
 * SourceBuilder. Both first read the digit length from the Len box and use the module names when a
 * folder is set.
 */
#include "windows/converter/main_form.h"

#include "windows/kit/platform_fonts.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDatabase>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QStringList>
#include <QTextBlock>

#include <algorithm>
#include <utility>

#include "core/compiled_code/conversion.h"
#include "core/compiled_code/module_build.h"
#include "core/compiled_code/module_decode.h"
#include "core/converter/literals.h"
#include "core/converter/sample.h"
#include "core/foundation/files.h"
#include "core/foundation/ini.h"
#include "core/foundation/text.h"

namespace pyrnik {

namespace {

// These are the window's design size; controls are placed in its coordinates and scaled from them.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The name of the dynamic property where recordLayout stores each control's load-time geometry.
const char* const kTag = "tag";
constexpr std::string_view kSettingsFile = "pyrnik.ini";
constexpr std::string_view kSettingsSection = "Pyrnik";
constexpr std::string_view kModuleFolderKey = "ModuleFolder";

// The core speaks CR LF line ends, the text boxes LF.
QString ToBox(const std::string& text) {
    QString s = QString::fromStdString(text);
    // Only CR LF pairs become LF; a lone CR stays as it is.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

// The text is converted to UTF-8, and the box's LF line ends are passed on unchanged.
std::string FromBox(const QString& text) { return text.toStdString(); }

}  // namespace

// Each report from the core replaces the status text and ends a busy pointer, so a failure midway
// through a conversion does not leave the wait cursor on.
void MainForm::StatusReporter::report(const foundation::ErrorReport& r) {
    form_.StatusLabel->setText(QString::fromStdString(r.text()));
    form_.setNormalPointer();
}

MainForm::MainForm(foundation::Dialogs& dialogs, std::filesystem::path programFolder, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), programFolder_(std::move(programFolder)) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Pyrnik"));
    resize(kWidth, kHeight);
    buildControls();

    // Window load.
    recordLayout();
    // The catalogue fills OPList and the lower box, but the lower box is cleared just after, so it
    // starts empty.
    loadCatalogue();
    state_.gScanPos = 1;
    textboxSrc->clear();
    {
        foundation::IniLayer ini(reporter_);
        // The remembered folder is applied without being written back (remember is false). An
        // empty or missing value leaves the window without module names.
        useModuleFolder(ini.ReadString(settingsPath(), kSettingsSection, kModuleFolderKey, 4096), false);
    }
}

// Restores the cursor if the window is destroyed while the busy pointer is still set.
MainForm::~MainForm() { setNormalPointer(); }

void MainForm::buildControls() {
    // Each control gets its object name and design geometry and is listed in controls_, the list
    // recordLayout and resizeEvent work on. A control placed any other way would not scale.
    auto place = [this](QWidget* w, const char* name, int l, int t, int wd, int h) {
        w->setObjectName(QString::fromLatin1(name));
        w->setGeometry(l, t, wd, h);
        controls_.push_back(w);
    };
    const QFont fixed = ui_common::FixedWidthFont();

    Frame1 = new QGroupBox(QStringLiteral("Pyrnik: compiled operation blocks back into readable pseudo source"), this);
    place(Frame1, "Frame1", 8, 4, 784, 592);

    textboxTXT = new QPlainTextEdit(Frame1);
    place(textboxTXT, "textboxTXT", 8, 24, 560, 200);
    textboxTXT->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textboxTXT->setFont(fixed);
    textboxTXT->setPlainText(QStringLiteral("TXT\n"));

    Label1 = new QLabel(QStringLiteral("↑上面放TXT ↓下面是伪代码"), Frame1);
    place(Label1, "Label1", 8, 230, 296, 20);

    Command2 = new QPushButton(QStringLiteral("try Pyrnik"), Frame1);
    place(Command2, "Command2", 312, 228, 112, 24);
    Command2->setToolTip(QStringLiteral("把上面的TXT反编译成伪KestMS代码"));

    Label2 = new QLabel(QStringLiteral("Len"), Frame1);
    place(Label2, "Label2", 432, 230, 32, 20);

    textValLen = new QLineEdit(QStringLiteral("4"), Frame1);
    place(textValLen, "textValLen", 464, 228, 40, 24);
    // The Len box takes at most two characters.
    textValLen->setMaxLength(2);
    textValLen->setToolTip(QStringLiteral("变量数字长度"));

    textboxSrc = new QPlainTextEdit(Frame1);
    place(textboxSrc, "textboxSrc", 8, 256, 560, 264);
    textboxSrc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textboxSrc->setFont(fixed);
    textboxSrc->setPlainText(QStringLiteral("PY Src\n"));

    OPList = new QListWidget(Frame1);
    place(OPList, "OPList", 576, 24, 200, 376);
    OPList->setUniformItemSizes(true);
    OPList->setFont(fixed);

    Command5 = new QPushButton(QStringLiteral("clear1"), Frame1);
    place(Command5, "Command5", 576, 408, 96, 24);
    Command4 = new QPushButton(QStringLiteral("clear2"), Frame1);
    place(Command4, "Command4", 680, 408, 96, 24);
    Command6 = new QPushButton(QStringLiteral("copy2"), Frame1);
    place(Command6, "Command6", 576, 440, 96, 24);

    cmdVBMultiLine = new QPushButton(QStringLiteral("变成VB中的多行定义"), Frame1);
    place(cmdVBMultiLine, "cmdVBMultiLine", 8, 528, 200, 24);
    txtLineMaxLength = new QLineEdit(QStringLiteral("50"), Frame1);
    place(txtLineMaxLength, "txtLineMaxLength", 216, 528, 56, 24);
    txtLineMaxLength->setToolTip(QStringLiteral("最大行长"));
    checkboxMode = new QCheckBox(QStringLiteral("i=i+1"), Frame1);
    place(checkboxMode, "checkboxMode", 280, 528, 80, 24);

    cmdQuit = new QPushButton(QStringLiteral("Quit"), Frame1);
    place(cmdQuit, "cmdQuit", 680, 440, 96, 24);
    Command1 = new QPushButton(QStringLiteral("loadOperationCode"), Frame1);
    place(Command1, "Command1", 576, 472, 200, 24);
    Command3 = new QPushButton(QStringLiteral("Init Test Data"), Frame1);
    place(Command3, "Command3", 576, 504, 200, 24);

    StatusLabel = new QLabel(Frame1);
    place(StatusLabel, "StatusLabel", 8, 560, 768, 24);
    StatusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Reports quote words of the block: shown as they are, never read as markup.
    StatusLabel->setTextFormat(Qt::PlainText);

    cmdModuleFolder = new QPushButton(QStringLiteral("模块文件夹…"), Frame1);
    place(cmdModuleFolder, "cmdModuleFolder", 576, 532, 160, 24);
    cmdModuleFolder->setToolTip(QStringLiteral("选择模块文件夹（其中任一文件），转换结果使用模块中的名称"));
    cmdModuleClear = new QPushButton(QStringLiteral("×"), Frame1);
    place(cmdModuleClear, "cmdModuleClear", 744, 532, 32, 24);
    cmdModuleClear->setToolTip(QStringLiteral("不用模块名称"));
    labModule = new QLabel(Frame1);
    place(labModule, "labModule", 368, 528, 200, 24);

    cmdBuild = new QPushButton(QStringLiteral("↑TXT"), Frame1);
    place(cmdBuild, "cmdBuild", 508, 228, 60, 24);
    cmdBuild->setToolTip(QStringLiteral("把下面的伪代码编译回上面的TXT"));

    connect(cmdBuild, &QPushButton::clicked, this, [this] { cmdBuild_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command6, &QPushButton::clicked, this, [this] { Command6_Click(); });
    connect(cmdVBMultiLine, &QPushButton::clicked, this, [this] { cmdVBMultiLine_Click(); });
    connect(cmdQuit, &QPushButton::clicked, this, [this] { cmdQuit_Click(); });
    connect(cmdModuleFolder, &QPushButton::clicked, this, [this] { cmdModuleFolder_Click(); });
    connect(cmdModuleClear, &QPushButton::clicked, this, [this] { cmdModuleClear_Click(); });
}

// Each control keeps its place at load in its tag ("left top width height "), so a resize
// can scale it from there without rounding errors piling up.
void MainForm::recordLayout() {
    // The window's size at this moment is the base that resizeEvent divides by.
    recordedWidth_ = width();
    recordedHeight_ = height();
    for (QWidget* w : controls_) {
        const QRect g = w->geometry();
        w->setProperty(kTag, QStringLiteral("%1 %2 %3 %4 ").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
    }
}

void MainForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Before recordLayout has run there is no base size, and a zero would divide by zero.
    if (recordedWidth_ <= 0 || recordedHeight_ <= 0) return;
    const double rx = static_cast<double>(width()) / recordedWidth_;
    const double ry = static_cast<double>(height()) / recordedHeight_;
    for (QWidget* w : controls_) {
        // Geometry is always scaled from the recorded tag, never from the current size. A 560-wide
        // box in an 800-wide window gets rx 1.25 and width 700 at 1000 wide, and exactly 560 again
        // back at 800. A tag that does not parse as four integers leaves its control untouched.
        const QStringList parts = w->property(kTag).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (parts.size() != 4) continue;
        bool ok[4] = {};
        const int l = parts[0].toInt(&ok[0]);
        const int t = parts[1].toInt(&ok[1]);
        const int wd = parts[2].toInt(&ok[2]);
        const int h = parts[3].toInt(&ok[3]);
        if (!(ok[0] && ok[1] && ok[2] && ok[3])) continue;
        w->setGeometry(qRound(l * rx), qRound(t * ry), qRound(wd * rx), qRound(h * ry));
    }
}

void MainForm::setBusyPointer() {
    // busy_ keeps the override cursor to one level, so a single restore undoes it however often
    // busy is requested.
    if (busy_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    busy_ = true;
}

void MainForm::setNormalPointer() {
    if (!busy_) return;
    QApplication::restoreOverrideCursor();
    busy_ = false;
}

void MainForm::loadCatalogue() {
    const CatalogueLoad load = loadOperationCode(state_, std::string(), programFolder_, reporter_, dialogs_);
    // If the load fails, the list and the lower box keep their content.
    if (!load.loaded) return;
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(load.listLines.size()));
    for (const std::string& l : load.listLines) lines.push_back(QString::fromStdString(l));
    OPList->clear();
    OPList->addItems(lines);
    textboxSrc->setPlainText(ToBox(load.tableText));
}

void MainForm::Command1_Click() {
    loadCatalogue();
    // Reloading the catalogue also restarts the scan at position 1.
    state_.gScanPos = 1;
}

void MainForm::Command2_Click() {
    StatusLabel->clear();
    setBusyPointer();
    // A Len that is not a whole number in the 16-bit range stops here; that check has already
    // reset the pointer.
    if (!LengthBoxHoldsANumber()) return;
    bool replaced = false;
    const std::optional<int> L = DigitLength(FromBox(textValLen->text()), &replaced);
    if (!L) {
        foundation::logErr(reporter_, "MainForm", "Command2_Click", foundation::err::Overflow,
                           foundation::ErrorDescription(foundation::err::Overflow));
        return;
    }
    // When DigitLength replaced the typed value, the box is set to 5 to show the replacement.
    if (replaced) textValLen->setText(QStringLiteral("5"));
    const std::string input = FromBox(textboxTXT->toPlainText());
    // Input of only spaces, tabs and line ends is not converted. The lower box is cleared and a
    // hint is shown instead.
    if (input.find_first_not_of(" \t\r\n") == std::string::npos) {
        textboxSrc->clear();
        StatusLabel->setText(QStringLiteral("no block to convert: type or paste the words of an operation block above"));
        setNormalPointer();
        return;
    }
    const ConversionResult r = ConvertBlock(state_, input, *L, moduleNames(), reporter_);
    textboxSrc->setPlainText(ToBox(r.output));
    if (r.unknownCode) {
        // On an unknown code, the status carries the converter's message. The upper box is
        // replaced by what InputAfterUnknownCode builds from the input and the result, joined with
        // LF for the box.
        StatusLabel->setText(QString::fromStdString(r.status));
        textboxTXT->setPlainText(QString::fromStdString(InputAfterUnknownCode(input, r, "\n")));
    } else if (!r.malformed.empty() && StatusLabel->text().isEmpty()) {
        // A report (a block that ends early) is already shown; any other fault of the block
        // would leave an empty or partial result without a word.
        StatusLabel->setText(QString::fromStdString("malformed block: " + r.malformed));
    } else if (r.completed && r.malformed.empty() && StatusLabel->text().isEmpty()) {
        // Words after the last declared operation are not part of the block: a count typed
        // too small, or letters left after it, would otherwise vanish from the result unseen.
        std::int32_t at = static_cast<std::int32_t>(std::min(r.end, input.size())) + 1;
        // The scan starts one past the block's end, clamped to the input: r.end 120 in a
        // 200-character input starts at 121, while r.end 300 starts at 201.
        const ScannedWord extra = ScanWord(input, at);
        if (!extra.word.empty())
            StatusLabel->setText(QString::fromStdString(
                "the block ends after its " + std::to_string(r.declared) + " operations; the words from \"" +
                foundation::QuoteForReport(extra.word, 40) + "\" on were not converted"));
    }
    setNormalPointer();
}

// The Len box must hold a whole number; anything else would silently read as 0 (then 5).
bool MainForm::LengthBoxHoldsANumber() {
    // The text must be a whole number from INT16_MIN to INT16_MAX (-32768 to 32767). Otherwise the
    // status quotes it through QuoteForReport with a limit of 20.
    if (foundation::WholeNumberIn(FromBox(textValLen->text()).c_str(), INT16_MIN, INT16_MAX)) return true;
    StatusLabel->setText(QString::fromStdString("Len \"" + foundation::QuoteForReport(FromBox(textValLen->text()), 20) +
                                                "\" is not a whole number"));
    // The pointer is reset here because Command2_Click set it busy before calling this check.
    setNormalPointer();
    return false;
}

void MainForm::Command3_Click() {
    // Puts the sample block in the upper box, restarts the scan at 1 and clears the old result.
    state_.gScanPos = 1;
    textboxTXT->setPlainText(QString::fromStdString(std::string(SampleBlock())));
    textboxSrc->clear();
}

void MainForm::Command4_Click() { textboxSrc->clear(); }

void MainForm::Command5_Click() { textboxTXT->clear(); }

void MainForm::Command6_Click() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(textboxSrc->toPlainText());
}

void MainForm::cmdVBMultiLine_Click() {
    const std::optional<int> M = PieceLength(FromBox(txtLineMaxLength->text()));
    // An unusable maximum length shows an overflow message box and leaves both boxes as they are.
    if (!M) {
        dialogs_.messageBox("MainForm::cmdVBMultiLine_Click ERROR!\r\nErr.Number=" +
                                std::to_string(foundation::err::Overflow) + "Err.Description=" +
                                std::string(foundation::ErrorDescription(foundation::err::Overflow)),
                            "Pyrnik");
        return;
    }
    // Line breaks count as CR LF, as the text holds them on the platform the generated
    // Basic source is for.
    QString text = textboxTXT->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // The result goes to the lower box with CR LF turned back into LF; the check box picks the
    // "i=i+1" style.
    textboxSrc->setPlainText(ToBox(MultiLineLiterals(FromBox(text), *M, checkboxMode->isChecked())));
}

void MainForm::cmdQuit_Click() { dialogs_.endProgram(); }

std::string MainForm::settingsPath() const {
    return foundation::PathToUtf8(programFolder_ / std::filesystem::path(kSettingsFile));
}

void MainForm::useModuleFolder(const std::string& folder, bool remember) {
    // The old names and folder are dropped first, so a folder that does not exist leaves no module
    // in use rather than the previous one.
    names_.reset();
    moduleFolder_.clear();
    std::error_code ec;
    if (!folder.empty() && std::filesystem::is_directory(foundation::PathFromUtf8(folder), ec)) {
        // Each missing or damaged name file is reported; the window shows the first and how
        // many there were, and converts with the names it has.
        foundation::CollectingReporter reports;
        names_ = LoadModuleNames(foundation::PathFromUtf8(folder), reports);
        names_->indexIds();  // names read back by cmdBuild
        moduleFolder_ = folder;
        if (!reports.reports.empty()) {
            std::string text = reports.reports.front().text();
            // With three failed name files, the status shows the first report followed by " (+2)".
            if (reports.reports.size() > 1) text += " (+" + std::to_string(reports.reports.size() - 1) + ")";
            StatusLabel->setText(QString::fromStdString(text));
        }
    } else if (!folder.empty()) {
        StatusLabel->setText(QString::fromStdString("模块文件夹不存在: " + folder));
    }
    const QString shown = QString::fromStdString(moduleFolder_);
    // Only the folder's last path element is shown; the full path goes into the tooltip.
    labModule->setText(shown.isEmpty() ? QString() : QString::fromStdString(
                                                          foundation::PathToUtf8(foundation::PathFromUtf8(moduleFolder_).filename())));
    labModule->setToolTip(shown);
    if (!remember) return;
    foundation::IniLayer ini(reporter_);
    // A failed write is reported only when the ini layer left an error text.
    if (!ini.WriteString(settingsPath(), kSettingsSection, kModuleFolderKey, moduleFolder_) && !ini.gIniError.empty())
        StatusLabel->setText(QString::fromStdString(ini.gIniError));
}

void MainForm::cmdModuleFolder_Click() {
    const std::string start = moduleFolder_.empty() ? foundation::PathToUtf8(programFolder_) : moduleFolder_;
    const std::string chosen = dialogs_.openFile("模块文件夹: 选择其中任一文件 (如 scripts.txt)", start,
                                                 "module files (*.txt *.ini);;all files (*)");
    if (chosen.empty()) return;  // cancelled: the choice stays
    StatusLabel->clear();
    // Any chosen file stands for its folder: its parent path is used and remembered.
    useModuleFolder(foundation::PathToUtf8(foundation::PathFromUtf8(chosen).parent_path()), true);
}

void MainForm::cmdBuild_Click() {
    StatusLabel->clear();
    textboxSrc->setExtraSelections({});
    if (!LengthBoxHoldsANumber()) return;
    bool replaced = false;
    const std::optional<int> L = DigitLength(FromBox(textValLen->text()), &replaced);
    if (!L) {
        foundation::logErr(reporter_, "MainForm", "cmdBuild_Click", foundation::err::Overflow,
                           foundation::ErrorDescription(foundation::err::Overflow));
        return;
    }
    // Built once on first use: an empty name set, indexed like loaded names, for building without
    // a module.
    static const ModuleNames kNoNames = [] {
        ModuleNames n;
        n.indexIds();
        return n;
    }();
    SourceBuilder builder(state_.catalogue, names_ ? *names_ : kNoNames);
    builder.setDigitLength(*L);
    // When the catalogue file can be read, its content tells the builder which operations assign.
    // When it cannot, the builder is not told.
    if (const std::optional<std::string> header =
            foundation::ReadFileBytes(programFolder_ / std::filesystem::path(kCatalogueFileName)))
        builder.setAssigningOperations(ReadAssigningOperations(*header));
    if (!moduleFolder_.empty()) {
        // An edited operation may take no more arguments than the module ever gives it.
        const std::filesystem::path folder = foundation::PathFromUtf8(moduleFolder_);
        // The limits are passed as a function, so the decodable files of the folder are read when
        // the builder calls it, not here.
        builder.setArgumentLimits([folder] {
            SourceBuilder::ArgumentLimits limits;
            for (const DecodableFile& f : DecodableFiles())
                if (const std::optional<std::string> b = foundation::ReadFileBytes(folder / std::filesystem::path(f.file)))
                    LearnArgumentLimits(limits, f.file, *b);
            return limits;
        });
    }
    // The block above is what the lines were decoded from, when it still reads as one.
    const SourceBuilder::Block built =
        builder.buildBlock(FromBox(textboxSrc->toPlainText()), FromBox(textboxTXT->toPlainText()));
    // On success, the upper box is replaced by the built words and no line stays marked.
    if (built.errors.empty()) {
        textboxTXT->setPlainText(QString::fromStdString(built.words));
        return;
    }
    // Every error line marked, the cursor on the first, its message in the status line.
    QList<QTextEdit::ExtraSelection> marks;
    for (const BuildError& e : built.errors) {
        QTextEdit::ExtraSelection mark;
        mark.format.setBackground(QColor(255, 200, 200));
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        mark.cursor = QTextCursor(textboxSrc->document()->findBlockByNumber(static_cast<int>(e.line) - 1));
        marks.push_back(mark);
    }
    textboxSrc->setExtraSelections(marks);
    const BuildError& first = built.errors.front();
    const QTextBlock line = textboxSrc->document()->findBlockByNumber(static_cast<int>(first.line) - 1);
    if (line.isValid()) {
        QTextCursor at(line);
        // The cursor moves column minus 1 characters right, but no further than the block's last
        // position. Column 10 on a 5-character line (length 6 with its separator) stops at 5.
        at.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor,
                        std::min(static_cast<int>(first.column) - 1, std::max(0, line.length() - 1)));
        textboxSrc->setTextCursor(at);
    }
    std::string text = "line " + std::to_string(first.line) + ", column " + std::to_string(first.column) + ": " +
                       first.message;
    if (built.errors.size() > 1) text += " (+" + std::to_string(built.errors.size() - 1) + ")";
    // The whole message is limited through QuoteForReport to 300; with four errors it ends in "
    // (+3)".
    StatusLabel->setText(QString::fromStdString(foundation::QuoteForReport(text, 300)));
}

void MainForm::cmdModuleClear_Click() {
    StatusLabel->clear();
    // An empty folder drops the names and writes the empty value to the settings, so the next
    // start also has no module.
    useModuleFolder(std::string(), true);
}

}  // namespace pyrnik
