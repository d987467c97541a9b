// Times GetWord over a TXT-like file against a plain read of the same bytes.
//   bench_tokens [file]     times the given file
//   bench_tokens --mb N     generates an N MB troops-like file (default 8)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "bench/timing.h"
#include "core/foundation/files.h"
#include "core/foundation/token_stream.h"

namespace fs = std::filesystem;
using ostrel_bench::Clock;

namespace {

// Lines shaped like troops.txt: an id line with names and flag words, then lines of numbers.
std::string generate(std::size_t targetBytes) {
    std::mt19937 gen(42);
    std::string s = "troopsfile version 1\r\n 99999 \r\n";
    s.reserve(targetBytes + 1024);
    for (int troop = 0; s.size() < targetBytes; ++troop) {
        s += "trp_troop_" + std::to_string(troop) + " Troop_" + std::to_string(troop) + " Troops_" +
             std::to_string(troop) + " 136 0 0 1 " + std::to_string(gen() % 4) + " 0\r\n  ";
        for (int i = 0; i < 64; ++i) s += std::to_string(gen() % 2000 - 1) + " 0 ";
        s += "\r\n  " + std::to_string(gen() % 30) + " " + std::to_string(gen() % 30) + " 8 7 4\r\n ";
        s += "1224979098644774912 144115188075855872 0.500000 1.000000\r\n\r\n";
    }
    return s;
}

using ostrel_bench::bestSeconds;

}  // namespace

int main(int argc, char** argv) {
    fs::path file;
    bool generated = false;
    std::size_t genMb = 8;
    if (argc > 2 && std::string(argv[1]) == "--mb") genMb = std::stoul(argv[2]);
    if (argc > 1 && std::string(argv[1]) != "--mb") {
        file = argv[1];
    } else {
        file = fs::temp_directory_path() / "ostrel_bench_tokens.txt";
        const std::string bytes = generate(genMb << 20);
        std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        generated = true;
    }
    const auto size = fs::file_size(file);
    const double mb = static_cast<double>(size) / (1024.0 * 1024.0);

    // Plain read: the bytes into memory and every byte looked at once.
    std::size_t sink = 0;
    const double readS = bestSeconds(5, [&] {
        auto bytes = foundation::ReadFileBytes(file);
        if (!bytes) return;
        std::size_t seps = 0;
        for (char c : *bytes) seps += (c == ' ' || c == '\r' || c == '\n');
        sink += seps;
    });

    // Token stream: open (reads the whole file) and GetWord to the end.
    foundation::NullReporter quiet;
    std::size_t tokens = 0;
    const double tokS = bestSeconds(5, [&] {
        foundation::TokenStream ts(quiet);
        if (!ts.open(file)) return;
        std::size_t n = 0, chars = 0;
        while (!ts.atEnd()) {
            const std::string w = ts.GetWord();
            chars += w.size();
            ++n;
        }
        tokens = n;
        sink += chars;
        ts.close();
    });

    // GetWord alone, over bytes already in memory (the copy handed to the stream is made
    // before the clock starts).
    const std::string inMemory = foundation::ReadFileBytes(file).value_or(std::string());
    double scanS = 1e30;
    for (int run = 0; run < 5; ++run) {
        foundation::TokenStream ts(quiet);
        ts.openBytes(inMemory);
        std::size_t chars = 0;
        const auto t0 = Clock::now();
        while (!ts.atEnd()) chars += ts.GetWord().size();
        scanS = std::min(scanS, std::chrono::duration<double>(Clock::now() - t0).count());
        sink += chars;
    }

    std::printf("file: %s (%.1f MB)%s\n", file.string().c_str(), mb, generated ? " [generated]" : "");
    std::printf("tokens: %zu\n", tokens);
    std::printf("plain read:       %8.1f MB/s\n", mb / readS);
    std::printf("open + GetWord:    %8.1f MB/s\n", mb / tokS);
    std::printf("GetWord (in memory, no file read): %8.1f MB/s\n", mb / scanS);
    std::printf("ratio GetWord/read time: %.2fx (target <= 3x, >= 200 MB/s)\n", tokS / readS);
    if (generated) fs::remove(file);
    return sink == 0xFFFFFFFF ? 1 : 0;  // keeps the work observable
}
