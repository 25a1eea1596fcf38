// The --margins option.

#include "notice/print/margins_option.h"

#include <QStringList>

namespace kp::notice {

Expected<MarginResult> Margins_From_Option(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    // Empty parts count: "1.5,,2,2" passes with left as "0.00", while "1.5,2,2" stops here.
    if (parts.size() != 4) {
        return Error{ErrorCode::BadInput,
                     QStringLiteral("--margins 要寫成 上,左,右,下（公分），例如 1.5,2,2,1.5")};
    }
    const MarginTexts texts{Margin_Text(parts[0]), Margin_Text(parts[1]), Margin_Text(parts[2]),
                            Margin_Text(parts[3])};
    // Checks the two-decimal texts, not the raw input: "27.004" has become "27.00" and passes.
    if (const auto refusal = Check_Margins(texts))
        return Error{ErrorCode::BadInput, refusal->message};
    return Accepted_Margins(false, texts);
}

}  // namespace kp::notice
