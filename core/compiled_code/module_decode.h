#pragma once
// A whole module at once: every compiled file that holds operation blocks (scripts,
// triggers, menus, mission templates, presentations, scene props, dialogs, item triggers)
// decoded into one readable file each, in a layout close to the module source, with the
// module's names where it has them.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/compiled_code/catalogue.h"
#include "core/compiled_code/kind_inference.h"
#include "core/compiled_code/module_names.h"
#include "core/foundation/report.h"

namespace pyrnik {

// A compiled file that holds operation blocks and the name of its readable file.
struct DecodableFile {
    std::string_view file;    // "scripts.txt"
    std::string_view output;  // "scripts.py"
};
const std::vector<DecodableFile>& DecodableFiles();
// nullptr when the file is not one of them.
const DecodableFile* FindDecodableFile(std::string_view file);

// The first line of a file decoded with ConverterState::sourceForms and names: what its
// forms mean, and for pyrnik-cli build that a quoted name there is a reference only.
inline constexpr std::string_view kExactFormsLine =
    "# exact forms: \"name\" is a reference, a bare name the object's plain number";

struct DecodedFile {
    std::string text;               // the readable file, LF line ends
    std::int64_t declared = 0;      // records the file declares
    std::int64_t records = 0;       // records read
    std::int64_t blocks = 0;        // operation blocks converted
    std::int64_t failedBlocks = 0;  // blocks that stopped at an unknown code or a conversion error
    bool complete = false;          // every declared record was read
    std::vector<std::string> problems;  // one line each: where and what
    std::vector<std::string> unknownCodes;  // operation codes without a catalogue name, written as numbers
    NameCounts counts;              // tagged references with and without a name
};

// Decodes the bytes of one compiled file (its file name chooses the layout). names may be
// null: every reference then keeps its number, as the block conversion writes it. A record
// that does not read ends the file with a problem naming the record; the text so far is kept.
// kinds, when given with names, names plain numbers through what locals and script
// parameters carry (every file analysed into it first, then solved); why adds to each line
// with such names a comment saying where their kinds came from.
DecodedFile DecodeModuleFile(ConverterState& state, std::string_view file, std::string_view bytes,
                             const ModuleNames* names, int L, foundation::Reporter& reporter,
                             const ModuleKinds* kinds = nullptr, bool why = false);

// Every operation block of one compiled file in order, as the decoder meets them.
void ForEachBlock(std::string_view file, std::string_view bytes, const std::function<void(std::string_view)>& visit);

// A dialog line's partner word as the decoder writes it (plyr|"trp_x", anyone, ...).
std::string DialogPartnerText(std::string_view word, const ModuleNames* names);

// Reads the operation blocks of one compiled file into kinds, in the order DecodeModuleFile
// meets them (scripts.txt gives each block its script's number). Files that do not read are
// analysed up to where they stop, as they are decoded.
void AnalyseModuleFile(ModuleKinds& kinds, std::string_view file, std::string_view bytes);

}  // namespace pyrnik
