#pragma once
// Help texts: pages of lines in the help file that belongs to the current language file
// ("lang_eng.ini" has "lang_eng_help.ini"), shown in the debug window. A missing help file is
// announced and written as a template for translators.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/foundation/ini.h"
#include "core/foundation/report.h"
#include "core/foundation/seams.h"
#include "core/shell/language.h"

namespace ostrel {

// Where a help page goes: the debug window's text, its caption, and the mouse pointer.
class HelpView {
public:
    virtual ~HelpView() = default;
    virtual std::string debugText() const = 0;
    // Appends to the debug window's text.
    virtual void appendDebugText(const std::string& text) = 0;
    // Sets the debug window's caption and shows it.
    virtual void showDebugWindow(const std::string& caption) = 0;
    virtual void SetBusyPointer() = 0;
    virtual void SetNormalPointer() = 0;
};

// The help file of a language file: its path without the last four characters (".ini"),
// followed by "_help.ini".
std::string HelpFileOf(std::string_view languageFile);

// The template written in place of a missing help file: six sections with their pages of
// placeholder lines, CR LF line ends.
std::string HelpTemplateText();

class HelpBook {
public:
    HelpBook(LanguagePack& language, foundation::IniLayer& ini, foundation::Dialogs& dialogs,
             foundation::Reporter& reporter);

    // The value of section/key in the help file of helpBase (the current language file when
    // helpBase is empty), cut to bufferSize - 1 characters; "" when absent. A missing help
    // file is announced in a message box and written as the template; the result is then "".
    std::string ReadHelpString(std::string_view helpBase, std::string_view section,
                               std::string_view key, std::int32_t bufferSize);

    // Shows page `page` of `section` in the debug window ("HELP MSG"), after a dated
    // separator when the window already holds text; an undefined page (count 0 or less) is
    // announced in a message box instead.
    void showHelp(HelpView& view, const foundation::Clock& clock, std::string_view section,
                  std::int16_t page);

private:
    LanguagePack& language_;
    foundation::IniLayer& ini_;
    foundation::Dialogs& dialogs_;
    foundation::Reporter& reporter_;
};

}  // namespace ostrel
