// Times the conversion of every operation block of a compiled scripts.txt against a plain
// read of the same file.
//   bench_converter scripts.txt [header_operations.py]
// The catalogue defaults to the one that ships beside the programs.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/timing.h"
#include "core/compiled_code/catalogue.h"
#include "core/compiled_code/conversion.h"
#include "core/compiled_code/scripts_file.h"
#include "core/foundation/files.h"
#include "core/foundation/report.h"

namespace fs = std::filesystem;
using ostrel_bench::Clock;

namespace {

using ostrel_bench::bestSeconds;

// Every operation of every block in one block: the words after each block's count, behind
// the sum of the counts. Shows that one big block costs what many small ones do.
std::string OneBigBlock(const pyrnik::ScriptsFile& f, long long& ops) {
    // The result is one block: the sum of every block's operation count, then each block's words
    // after its count. For example, blocks "2 a b" and "1 c" give a count of 3 and a body made of
    // each block's remainder, with a space after each.
    std::string body;
    ops = 0;
    for (const pyrnik::CompiledScript& s : f.scripts) {
        // The position is 1-based. The substr below takes pos - 1 as the index, so after ScanWord
        // moves pos past the count, the copy starts just after the count word.
        std::int32_t pos = 1;
        const pyrnik::ScannedWord count = pyrnik::ScanWord(s.block, pos);
        // A block whose count word is empty adds 0 to the operation total.
        ops += std::stoll(std::string(count.word.empty() ? "0" : count.word));
        // When the count reached the end of the block, nothing follows it, so the block adds only
        // the separator below.
        if (!count.reachedEnd) body += s.block.substr(static_cast<std::size_t>(pos - 1));
        // Without this space, the last word of one block would run into the first word of the
        // next.
        body += ' ';
    }
    // The summed count goes first, so the joined text has the same shape as any single block: a
    // count, then its operations.
    return std::to_string(ops) + " " + body;
}

}  // namespace

int main(int argc, char** argv) {
    // Every setup failure (no argument, unreadable file, unloadable catalogue) exits 2. Exit 1 is
    // left for a failed conversion.
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_converter scripts.txt [header_operations.py]\n");
        return 2;
    }
    const fs::path file = argv[1];
    const std::string catalogue = argc > 2 ? argv[2] : PYRNIK_SHIPPED_CATALOGUE;
    // This read gives the file size and, after the timings, the text for the one-big-block case,
    // so neither is read inside a timed run.
    const std::optional<std::string> probe = foundation::ReadFileBytes(file);
    if (!probe) {
        std::fprintf(stderr, "cannot read %s\n", file.string().c_str());
        return 2;
    }
    // The size is given in binary megabytes (1024 × 1024 bytes).
    const double mb = static_cast<double>(probe->size()) / (1024.0 * 1024.0);

    foundation::CollectingReporter rep;
    foundation::NullReporter quiet;
    pyrnik::ConverterState state;
    // Stands in for the user while the catalogue loads. Messages go to stderr, every OK/Cancel
    // question gets false, no file is chosen, and ending the program does nothing. Loading never
    // waits on anyone.
    struct NoDialogs final : foundation::Dialogs {
        void messageBox(const std::string& t, const std::string&) override { std::fprintf(stderr, "%s\n", t.c_str()); }
        bool askOkCancel(const std::string&, const std::string&) override { return false; }
        std::string openFile(const std::string&, const std::string&, const std::string&) override { return {}; }
        void endProgram() override {}
    } dialogs;
    // Load messages are collected in rep. The conversions below report to the quiet reporter, so
    // printing does not add to their times.
    if (!pyrnik::loadOperationCode(state, catalogue, {}, rep, dialogs).loaded) {
        std::fprintf(stderr, "cannot load the catalogue %s\n", catalogue.c_str());
        return 2;
    }

    // Every timed run adds a result to sink, and the exit status compares it, so the work cannot
    // be dropped as unused.
    std::size_t sink = 0;
    // The baseline reads the bytes and makes one pass over them counting separators. This is the
    // least any tokenising pass would cost.
    const double readS = bestSeconds(5, [&] {
        const auto bytes = foundation::ReadFileBytes(file);
        if (!bytes) return;
        std::size_t seps = 0;
        for (char c : *bytes) seps += (c == ' ' || c == '\r' || c == '\n');
        sink += seps;
    });

    std::size_t scripts = 0, failed = 0, outBytes = 0, ops = 0;
    const double convS = bestSeconds(5, [&] {
        const auto bytes = foundation::ReadFileBytes(file);
        if (!bytes) return;
        const pyrnik::ScriptsFile f = pyrnik::ReadScriptsFile(*bytes, quiet);
        scripts = f.scripts.size();
        // The counters are reset inside each run, so the printed figures describe one conversion
        // of the file, not five added together.
        failed = outBytes = ops = 0;
        for (const pyrnik::CompiledScript& s : f.scripts) {
            const pyrnik::ConversionResult r = pyrnik::ConvertBlock(state, s.block, 4, quiet);
            // A block counts as failed when its result is not completed. Any failure makes the
            // exit status 1.
            failed += (r.completed ? 0 : 1);
            outBytes += r.output.size();
            ops += static_cast<std::size_t>(r.converted);
        }
    });

    // The big block is built from the earlier read and outside the timer. Only its conversion is
    // timed below.
    const pyrnik::ScriptsFile f = pyrnik::ReadScriptsFile(*probe, quiet);
    long long bigOps = 0;
    const std::string big = OneBigBlock(f, bigOps);
    bool bigDone = false;
    const double bigS = bestSeconds(5, [&] {
        const pyrnik::ConversionResult r = pyrnik::ConvertBlock(state, big, 4, quiet);
        bigDone = r.completed;
        sink += r.output.size();
    });

    std::printf("file: %s (%.2f MB), catalogue: %s (%d entries)\n", file.string().c_str(), mb,
                catalogue.c_str(), state.catalogue.gOPCount());
    std::printf("scripts: %zu, operations: %zu, failed: %zu, output: %.2f MB\n", scripts, ops, failed,
                static_cast<double>(outBytes) / (1024.0 * 1024.0));
    std::printf("plain read:                      %8.4f s\n", readS);
    std::printf("read + split + convert all:      %8.4f s  (target < 0.5 s)\n", convS);
    // This ratio is how many plain reads one full read, split and convert costs.
    std::printf("ratio convert/read:              %8.1fx\n", convS / readS);
    std::printf("all operations as one block:     %8.4f s  (%lld operations, %s)\n", bigS, bigOps,
                bigDone ? "converted" : "NOT converted");
    // Exit 0 needs every block and the big block converted. The sink comparison only keeps the
    // accumulated results in use.
    return failed == 0 && bigDone && sink != 0xFFFFFFFF ? 0 : 1;
}
