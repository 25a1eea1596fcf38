// libFuzzer entry point over the reading of HTTP/1.1 answers (clang builds only; run it with
// scripts/fuzz). The input's first byte picks the body's bound and whether the peer closes
// after the bytes, the next two where they are cut in two; the rest is what the peer sent.

#include "answer_inputs.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    static constexpr std::array<qsizetype, 8> kBounds = {
        0, 1, 2, 16, 100, 1000, 65536, kp::platform::kMaxAnswerBodyBytes};
    const qsizetype max_body = kBounds[data[0] & 7];
    const bool closed = (data[0] & 8) != 0;
    const std::size_t cut = data[1] | (data[2] << 8);
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 3, size - 3);
    kp::fuzz::Exercise_Answer(bytes, max_body, closed, cut, [](const char* property) {
        std::fprintf(stderr, "broken: %s\n", property);
        std::abort();
    });
    return 0;
}
