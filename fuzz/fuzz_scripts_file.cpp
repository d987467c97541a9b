// scripts.txt splitting: whatever the bytes, the scripts found are views into them, in order,
// never more than declared, and every one when the file is complete.
#include <string>

#include "core/compiled_code/scripts_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    foundation::CollectingReporter reporter;
    const pyrnik::ScriptsFile f = pyrnik::ReadScriptsFile(bytes, reporter);
    using ostrel_fuzz::Check;
    if (f.complete) {
        Check(f.scripts.size() == static_cast<std::size_t>(f.declared), "a complete file lacks scripts");
    } else {
        Check(!reporter.reports.empty(), "an incomplete scripts.txt was not reported");
    }
    Check(f.declared < 0 || f.scripts.size() <= static_cast<std::size_t>(f.declared),
          "more scripts than declared");
    std::size_t lastLine = 0;
    const char* end = bytes.data() + bytes.size();
    for (const auto& s : f.scripts) {
        Check(s.block.empty() || (s.block.data() >= bytes.data() && s.block.data() + s.block.size() <= end),
              "a block is not a view into the file");
        Check(s.lineNumber > lastLine, "scripts out of order");
        lastLine = s.lineNumber;
    }
    return 0;
}
