/*
 * Runs the openssl command once to write a key and a certificate into a given folder, and reports
 * trouble as text in the result.
 */
#include "self_signed_certificate.h"

#include <QDir>
#include <QProcess>

namespace kp::test {

SelfSignedCertificate Make_Self_Signed_Certificate(const QString& dir) {
    SelfSignedCertificate made{QDir(dir).filePath(QStringLiteral("cert.pem")),
                               QDir(dir).filePath(QStringLiteral("key.pem")),
                               {}};
    QProcess openssl;
    // The address is also given as subjectAltName because TLS clients match an IP address there
    // rather than in the CN.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                   made.key, QStringLiteral("-out"), made.certificate, QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // False covers a failed start as well as the 60-second limit; errorString tells which.
    if (!openssl.waitForFinished(60000))
        made.failure = QStringLiteral("openssl did not finish: ") + openssl.errorString();
    else if (openssl.exitCode() != 0)
        made.failure = QString::fromLocal8Bit(openssl.readAllStandardError());
    return made;
}

}  // namespace kp::test
