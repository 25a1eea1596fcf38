#pragma once
// The seed of the random-input tests: fixed, so that a failure repeats; KP_RANDOM_SEED picks
// another to explore. RandomPicks draws from it what the inputs are made of.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string_view>

namespace kp::test {

inline std::uint64_t Random_Seed() {
    const char* chosen = std::getenv("KP_RANDOM_SEED");
    return chosen ? std::strtoull(chosen, nullptr, 10) : 20240315u;
}

class RandomPicks {
public:
    explicit RandomPicks(std::uint64_t seed) : random_(seed) {}

    std::uint64_t Next() { return random_(); }  // any 64 bits
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(random_() % n); }

    // A time in four, changes from one to `most` bytes of the text, each into one of
    // `telling`: the bytes that mean something to the reader under test.
    template <typename Text>
    void Change_Some_Bytes(Text& text, std::size_t most, std::string_view telling) {
        for (std::size_t n = Below(4) == 0 ? 1 + Below(most) : 0; n > 0 && text.size() > 0; --n)
            text[static_cast<decltype(text.size())>(Below(static_cast<std::size_t>(text.size())))] =
                telling[Below(telling.size())];
    }

private:
    std::mt19937_64 random_;
};

}  // namespace kp::test
