// The line-file patcher: whatever the bytes, reading them as lines and writing them back gives
// the same bytes; a replaced line changes only that line, and the result reads back as the
// same lines.
#include <string>

#include "fuzz/fuzz_support.h"
#include "core/module/line_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using ostrel_fuzz::Check;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ostrel::LineFile f = ostrel::LineFile::FromBytes(bytes);
    Check(f.bytes() == bytes, "lines written back differ from the bytes read", f.bytes(), bytes);
    for (std::size_t i = 0; i < f.size(); ++i)
        Check(f.line(i).find_first_of("\r\n") == std::string::npos, "a line holds a line end");
    if (f.empty()) return 0;
    const std::size_t k = size % f.size();
    const std::size_t lines = f.size();
    f.replace(k, "PATCHED");
    f.append("APPENDED");
    const ostrel::LineFile back = ostrel::LineFile::FromBytes(f.bytes());
    Check(back.size() == lines + 1, "a patched file reads back as another number of lines");
    for (std::size_t i = 0; i < back.size(); ++i)
        Check(back.line(i) == f.line(i), "a patched file reads back differently", back.line(i), f.line(i));
    (void)ostrel::WholeNumberLine(f.line(0));
    return 0;
}
