#pragma once
// What the editing windows' controllers need from the editor as a whole: the session with its
// tables and edit path, the dialogs, the numbered messages, the control panel's labels and the
// language's texts. EditorShell implements it; the controllers know nothing else of the shell.

#include <initializer_list>
#include <string>

#include "core/foundation/report.h"
#include "core/foundation/seams.h"
#include "core/session/session.h"

namespace ostrel {

class EditorServices {
  public:
    virtual ~EditorServices() = default;
    virtual EditorSession& session() = 0;
    virtual foundation::Dialogs& dialogs() = 0;
    virtual foundation::Reporter& reporter() = 0;
    // Message n of the catalogue, in the chosen language.
    virtual std::string message(int n) = 0;
    // The title of the editors' message boxes (message 9).
    virtual std::string msgTitle() = 0;
    // The control panel's status label, information label and "Hex ID" label.
    virtual void SetStatusText(const std::string& text) = 0;
    virtual void SetInformText(const std::string& text) = 0;
    virtual void ShowHexId(const std::string& decimalText) = 0;
    virtual void SetDebugMessage(const std::string& text) = 0; // the control panel's red label
    // A text of the chosen language file (section, key), or dflt.
    virtual std::string languageText(const std::string& section, const std::string& key,
                                     const std::string& dflt) = 0;
    // The troop editor's CheckShowMode: the layout of every troop list's lines.
    virtual bool troopShowMode() = 0;
};

// A text from the language file's section (default dflt), with %1, %2, ... replaced by args
// in order; BoxMessage: a box's refusal from "Box_Messages" (the box, the typed value, the
// range or the stored value).
inline std::string SectionMessage(EditorServices& services, const char* section, const char* key, const char* dflt,
                                  std::initializer_list<std::string> args) {
    std::string text = services.languageText(section, key, dflt);
    int n = 0;
    for (const std::string& a : args) {
        const std::string mark = "%" + std::to_string(++n);
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + a.size()))
            text.replace(at, mark.size(), a);
    }
    return text;
}

inline std::string BoxMessage(EditorServices& services, const char* key, const char* dflt,
                              std::initializer_list<std::string> args) {
    return SectionMessage(services, "Box_Messages", key, dflt, args);
}

} // namespace ostrel
