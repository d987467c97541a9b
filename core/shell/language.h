#pragma once
// Language packs: which language file is current, the numbered message catalogue read from
// it, and the captions of the windows. The windows stay behind CaptionWindow so that this
// code needs no toolkit; the control panel hands its real windows in, tests hand in fakes.

#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/ini.h"
#include "core/foundation/report.h"
#include "core/module/messages.h"

namespace ostrel {

// The kinds of controls a window holds, as far as captions are concerned.
enum class ControlKind {
    CommandButton,
    Label,
    OptionButton,
    CheckBox,
    Frame,
    Other,  // text boxes, lists, sliders, pictures, tab strips: they keep their texts
};

// True for the kinds whose captions come from a language file. Frames are among them: the
// troop editor's frames are named in the language files so that a translated editor shows
// no frame title in the designed language.
bool TakesCaption(ControlKind kind);

// A window as the language layer sees it: a name (the section of its captions), a caption,
// and its controls in the order the window created them (its control list).
class CaptionWindow {
public:
    virtual ~CaptionWindow() = default;
    virtual std::string windowName() const = 0;
    virtual std::string caption() const = 0;
    virtual void setCaption(const std::string& text) = 0;
    virtual int controlCount() const = 0;
    virtual std::string controlName(int position) const = 0;
    // Index of the control in its control array; -1 when it is not part of one.
    virtual int controlArrayIndex(int position) const = 0;
    virtual ControlKind controlKind(int position) const = 0;
    virtual std::string controlCaption(int position) const = 0;
    virtual void setControlCaption(int position, const std::string& text) = 0;
};

// The control's index in its control array, -1 when it is not in an array (or the position
// is outside the control list).
int ControlIndex(const CaptionWindow& window, int position);

// Language codes of the control panel's three language buttons.
std::string_view LanguageButtonCode(int index);

class LanguagePack {
public:
    // appFolder: the program's folder; a separator is added when it does not end with one.
    LanguagePack(foundation::IniLayer& ini, foundation::Reporter& reporter, std::string appFolder);

    // The program's folder followed by a separator.
    const std::string& AppFolder() const { return appFolder_; }

    // Chooses the language file for a code (exact, case-sensitive comparison): empty and the
    // Chinese (simplified) codes give "lang_cns.ini", the English codes "lang_eng.ini", the
    // Chinese (traditional) codes "lang_cnt.ini", any other code X "lang_X.ini" when that
    // file exists in the program folder and "lang_cns.ini" otherwise.
    void SetLanguage(std::string_view code);
    // gLanguageFile, after SetLanguage(code) when no language was chosen yet.
    std::string GetLanguageFile(std::string_view code);
    // gLanguageFile after SetLanguage(code).
    std::string SwitchLanguage(std::string_view code);

    // The value of section/key in the current language file (at most 126 characters), or
    // the default when the file, the key or a non-empty value is missing.
    std::string ReadLanguageText(std::string_view section, std::string_view key,
                                 std::string_view defaultText);

    // The window's caption and its controls' captions from the current language file; an
    // absent or empty value leaves a caption as it is.
    void ApplyCaptions(CaptionWindow& window);
    // Writes the window's current captions into an INI file in the language-file layout
    // (window name as section, "Caption", control names, "<window>_<array>" sections keyed
    // by index). Captions holding a line break cannot be stored and are skipped.
    void DumpCaptions(CaptionWindow& window, const std::string& iniPath);

    // Fills the catalogue from the default language file (GetLanguageFile with no code):
    // MsgConf/count, then MsgConf/0 .. MsgConf/count. Failures are ignored. The catalogue's
    // keyed texts then come from the current language file (ReadLanguageText), so this pack
    // must outlive the catalogue's use.
    void LoadMessages(MessageCatalogue& catalogue);
    // Lays the messages of the current language file over the catalogue: every number that
    // file gives a non-empty text for takes that text; the others keep theirs. Run after a
    // language is chosen, so that the numbered messages follow the chosen language too.
    void OverlayMessages(MessageCatalogue& catalogue);
    // The default file's catalogue with the current language file's texts laid over it.
    void ReloadMessages(MessageCatalogue& catalogue);

    // The control panel's "cn-s" button creates "lang_new.ini" once, as a template for a new
    // language: the captions of the given windows, preceded by the lines of baseMsgConf.ini.
    // Returns true when it created the file; false when it existed already or failed
    // (failures are reported with module "Form2", procedure "cmdLanguage_Click").
    bool CreateNewLanguageTemplate(const std::vector<CaptionWindow*>& windows);

    // Full path of the current language file; empty until a language is chosen.
    std::string gLanguageFile;

private:
    std::string fileFor(std::string_view code) const;
    void readCatalogue(const std::string& file, MessageCatalogue& catalogue, bool overlay);

    foundation::IniLayer& ini_;
    foundation::Reporter& reporter_;
    std::string appFolder_;
};

}  // namespace ostrel
