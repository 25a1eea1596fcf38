// libFuzzer entry point over the text, calendar and amount helpers (clang builds only; run it
// with scripts/fuzz). The input is read as UTF-16 code units, so unpaired surrogates and any
// other unit reach the helpers; its first byte says how many units form the piece or
// delimiter, and its first eight bytes are also tried as a double.

#include "helper_inputs.h"

#include "shared/base/messages.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static kp::MessageCapture quiet;  // Split_Token's message must not block or flood
    quiet.clear();
    const auto fail = [](const char* property) {
        std::fprintf(stderr, "broken: %s\n", property);
        std::abort();
    };
    if (size >= sizeof(double)) {
        double value = 0;
        std::memcpy(&value, data, sizeof value);
        kp::fuzz::Exercise_Number(value, fail);
    }
    if (size == 0) return 0;
    const std::size_t piece_units = data[0] % 16;
    QString units(static_cast<qsizetype>((size - 1) / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < units.size(); ++i) {
        units[i] = QChar(static_cast<char16_t>(data[1 + 2 * i] | (data[2 + 2 * i] << 8)));
    }
    const qsizetype split = std::min<qsizetype>(static_cast<qsizetype>(piece_units), units.size());
    kp::fuzz::Exercise_Text(units.mid(split), units.left(split), fail);
    return 0;
}
