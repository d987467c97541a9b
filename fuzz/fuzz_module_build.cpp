// The way back from the pseudo source: a compiled file decoded (readable or exact forms, with
// a small name table), then built over itself without an edit. Whatever the bytes, the build
// does not crash, and when it builds, it gives the file back byte for byte. The first byte
// picks the file kind, the form and the digit length; the rest is the file.
#include <string>

#include "core/compiled_code/catalogue.h"
#include "core/compiled_code/module_build.h"
#include "core/compiled_code/module_decode.h"
#include "core/compiled_code/module_names.h"
#include "core/foundation/files.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Setup {
    pyrnik::ConverterState state;
    pyrnik::ModuleNames names;
    Setup() {
        foundation::NullReporter quiet;
        if (const auto cat = foundation::ReadFileBytes(PYRNIK_SHIPPED_CATALOGUE))
            pyrnik::loadOperationCodeFromBytes(state, *cat, quiet);
        // A few ids per tag, one of them twice, so names, plain names and candidates all occur.
        for (unsigned tag = 2; tag < pyrnik::kNameTables; ++tag) {
            if (tag == pyrnik::kTagLocalVariable) continue;
            for (const char* n : {"a", "b", "c"}) names.add(tag, "id" + std::to_string(tag) + "_", n);
        }
        names.add(5, "", "id4_a");
        names.indexIds();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    if (size == 0) return 0;
    const auto& files = pyrnik::DecodableFiles();
    const std::string file(files[data[0] % files.size()].file);
    const bool exact = (data[0] / files.size()) % 2 == 1;
    const int L = 3 + static_cast<int>(data[0] / (2 * files.size())) % 4;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    pyrnik::ConverterState state = setup.state;
    state.sourceForms = exact;
    foundation::NullReporter quiet;
    const pyrnik::DecodedFile d = pyrnik::DecodeModuleFile(state, file, bytes, &setup.names, L, quiet);
    if (!d.complete) return 0;
    pyrnik::SourceBuilder builder(state.catalogue, setup.names);
    builder.setDigitLength(L);
    const pyrnik::BuiltFile b = builder.buildFile(file, d.text, bytes);
    if (!b.errors.empty()) {
        ostrel_fuzz::Check(b.bytes.empty(), "a build with errors gave bytes");
        return 0;
    }
    ostrel_fuzz::Check(b.bytes == bytes, "decode then build changed the file", bytes, b.bytes);
    ostrel_fuzz::Check(!b.changed, "an unedited build says it changed");
    return 0;
}
