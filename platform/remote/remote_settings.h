#pragma once
// The settings of the remote mode beside the key: the signing weights and folding rule (a
// secret shared with the data service), and for the client the time it waits for an answer
// and the certificate authority it trusts for https. The client reads them from Remote.txt
// beside Enc.rpt; a missing file or key means the built-in default.

#include "platform/core/expected.h"
#include "platform/remote/key_values.h"
#include "platform/remote/signature.h"

#include <QString>
#include <QStringList>

#include <chrono>

namespace kp::platform {

// The weights and fold used when no setting names them (documented in the README).
SignRule Default_Sign_Rule();

// The rule from the keys "sign_weights" (8 integers within 32 bits, separated by blanks or
// commas) and "sign_fold" ("unsigned", "absolute" or "low15"); defaults for absent keys.
// Fails on a malformed value without quoting it.
Expected<SignRule> Parse_Sign_Rule(const KeyValues& values);

// A whole number of seconds from 1 to 3600; fails naming the key.
Expected<std::chrono::seconds> Parse_Seconds(const QString& key, const QString& text);

inline constexpr auto kDefaultRemoteTimeout = std::chrono::seconds(30);

struct RemoteSettings {
    SignRule rule = Default_Sign_Rule();
    std::chrono::seconds timeout = kDefaultRemoteTimeout;
    QString ca_file;  // empty: the system's certificate authorities
};

// The client's settings from the lines of Remote.txt (keys sign_weights, sign_fold, timeout,
// ca_file). An empty list gives the defaults.
Expected<RemoteSettings> Parse_Remote_Settings(const QStringList& lines);

}  // namespace kp::platform
