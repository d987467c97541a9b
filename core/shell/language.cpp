/*
 * Chooses the current language file, reads its texts and numbered messages, applies and dumps
 * window captions, and builds a template for new languages. fileFor maps a code to a file name,
 * and SetLanguage stores the full path in gLanguageFile, which ReadLanguageText, OverlayMessages
 * and the caption methods read. Until a language is chosen, those readers fall back to defaults,
 * while GetLanguageFile and LoadMessages choose one on first use. Captions are addressed the same
 * way when read and when dumped: the window name is the section, and a control array gets a
 * "<window>_<control>" section keyed by index. The IniLayer is invalidated after each direct file
 * write that succeeds.
 */
#include "core/shell/language.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

#include "core/foundation/files.h"
#include "core/foundation/text.h"
#include "core/foundation/token_stream.h"
#include "core/module/workspace.h"

namespace ostrel {

namespace {

constexpr int kLanguageTextBuffer = 127;  // ReadLanguageText: at most 126 characters
constexpr int kMessageBuffer = 250;
// Messages are asked for by 16-bit numbers; a larger count in a file cannot be shown anyway
// and must not make the catalogue grow without bound.
constexpr std::int32_t kMaxMessageNumber = 32767;

// Splits a text into lines the way a line-by-line text reading does: CR LF, CR or LF end a
// line; a final line break does not start another line.
std::vector<std::string> textLines(std::string_view text) {
    // "a\r\nb\rc\n" gives "a", "b", "c"; "a\n\nb" gives "a", "", "b"; an empty text gives no
    // lines.
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t j = text.find_first_of("\r\n", i);
        if (j == std::string_view::npos) {
            lines.emplace_back(text.substr(i));
            break;
        }
        lines.emplace_back(text.substr(i, j - i));
        i = j + 1;
        // A CR directly followed by LF counts as one break, not two.
        if (text[j] == '\r' && i < text.size() && text[i] == '\n') ++i;
    }
    return lines;
}

struct CaptionEntry {
    std::string section;
    std::string key;
    std::string value;
};

// Entries come in the order ApplyCaptions reads them: the window caption first, then each
// captioned control. In window "Form1", control "cmdGo" at array index 2 becomes section
// "Form1_cmdGo", key "2"; a control outside an array becomes section "Form1", key "cmdGo".
std::vector<CaptionEntry> captionEntries(const CaptionWindow& window) {
    std::vector<CaptionEntry> out;
    const std::string name = window.windowName();
    out.push_back({name, "Caption", window.caption()});
    const int n = window.controlCount();
    for (int pos = 0; pos < n; ++pos) {
        if (!TakesCaption(window.controlKind(pos))) continue;
        const int index = ControlIndex(window, pos);
        if (index >= 0)
            out.push_back({name + "_" + window.controlName(pos), std::to_string(index),
                           window.controlCaption(pos)});
        else
            out.push_back({name, window.controlName(pos), window.controlCaption(pos)});
    }
    return out;
}

// The file that a series of WriteString calls would leave when it starts without a file:
// sections in the order they first appear, each key on its line of its section in the order
// it first appears, a later value of the same key replacing the earlier one.
std::string iniTextOf(const std::vector<CaptionEntry>& entries) {
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> keys;
        std::unordered_map<std::string, std::size_t> index;
    };
    std::vector<Section> sections;
    std::unordered_map<std::string, std::size_t> sectionIndex;
    for (const auto& e : entries) {
        // Sections and keys match ignoring ASCII case and surrounding blanks, and the first
        // spelling seen is the one written; "Form1" followed by " form1 " makes one section named
        // "Form1".
        const std::string sl = foundation::ToLowerAscii(foundation::TrimBlanks(e.section));
        auto [it, added] = sectionIndex.emplace(sl, sections.size());
        if (added) sections.push_back({e.section, {}, {}});
        Section& s = sections[it->second];
        const std::string kl = foundation::ToLowerAscii(foundation::TrimBlanks(e.key));
        auto [kit, kadded] = s.index.emplace(kl, s.keys.size());
        if (kadded)
            s.keys.emplace_back(e.key, e.value);
        else
            s.keys[kit->second].second = e.value;
    }
    std::string out;
    for (const auto& s : sections) {
        out += "[" + s.name + "]\r\n";
        for (const auto& [k, v] : s.keys) out += k + "=" + v + "\r\n";
    }
    return out;
}

}  // namespace

bool TakesCaption(ControlKind kind) { return kind != ControlKind::Other; }

int ControlIndex(const CaptionWindow& window, int position) {
    // Out-of-range positions and any negative array index both come back as -1.
    if (position < 0 || position >= window.controlCount()) return -1;
    const int i = window.controlArrayIndex(position);
    return i >= 0 ? i : -1;
}

