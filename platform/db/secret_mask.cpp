#include "secret_mask.h"

#include <QRegularExpression>

namespace kp::platform {

QString Mask_Secrets(const QString& text) {
    // An ODBC value is either braced ("}}" stands for "}") or runs to the next ";".
    static const QRegularExpression secret(
        QStringLiteral(R"(\b(PWD|Password)(\s*=\s*)(\{(?:[^}]|\}\})*\}?|[^;]*))"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(secret, QStringLiteral("\\1\\2***"));
    return masked;
}

}  // namespace kp::platform
