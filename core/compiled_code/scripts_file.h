#pragma once
// The layout of a compiled scripts.txt: a header line "scriptsfile version N", the number of
// scripts, then per script a name line (the name and a number) and one line holding its
// operation block.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/report.h"

namespace pyrnik {

struct CompiledScript {
    std::string name;        // the first word of the name line
    std::string_view block;  // the operation block line, a view into the file's bytes
    std::size_t lineNumber;  // 1-based line of the name line
};

struct ScriptsFile {
    std::vector<CompiledScript> scripts;
    std::int32_t declared = 0;  // the count on the second line
    bool complete = false;      // a header, a count and every declared script were found
};

// Splits the bytes of scripts.txt (lines end at CR LF or LF; empty lines are skipped).
// A missing header, a bad count, or fewer scripts than declared is reported (module
// "ScriptsFile", procedure "ReadScriptsFile") and the scripts found so far are returned.
ScriptsFile ReadScriptsFile(std::string_view bytes, foundation::Reporter& reporter);

}  // namespace pyrnik