std::string_view LanguageButtonCode(int index) {
    switch (index) {
    case 0: return "cns";
    case 1: return "en";
    case 2: return "cnt";
    // Any other index gives an empty code, which fileFor turns into "lang_cns.ini".
    default: return "";
    }
}

LanguagePack::LanguagePack(foundation::IniLayer& ini, foundation::Reporter& reporter,
                           std::string appFolder)
    : ini_(ini), reporter_(reporter), appFolder_(std::move(appFolder)) {
    // An empty folder stays empty, so file names are then used without a folder.
    if (!appFolder_.empty() && !foundation::IsSeparator(appFolder_.back()))
        appFolder_ += kPathSeparator;
}

std::string LanguagePack::fileFor(std::string_view code) const {
    static const char* const kEnglish[] = {"English", "eng", "en"};
    static const char* const kSimplified[] = {"Chinese(Simplify)", "cn_s", "cns", "gb",
                                              "CNS", "GB", "ZH", "zh"};
    static const char* const kTraditional[] = {"Chinese(Traditional)", "cnt", "big5", "CNT", "BIG5"};
    auto in = [code](const auto& list) {
        return std::any_of(std::begin(list), std::end(list),
                           [code](const char* c) { return code == c; });
    };
    // Codes compare exactly, so "En" matches none of the lists and goes on to the file lookup
    // below.
    if (code.empty() || in(kSimplified)) return "lang_cns.ini";
    if (in(kEnglish)) return "lang_eng.ini";
    if (in(kTraditional)) return "lang_cnt.ini";
    // The code comes from the settings INI (and from the game's language.txt): it may only
    // name a file beside the program, never a path elsewhere.
    if (code.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos &&
        code.find("..") == std::string_view::npos) {
        std::string name = "lang_" + std::string(code) + ".ini";
        if (FileExists(appFolder_ + name)) return name;
    }
    return "lang_cns.ini";
}

void LanguagePack::SetLanguage(std::string_view code) {
    try {
        gLanguageFile = appFolder_ + fileFor(code);
    } catch (const std::exception&) {
        // gLanguageFile stays as it was.
    }
}

std::string LanguagePack::GetLanguageFile(std::string_view code) {
    // The code matters only while no file is set; after that, later codes are ignored.
    if (gLanguageFile.empty()) SetLanguage(code);
    return gLanguageFile;
}

std::string LanguagePack::SwitchLanguage(std::string_view code) {
    SetLanguage(code);
    return gLanguageFile;
}

std::string LanguagePack::ReadLanguageText(std::string_view section, std::string_view key,
                                           std::string_view defaultText) {
    try {
        // Without a current file nothing is read. An empty value also gives the default, so a
        // language file cannot blank out a text.
        if (gLanguageFile.empty() || !FileExists(gLanguageFile)) return std::string(defaultText);
        std::string v = ini_.ReadString(gLanguageFile, section, key, kLanguageTextBuffer);
        if (!v.empty()) return v;
    } catch (const std::exception&) {
    }
    return std::string(defaultText);
}

void LanguagePack::ApplyCaptions(CaptionWindow& window) {
    const std::string name = window.windowName();
    try {
        // The current caption is the default, so a window missing from the language file keeps its
        // caption.
        window.setCaption(ReadLanguageText(name, "Caption", window.caption()));
    } catch (const std::exception&) {
    }
    const int n = window.controlCount();
    for (int pos = 0; pos < n; ++pos) {
        // Each control has its own try, so a failure on one control does not stop the rest.
        try {
            if (!TakesCaption(window.controlKind(pos))) continue;
            const int index = ControlIndex(window, pos);
            const std::string current = window.controlCaption(pos);
            const std::string text =
                index >= 0 ? ReadLanguageText(name + "_" + window.controlName(pos),
                                              std::to_string(index), current)
                           : ReadLanguageText(name, window.controlName(pos), current);
            if (text != current) window.setControlCaption(pos, text);
        } catch (const std::exception&) {
            // A control whose caption cannot be read or set is skipped.
        }
    }
}

void LanguagePack::DumpCaptions(CaptionWindow& window, const std::string& iniPath) {
    std::vector<CaptionEntry> entries;
    try {
        // If the window cannot be listed, nothing is written.
        entries = captionEntries(window);
    } catch (const std::exception&) {
        return;
    }
    // Entries the IniLayer would not accept are dropped before either write path.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const CaptionEntry& e) {
                                     return !foundation::IniLayer::Accepts(e.section, e.key, e.value);
                                 }),
                  entries.end());
    if (!FileExists(iniPath)) {
        // A new file takes every caption in one write (hundreds of separate writes would
        // each replace the whole file); the text is what those writes would have left.
        if (foundation::AtomicWriteFile(PathFromUtf8(iniPath), iniTextOf(entries))) {
            ini_.invalidate();
            return;
        }
    }
    for (const auto& e : entries) ini_.WriteString(iniPath, e.section, e.key, e.value);
}

