// libFuzzer entry point over the decoding of requests, results and error answers (clang builds
// only; run it with scripts/fuzz). Each input is read by all three decoders.

#include "wire_inputs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The fuzzer's own bytes, not a copy: a sanitizer sees any read past them.
    const QByteArray body =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    kp::fuzz::Exercise_Body(body, [](const char* property) {
        std::fprintf(stderr, "broken: %s\n", property);
        std::abort();
    });
    return 0;
}
