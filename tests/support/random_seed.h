#pragma once
// The seed of the random-input tests: fixed, so that a failure repeats; KP_RANDOM_SEED picks
// another to explore.

#include <cstdint>
#include <cstdlib>

namespace kp::test {

inline std::uint64_t Random_Seed() {
    const char* chosen = std::getenv("KP_RANDOM_SEED");
    return chosen ? std::strtoull(chosen, nullptr, 10) : 20240315u;
}

}  // namespace kp::test