void LanguagePack::readCatalogue(const std::string& file, MessageCatalogue& catalogue, bool overlay) {
    try {
        const std::string countText = ini_.ReadString(file, "MsgConf", "count", kMessageBuffer);
        // A count that does not parse becomes 0, so MsgConf/0 is still read; a count of 3 reads
        // keys 0 to 3, four texts.
        std::int32_t count = foundation::IntegerToken(countText).value_or(0);
        if (count > kMaxMessageNumber) {
            foundation::logErr(reporter_, "MdlLanMgr", "LoadMessages", foundation::err::Overflow,
                               foundation::ErrorDescription(foundation::err::Overflow));
            count = kMaxMessageNumber;
        }
        // A full load clears first and then pushes every text, empty ones included, so message n
        // sits at index n.
        if (!overlay) catalogue.gMessages.clear();
        for (std::int32_t n = 0; n <= count; ++n) {
            std::string text = ini_.ReadString(file, "MsgConf", std::to_string(n), kMessageBuffer);
            const auto at = static_cast<std::size_t>(n);
            if (!overlay) {
                catalogue.gMessages.push_back(std::move(text));
            } else if (!text.empty()) {
                // An overlay grows the catalogue when its file has more messages, and the gaps it
                // opens stay empty.
                if (catalogue.gMessages.size() <= at) catalogue.gMessages.resize(at + 1);
                catalogue.gMessages[at] = std::move(text);
            }
        }
    } catch (const std::exception&) {
        // Every failure is ignored: the catalogue keeps what it got.
    }
}

void LanguagePack::LoadMessages(MessageCatalogue& catalogue) {
    // GetLanguageFile("") reads the current file, and first chooses "lang_cns.ini" when no
    // language is set yet.
    readCatalogue(GetLanguageFile(""), catalogue, false);
    // The lookup captures this, so keyed texts follow whatever gLanguageFile holds at lookup time.
    catalogue.lookup = [this](std::string_view section, std::string_view key, std::string_view dflt) {
        return ReadLanguageText(section, key, dflt);
    };
}

void LanguagePack::OverlayMessages(MessageCatalogue& catalogue) {
    if (gLanguageFile.empty() || !FileExists(gLanguageFile)) return;
    readCatalogue(gLanguageFile, catalogue, true);
}

void LanguagePack::ReloadMessages(MessageCatalogue& catalogue) {
    // fileFor("") gives "lang_cns.ini" in the program folder; it is read without changing
    // gLanguageFile, and the overlay then lays the chosen language over it.
    readCatalogue(appFolder_ + fileFor(""), catalogue, false);
    OverlayMessages(catalogue);
}

bool LanguagePack::CreateNewLanguageTemplate(const std::vector<CaptionWindow*>& windows) {
    const std::string path = appFolder_ + "lang_new.ini";
    try {
        if (FileExists(path)) return false;
        // The first dump creates the file in one write; later windows write entry by entry into
        // it.
        for (CaptionWindow* w : windows)
            if (w) DumpCaptions(*w, path);
        const std::string basePath = appFolder_ + "baseMsgConf.ini";
        const auto base = foundation::ReadFileBytes(PathFromUtf8(basePath));
        // Without baseMsgConf.ini the call returns false, with the dumped captions already in the
        // file.
        if (!base) {
            foundation::logErr(reporter_, "Form2", "cmdLanguage_Click", foundation::err::FileNotFound,
                               foundation::ErrorDescription(foundation::err::FileNotFound));
            return false;
        }
        const auto dumped = foundation::ReadFileBytes(PathFromUtf8(path));
        std::string text;
        // Both parts are rejoined with CR LF whatever their original line ends, with two blank
        // lines between them and one at the end.
        for (const auto& line : textLines(*base)) text += line + "\r\n";
        text += "\r\n\r\n";
        // With no windows given, no file was dumped, and only the base lines are written.
        if (dumped)
            for (const auto& line : textLines(*dumped)) text += line + "\r\n";
        text += "\r\n";
        std::string why;
        if (!foundation::AtomicWriteFile(PathFromUtf8(path), text, &why)) {
            foundation::logErr(reporter_, "Form2", "cmdLanguage_Click", foundation::err::PathFileAccess,
                               foundation::ErrorDescription(foundation::err::PathFileAccess));
            return false;
        }
        ini_.invalidate();
        return true;
    } catch (const std::exception& e) {
        foundation::logErr(reporter_, "Form2", "cmdLanguage_Click", 51, e.what());
    }
    return false;
}

}  // namespace ostrel
