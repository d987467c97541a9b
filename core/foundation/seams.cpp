#include "core/foundation/seams.h"

#include <chrono>
#include <cstdint>

namespace foundation {

namespace {
std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

// Seeded once: reseeding from the clock at every draw would repeat the same number for
// every call within one clock tick.
SystemRandom::SystemRandom() {
    auto wall = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    auto mono = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    state_ = wall ^ (mono << 1) ^ reinterpret_cast<std::uintptr_t>(this);
}

float SystemRandom::next() {
    std::uint64_t x = state_;
    std::uint64_t r = splitmix64(x);
    state_ = x;
    // The top 24 bits give every float in [0, 1) on a 2^-24 grid; 1.0 is never reached.
    return static_cast<float>(r >> 40) * (1.0f / 16777216.0f);
}

}  // namespace foundation
