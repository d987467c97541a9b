#pragma once
// The names of a module's objects, read from its compiled files: the n-th record of
// troops.txt is troop n, and so on. A tagged reference (tag x 2^56 + number) is written with
// the id the module source gives that object ("trp_player", "$g_talk_troop",
// "script_game_start") instead of its number.

#include <array>
#include <functional>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/foundation/report.h"

namespace pyrnik {

inline constexpr unsigned kTagCount = 0x18;
inline constexpr unsigned kTagRegister = 0x01;
inline constexpr unsigned kTagVariable = 0x02;
inline constexpr unsigned kTagLocalVariable = 0x11;
// Animations have no tag (the compiled code writes them as plain numbers), but actions.txt
// names them; their table sits after the tags'.
inline constexpr unsigned kNamesAnimation = 0x18;
inline constexpr unsigned kNameTables = 0x19;

// Per tag, number -> id as the module source writes it (without quotes). The ids of a tag
// are kept end to end in one text with an offset each, so a table costs about the size of
// its files (a 50 MB variables.txt of short names is not 30 bytes of string per line).
class ModuleNames {
public:
    // Ids longer than this are not a name anyone writes; they stay unnamed, so that every
    // reference costs a bounded length in the output.
    static constexpr std::size_t kMaxIdLength = 1024;

    // The id of a number, or nullopt when the table has none for it.
    std::optional<std::string_view> name(unsigned tag, std::uint64_t number) const {
        if (tag >= kNameTables || number >= tags_[tag].ends.size()) return std::nullopt;
        const Ids& t = tags_[tag];
        const auto i = static_cast<std::size_t>(number);
        const std::size_t from = i == 0 ? 0 : t.ends[i - 1];
        if (t.ends[i] == from) return std::nullopt;  // an id too long to show
        return std::string_view(t.text).substr(from, t.ends[i] - from);
    }
    // How many records of the tag have a number (named or not).
    std::size_t count(unsigned tag) const { return tag < kNameTables ? tags_[tag].ends.size() : 0; }
    // Appends the id of the next record: prefix and rest. false (and the record keeps its
    // number, unnamed) when it is longer than kMaxIdLength or the table is full.
    bool add(unsigned tag, std::string_view prefix, std::string_view rest);
    void clear(unsigned tag);
    // Room for the ids of a file read at once.
    void reserve(unsigned tag, std::size_t bytes, std::size_t ids);
    std::size_t total() const;
    // Bytes held by the tables (for the benchmark).
    std::size_t bytes() const;

    // Names read back (pyrnik-cli build): every object an id names. indexIds() builds the
    // index once the tables are read; until then nothing is found and every id is unique.
    struct Ref {
        unsigned tag;
        std::uint64_t number;
    };
    void indexIds();
    bool indexed() const { return indexed_; }
    const std::vector<Ref>* find(std::string_view id) const;
    // Whether the id of (tag, number) names that object only, so it reads back to it.
    bool uniqueId(unsigned tag, std::uint64_t number) const;

private:
    struct Ids {
        std::string text;
        std::vector<std::uint32_t> ends;  // end of each id in text
    };
    std::array<Ids, kNameTables> tags_;
    struct IdHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::vector<Ref>, IdHash, std::equal_to<>> byId_;
    bool indexed_ = false;
};

// The files that name the objects of one tag, in the order they are read.
struct NameFile {
    unsigned tag;
    std::string_view file;
};
const std::vector<NameFile>& NameFiles();

// Reads the ids of one compiled file (given by its file name, e.g. "troops.txt") into the
// table of its tag. A file that is not what its name says, or that ends before its declared
// count, gives one report naming the file; the ids read before the fault are kept, since
// their numbers are still right. false for such a file and for a name not in NameFiles().
bool ReadNameFile(std::string_view file, std::string_view bytes, ModuleNames& names,
                  foundation::Reporter& reporter);

// Every file of NameFiles() that exists in folder. A missing or unreadable file leaves its
// tag unnamed, with one report naming the file (module "ModuleNames", procedure
// "LoadModuleNames").
ModuleNames LoadModuleNames(const std::filesystem::path& folder, foundation::Reporter& reporter);

// How many tagged references a named conversion wrote with a name, and how many kept their
// number (no table for the tag, or a number past its end), per tag.
struct NameCounts {
    std::array<std::uint64_t, kTagCount> named{};
    std::array<std::uint64_t, kTagCount> unnamed{};
    std::uint64_t namedPlain = 0;     // plain numbers named by the kind their operation takes
    std::uint64_t namedInferred = 0;  // of those, named by what a local or a script parameter carries
    void add(const NameCounts& o) {
        namedPlain += o.namedPlain;
        namedInferred += o.namedInferred;
        for (unsigned t = 0; t < kTagCount; ++t) {
            named[t] += o.named[t];
            unnamed[t] += o.unnamed[t];
        }
    }
};

}  // namespace pyrnik
