// The operation catalogue and block conversion. The input is a catalogue (header_operations.py
// text) and a block, separated by the first NUL byte; the first byte picks the digit length.
#include <string>

#include "core/compiled_code/catalogue.h"
#include "core/compiled_code/conversion.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int L = data[0] % 24;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t nul = rest.find('\0');
    const std::string_view catalogueText = rest.substr(0, nul);
    const std::string_view block = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);

    using ostrel_fuzz::Check;
    pyrnik::ConverterState state;
    foundation::CollectingReporter reporter;
    const pyrnik::CatalogueLoad load = pyrnik::loadOperationCodeFromBytes(state, catalogueText, reporter);
    if (load.loaded) {
        Check(load.listLines.size() == state.catalogue.gOPInfo().size(), "list and catalogue differ in size");
        for (const auto& op : state.catalogue.gOPInfo()) {
            const std::string* name = state.catalogue.lookupName(op.code);
            Check(name != nullptr, "a catalogue code is not found again");
        }
    }
    // The block alone, and the whole input as a block (the catalogue text is no block).
    for (const std::string_view input : {block, rest}) {
        foundation::CollectingReporter r;
        const pyrnik::ConversionResult c = pyrnik::ConvertBlock(state, input, L, r);
        Check(c.converted >= 0 && (c.declared < 0 || c.converted <= c.declared), "more converted than declared");
        // A negative count declares no operation.
        if (c.completed)
            Check(c.converted == (c.declared > 0 ? c.declared : 0) && !c.unknownCode,
                  "completed but not all converted");
        // A block that did not convert as written always says why.
        if (!c.completed && !c.unknownCode)
            Check(!c.malformed.empty() || !r.reports.empty(), "a conversion stopped without a word");
        if (!c.malformed.empty()) Check(c.malformedAt <= input.size(), "the malformed word lies outside the input");
        if (c.unknownCode) {
            Check(c.failedAt <= input.size(), "the failing code lies outside the input");
            (void)pyrnik::InputAfterUnknownCode(input, c);
        }
    }
    return 0;
}
