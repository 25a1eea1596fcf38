#pragma once
// A certificate for 127.0.0.1 and its key, for a test's https peer.

#include <QString>

namespace kp::test {

struct SelfSignedCertificate {
    QString certificate;  // PEM; also what a client that trusts the peer is given as its CA
    QString key;          // PEM, unencrypted
    QString failure;      // empty when both were made
};

// Makes both in dir with the openssl command (RSA 2048, valid two days, for IP 127.0.0.1).
SelfSignedCertificate Make_Self_Signed_Certificate(const QString& dir);

}  // namespace kp::test
