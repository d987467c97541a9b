#pragma once
// The INI layer for the editor's own files (settings INI, module registry INI, language and
// help files). Files are UTF-8; a byte-order mark is tolerated on reading and kept on writing.
//
// Semantics: section and key names match without regard to case; the value is the text after
// the first "=" with surrounding blanks removed, and one enclosing pair of single or double
// quotes is removed; an absent file, section or key reads as the default without error;
// writing an existing key replaces its line in place, a new key becomes the last line of its
// section, a new section is appended at the end of the file, a missing file is created; all
// other lines stay as they are. A file is parsed once and kept until it changes on disk (or
// this layer writes it), so reading many keys does not reparse it. Writing replaces the file
// atomically. Refused (false, gIniError set, file untouched): a section, key or value holding
// CR or LF (it would inject lines), an empty section or key, a section holding "]", a key
// holding "=" or starting with "[" (the line would read back as something else).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/report.h"

namespace foundation {

class IniLayer {
public:
    explicit IniLayer(Reporter& reporter);
    ~IniLayer();
    IniLayer(const IniLayer&) = delete;
    IniLayer& operator=(const IniLayer&) = delete;

    // The value cut to n - 1 characters (UTF-8 code points); "" when absent.
    std::string ReadString(const std::string& path, std::string_view section, std::string_view key,
                           int n = 250);
    // The leading decimal digits of the value (optional sign); 0 when absent, with
    // gIniError "Can not read the ini file!".
    std::int32_t ReadInt(const std::string& path, std::string_view section, std::string_view key);
    bool WriteString(const std::string& path, std::string_view section, std::string_view key,
                     std::string_view value);
    void ClearIniError() { gIniError.clear(); }
    // One key to set, for TextWithKeys.
    struct Key {
        std::string section;
        std::string key;
        std::string value;
    };
    // The file's text as it would be after WriteString of each key in turn, for a command that
    // writes the INI in one transaction with other files; nothing is written. nullopt (gIniError
    // set) when a key is refused, the path is empty, a link leads the file out of its folder,
    // or the file is there but cannot be read.
    std::optional<std::string> TextWithKeys(const std::string& path, const std::vector<Key>& keys);
    // Whether WriteString takes this section, key and value (see the refusals above).
    static bool Accepts(std::string_view section, std::string_view key, std::string_view value);

    // Forgets every parsed file (after files were changed behind the layer's back).
    void invalidate();

    // Text of the last failure: "INI file has not been specifyed!", "Can not read the ini
    // file!", "Failed to write to the ini file!" or a refusal of a line break.
    std::string gIniError;

private:
    struct File;
    File* load(const std::string& path);
    static std::string withKey(const File* f, std::string_view section, std::string_view key, std::string_view value);
    Reporter& reporter_;
    std::map<std::string, std::unique_ptr<File>> cache_;
};

}  // namespace foundation
