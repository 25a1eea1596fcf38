#pragma once
// The data service's configuration file: "key = value" lines in UTF-8 (see the README).
// listen and connect and enc say where to answer, which database to read and where the keys
// are; the rest are limits, TLS and the signing rule shared with the clients.

#include "platform/core/expected.h"
#include "platform/remote/signature.h"

#include <QString>
#include <QStringList>

#include <chrono>

namespace kp::service {

struct ServiceConfig {
    QString listen_host = QStringLiteral("127.0.0.1");
    int listen_port = 8088;  // 0: any free port (the service prints the one it took)
    QString connect;         // the ODBC connection string; a secret, never logged
    QString enc;             // the path of Enc.rpt
    QString tls_cert;        // both or neither: https instead of http
    QString tls_key;
    int max_rows = 200000;
    int max_body = 1 << 20;                 // bytes of one request
    int max_answer = 64 << 20;              // bytes of one answer
    std::chrono::seconds timeout{30};       // reading one whole request, writing one answer
    std::chrono::seconds idle_timeout{15};  // a kept-alive connection with no request
    int workers = 32;  // requests answered at once, each worker with its own database connection
    int max_connections = 512;  // open at once, idle ones included
    platform::SignRule rule;
};

// The configuration of the lines; relative paths (enc, tls_cert, tls_key) are taken from
// base_dir. Fails, naming the line or the key, on anything malformed or missing.
Expected<ServiceConfig> Parse_Service_Config(const QStringList& lines, const QString& base_dir);

// Reads and parses the file at path.
Expected<ServiceConfig> Load_Service_Config(const QString& path);

}  // namespace kp::service
