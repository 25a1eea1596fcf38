// libFuzzer entry point over the framing of requests (clang builds only; run it with
// scripts/fuzz). The input's first two bytes are the body's bound, the next two where the
// prefix is cut; the rest is what a peer sent.

#include "framing_inputs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::size_t max_body = data[0] | (data[1] << 8);
    const std::size_t cut = data[2] | (data[3] << 8);
    const std::string_view received(reinterpret_cast<const char*>(data) + 4, size - 4);
    kp::fuzz::Exercise_Framing(received, max_body, cut, [](const char* property) {
        std::fprintf(stderr, "broken: %s\n", property);
        std::abort();
    });
    return 0;
}
