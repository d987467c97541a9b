#pragma once
// The names of a module's objects, read from its compiled files: the n-th record of
// troops.txt is troop n, and so on. A tagged reference (tag x 2^56 + number) is written with
// the id the module source gives that object ("trp_player", "$g_talk_troop",
// "script_game_start") instead of its number.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/report.h"

namespace pyrnik {

inline constexpr unsigned kTagCount = 0x18;
inline constexpr unsigned kTagRegister = 0x01;
inline constexpr unsigned kTagVariable = 0x02;
inline constexpr unsigned kTagLocalVariable = 0x11;

// Per tag, number -> id as the module source writes it (without quotes).
class ModuleNames {
public:
    // The id of a number, or nullptr when the table has none for it.
    const std::string* name(unsigned tag, std::uint64_t number) const {
        if (tag >= kTagCount || number >= ids_[tag].size()) return nullptr;
        return &ids_[tag][static_cast<std::size_t>(number)];
    }
    const std::vector<std::string>& ids(unsigned tag) const { return ids_.at(tag); }
    std::vector<std::string>& ids(unsigned tag) { return ids_.at(tag); }
    std::size_t total() const;

private:
    std::array<std::vector<std::string>, kTagCount> ids_;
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
    std::uint64_t namedPlain = 0;  // plain numbers named by the kind their operation takes
    void add(const NameCounts& o) {
        namedPlain += o.namedPlain;
        for (unsigned t = 0; t < kTagCount; ++t) {
            named[t] += o.named[t];
            unnamed[t] += o.unnamed[t];
        }
    }
};

}  // namespace pyrnik
