// Times the decoding of hostile modules and measures the names' memory:
//   - a script whose block nests 20,000 try_begin deep (output kept in proportion),
//   - a scripts.txt with 16,000 operation codes the catalogue lacks,
//   - the name table of a module whose variables.txt is 50 MB of short names (heap bytes
//     counted through the allocation functions: peak while loading, and kept).
//   bench_bounded_decode [--depth N] [--unknown N] [--variables-mb N] [header_operations.py]
// Targets: each decode < 1 s; names at most a few times the files (peak <= 4x, kept <= 2x).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>

#include "core/compiled_code/catalogue.h"
#include "core/compiled_code/module_decode.h"
#include "core/compiled_code/module_names.h"
#include "core/foundation/files.h"
#include "core/foundation/report.h"

// --- live heap bytes, counted through the global allocation functions ------------------------

namespace {
long long gLiveBytes = 0;
long long gPeakBytes = 0;
constexpr std::size_t kHeader = 16;  // keeps the block's size; keeps 16-byte alignment

void* countedAlloc(std::size_t n) {
    void* p = std::malloc(n + kHeader);
    if (!p) throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = n;
    gLiveBytes += static_cast<long long>(n);
    gPeakBytes = std::max(gPeakBytes, gLiveBytes);
    return static_cast<char*>(p) + kHeader;
}

void countedFree(void* q) noexcept {
    if (!q) return;
    void* p = static_cast<char*>(q) - kHeader;
    gLiveBytes -= static_cast<long long>(*static_cast<std::size_t*>(p));
    std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return countedAlloc(n); }
void* operator new[](std::size_t n) { return countedAlloc(n); }
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

template <class F>
double bestSeconds(int runs, F&& f) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

std::string OneScript(const std::string& block) {
    return "scriptsfile version 1\r\n1\r\nhostile -1\r\n " + block + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
    int depth = 20000;
    int unknown = 16000;
    int variablesMb = 50;
    std::string catalogue = PYRNIK_SHIPPED_CATALOGUE;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--depth" && i + 1 < argc) depth = std::atoi(argv[++i]);
        else if (a == "--unknown" && i + 1 < argc) unknown = std::atoi(argv[++i]);
        else if (a == "--variables-mb" && i + 1 < argc) variablesMb = std::atoi(argv[++i]);
        else catalogue = a;
    }

    foundation::NullReporter quiet;
    pyrnik::ConverterState state;
    const std::optional<std::string> cat = foundation::ReadFileBytes(catalogue);
    if (!cat || !pyrnik::loadOperationCodeFromBytes(state, *cat, quiet).loaded) {
        std::fprintf(stderr, "cannot load the catalogue %s\n", catalogue.c_str());
        return 2;
    }
    std::size_t sink = 0;

    // Nested try_begin, an operation at the bottom, then as many try_end.
    std::string deep = std::to_string(2 * depth + 1);
    for (int i = 0; i < depth; ++i) deep += " 4 0";
    deep += " 2133 2 1 2";
    for (int i = 0; i < depth; ++i) deep += " 3 0";
    const std::string deepFile = OneScript(deep);
    std::size_t deepOut = 0;
    const double deepS = bestSeconds(3, [&] {
        const pyrnik::DecodedFile d = pyrnik::DecodeModuleFile(state, "scripts.txt", deepFile, nullptr, 4, quiet);
        deepOut = d.text.size();
        sink += d.problems.size();
    });
    std::printf("block nested %d deep: %.1f KB in, %.1f KB out (%.1fx), %.1f ms (target < 1000 ms)\n", depth,
                deepFile.size() / 1024.0, deepOut / 1024.0, static_cast<double>(deepOut) / deepFile.size(),
                deepS * 1000);

    // Every operation a different code that no catalogue entry has.
    std::string codes = std::to_string(unknown);
    for (int i = 0; i < unknown; ++i) {
        codes += ' ';
        codes += std::to_string(9000000 + i);
        codes += " 1 7";
    }
    const std::string unknownFile = OneScript(codes);
    std::size_t listed = 0;
    const double unknownS = bestSeconds(3, [&] {
        const pyrnik::DecodedFile d = pyrnik::DecodeModuleFile(state, "scripts.txt", unknownFile, nullptr, 4, quiet);
        listed = d.unknownCodes.size();
        sink += d.text.size();
    });
    std::printf("%d unknown operation codes: %zu listed, %.1f ms (target < 1000 ms)\n", unknown, listed,
                unknownS * 1000);

    // A module folder with only a variables.txt of short names, one per line.
    std::random_device rd;
    const fs::path folder = fs::temp_directory_path() / ("bench_bounded_decode_" + std::to_string(rd()));
    fs::create_directories(folder);
    std::uintmax_t fileBytes = 0;
    {
        std::ofstream out(folder / "variables.txt", std::ios::binary);
        std::string chunk;
        for (long long n = 0; fileBytes < static_cast<std::uintmax_t>(variablesMb) * 1000000; ++n) {
            chunk.assign(1, 'v');
            chunk += std::to_string(n);
            chunk += "\r\n";
            out << chunk;
            fileBytes += chunk.size();
        }
    }
    const long long before = gLiveBytes;
    gPeakBytes = gLiveBytes;
    std::size_t ids = 0;
    const auto t0 = Clock::now();
    const std::clock_t c0 = std::clock();
    long long kept = 0;
    {
        const pyrnik::ModuleNames names = pyrnik::LoadModuleNames(folder, quiet);
        ids = names.total();
        kept = gLiveBytes - before;
    }
    const double namesS = std::chrono::duration<double>(Clock::now() - t0).count();
    const double namesCpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    const double mb = static_cast<double>(fileBytes) / 1e6;
    std::printf("names of a %.0f MB variables.txt (%zu ids): peak %.1f MB = %.2fx, kept %.1f MB = %.2fx, %.0f ms "
                "(%.0f ms of CPU; target: peak <= 4x, kept <= 2x)\n",
                mb, ids, (gPeakBytes - before) / 1e6, (gPeakBytes - before) / 1e6 / mb, kept / 1e6, kept / 1e6 / mb,
                namesS * 1000, namesCpu * 1000);
    std::error_code ec;
    fs::remove_all(folder, ec);
    return sink == 0 ? 1 : 0;
}
