/*
 * Finds, reads and shows help pages kept in an INI file beside the current language file.
 * HelpFileOf derives the help path from the language path. ReadHelpString reads one value from
 * that file; when the file is missing it announces this and writes HelpTemplateText in its place.
 * showHelp reads a page's count and lines through ReadHelpString and hands the joined text to a
 * HelpView. HelpBook holds only references to its collaborators, so they must outlive it.
 */
#include "core/shell/help.h"

#include <exception>

#include "core/foundation/files.h"
#include "core/foundation/token_stream.h"
#include "core/module/workspace.h"

namespace ostrel {

std::string HelpFileOf(std::string_view languageFile) {
    // A path shorter than four characters keeps nothing and gives just "_help.ini"; "lang_eng.ini"
    // (12 characters) keeps 8 and gives "lang_eng_help.ini".
    const std::size_t keep = languageFile.size() >= 4 ? languageFile.size() - 4 : 0;
    return std::string(languageFile.substr(0, keep)) + "_help.ini";
}

std::string HelpTemplateText() {
    struct Section {
        const char* line;
        int pages;
    };
    static const Section kSections[] = {{"[Help]", 1},
                                        {"[Form1_edittabsHelp]", 6},
                                        {"[Form2_Help]", 1},
                                        {"[Form3_edittabsHelp]", 6},
                                        {"[ModTesterForm_help]", 6},
                                        {"[PTForm_edittabsHelp]", 6}};
    std::string out;
    for (const auto& s : kSections) {
        out += s.line;
        out += "\r\n";
        for (int j = 0; j < s.pages; ++j) {
            const std::string page = std::to_string(j);
            out += page + "_count=5\r\n";
            for (int k = 0; k < 6; ++k) {
                const std::string line = page + "_" + std::to_string(k);
                out += line + "=" + s.line + " init help message string " + line + "\r\n";
            }
            out += "------\r\n\r\n";
        }
    }
    return out;
}

HelpBook::HelpBook(LanguagePack& language, foundation::IniLayer& ini, foundation::Dialogs& dialogs,
                   foundation::Reporter& reporter)
    : language_(language), ini_(ini), dialogs_(dialogs), reporter_(reporter) {}

std::string HelpBook::ReadHelpString(std::string_view helpBase, std::string_view section,
                                     std::string_view key, std::int32_t bufferSize) {
    try {
        const std::string base = helpBase.empty() ? language_.GetLanguageFile("") : std::string(helpBase);
        const std::string helpFile = HelpFileOf(base);
        if (FileExists(helpFile)) {
            // A negative buffer size is passed on as 0 instead of being converted to a large
            // value.
            const int n = bufferSize < 0 ? 0 : static_cast<int>(bufferSize);
            return ini_.ReadString(helpFile, section, key, n);
        }
        dialogs_.messageBox("Can not found HELP FILE [ " + helpFile + " ] !", "ERROR");
        std::string why;
        if (!foundation::AtomicWriteFile(PathFromUtf8(helpFile), HelpTemplateText(), &why))
            foundation::logErr(reporter_, "public", "ReadHelpString", foundation::err::PathFileAccess,
                               foundation::ErrorDescription(foundation::err::PathFileAccess));
        // The layer is invalidated after the write attempt whether or not the write succeeded;
        // this call still returns "".
        ini_.invalidate();
    } catch (const std::exception& e) {
        foundation::logErr(reporter_, "public", "ReadHelpString", 51, e.what());
    }
    return "";
}

void HelpBook::showHelp(HelpView& view, const foundation::Clock& clock, std::string_view section,
                        std::int16_t page) {
    // An empty section returns before the busy pointer is set, so there is nothing to restore.
    if (section.empty()) return;
    try {
        view.SetBusyPointer();
        const std::string pageText = std::to_string(page);
        const auto count =
            foundation::IntegerToken16(ReadHelpString("", section, pageText + "_count", 250));
        // A count text that yields no 16-bit integer is reported as an overflow, and nothing is
        // shown.
        if (!count) {
            foundation::logErr(reporter_, "public", "showHelp", foundation::err::Overflow,
                               foundation::ErrorDescription(foundation::err::Overflow));
            view.SetNormalPointer();
            return;
        }
        if (*count <= 0) {
            // The pointer is restored before the box, so that it does not stay busy.
            view.SetNormalPointer();
            std::string text("HELP:");
            text.append(section).append("  ").append(pageText).append(" ").append(
                language_.ReadLanguageText("Help_Messages", "undefined", "没有定义！"));
            dialogs_.messageBox(text, "HELP");
            return;
        }
        std::string text;
        // The dated separator is added only when the window already holds text, so the first page
        // shown starts without it.
        if (!view.debugText().empty()) {
            text += "\n---------";
            text += foundation::FormatDateTime(clock.now());
            text += "\n";
        }
        for (int i = 0; i <= *count; ++i) {
            text += "\n";
            text += ReadHelpString("", section, pageText + "_" + std::to_string(i), 250);
        }
        view.appendDebugText(text);
        view.showDebugWindow("HELP MSG");
        view.SetNormalPointer();
    } catch (const std::exception& e) {
        foundation::logErr(reporter_, "public", "showHelp", 51, e.what());
        // Every exit after the busy pointer was set, including a thrown exception, restores the
        // normal pointer.
        view.SetNormalPointer();
    }
}

}  // namespace ostrel
