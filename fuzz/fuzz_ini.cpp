// The INI layer: read any file, write a key into it, read the key back (through the layer's
// cache and from a fresh parse) and find the value as written, or a refusal that leaves the
// file as it was. Input: file bytes, section, key, value, separated by NUL bytes.
#include <fstream>
#include <string>
#include <vector>

#include "core/foundation/files.h"
#include "core/foundation/ini.h"
#include "core/foundation/text.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_workdir.h"

namespace {

std::vector<std::string_view> splitAtNul(std::string_view s, std::size_t parts) {
    std::vector<std::string_view> out;
    while (out.size() + 1 < parts) {
        const std::size_t nul = s.find('\0');
        if (nul == std::string_view::npos) break;
        out.push_back(s.substr(0, nul));
        s.remove_prefix(nul + 1);
    }
    out.push_back(s);
    while (out.size() < parts) out.emplace_back();
    return out;
}

// The value as a read gives it back: blanks around removed, one pair of enclosing quotes too.
std::string expectedValue(std::string_view v) {
    v = foundation::TrimBlanks(v);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

void writeFile(const std::filesystem::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = splitAtNul(std::string_view(reinterpret_cast<const char*>(data), size), 4);
    const std::string_view file = parts[0], section = parts[1], key = parts[2], value = parts[3];
    const std::filesystem::path p = ostrel_fuzz::WorkDir() / "f.ini";
    const std::string path = p.string();
    writeFile(p, file);

    using ostrel_fuzz::Check;
    foundation::CollectingReporter reporter;
    foundation::IniLayer ini(reporter);
    const int big = 1 << 20;
    (void)ini.ReadString(path, section, key, big);
    (void)ini.ReadInt(path, section, key);
    const bool accepted = foundation::IniLayer::Accepts(section, key, value);
    const bool written = ini.WriteString(path, section, key, value);
    Check(written == accepted, "WriteString and Accepts disagree");
    if (!written) {
        Check(foundation::ReadFileBytes(p) == std::string(file), "a refused write changed the file");
        return 0;
    }
    const std::string want = expectedValue(value);
    const std::string got = ini.ReadString(path, section, key, big);
    Check(got == want, "the value written is not read back", want, got);
    foundation::IniLayer fresh(reporter);
    Check(fresh.ReadString(path, section, key, big) == want, "a fresh parse reads another value");
    // Writing the same again changes nothing.
    const auto once = foundation::ReadFileBytes(p);
    Check(ini.WriteString(path, section, key, value), "a second write failed");
    Check(foundation::ReadFileBytes(p) == once, "a second write of the same value changed the file");
    Check(reporter.reports.empty(), "the INI layer reported a failure");
    return 0;
}
