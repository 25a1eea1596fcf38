/*
 * Builds a ServiceConfig from key and value lines, stopping at the first bad value with an error
 * meant for the person who wrote the file. Load_Service_Config reads the file and hands its lines
 * and directory to Parse_Service_Config, which checks and converts each setting. Optional settings
 * left out or empty keep the defaults of ServiceConfig.
 */
#include "service_config.h"

#include "platform/remote/key_values.h"
#include "platform/remote/remote_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kp::service {
namespace {

// Both bounds are inclusive, and text that is not a whole int fails the same way as one out of
// range.
Expected<int> Parse_Count(const QString& key, const QString& text, int least, int most) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < least || value > most)
        return Error{ErrorCode::BadInput,
                     QStringLiteral("%1 必須是 %2 到 %3 之間的整數").arg(key).arg(least).arg(most)};
    return value;
}

// "host:port", "[v6 address]:port" or ":port" (all addresses).
Status Parse_Listen(const QString& text, ServiceConfig& config) {
    const Error bad{ErrorCode::BadInput,
                    QStringLiteral("listen 必須寫成 位址:埠，例如 127.0.0.1:8088")};
    // The last colon, because an IPv6 address has its own: "[::1]:8088" splits into "[::1]" and
    // 8088, and the brackets are then removed.
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) return bad;
    QString host = text.left(colon).trimmed();
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    // Port 0 is accepted. The range error is dropped in favour of the message that shows the whole
    // format.
    const auto port = Parse_Count(QStringLiteral("listen 的埠"), text.mid(colon + 1), 0, 65535);
    if (!port) return bad;
    config.listen_host = host.isEmpty() ? QStringLiteral("0.0.0.0") : host;
    config.listen_port = *port;
    return {};
}

// An empty path stays empty, so callers can still tell that it was not set; resolved, it would
// become base_dir itself. An absolute path is not joined to base_dir.
QString Resolve(const QString& base_dir, const QString& path) {
    return path.isEmpty() ? path : QDir::cleanPath(QDir(base_dir).absoluteFilePath(path));
}

}  // namespace

Expected<ServiceConfig> Parse_Service_Config(const QStringList& lines, const QString& base_dir) {
    const auto values = platform::Parse_Key_Values(
        lines, {QStringLiteral("listen"), QStringLiteral("connect"), QStringLiteral("enc"),
                QStringLiteral("tls_cert"), QStringLiteral("tls_key"), QStringLiteral("max_rows"),
                QStringLiteral("max_body"), QStringLiteral("max_answer"), QStringLiteral("timeout"),
                QStringLiteral("idle_timeout"), QStringLiteral("workers"),
                QStringLiteral("max_connections"), QStringLiteral("sign_weights"),
                QStringLiteral("sign_fold")});
    if (!values) return values.error();
    // A missing key and an empty value look the same to the code below.
    const auto value = [&](const char* key) {
        const auto it = values->find(QString::fromLatin1(key));
        return it == values->end() ? QString() : it->second;
    };

    ServiceConfig config;
    if (!value("listen").isEmpty()) {
        if (const Status s = Parse_Listen(value("listen"), config); !s) return s.error();
    }
    config.connect = value("connect");
    if (config.connect.isEmpty())
        return Error{ErrorCode::BadInput, QStringLiteral("缺少 connect（資料庫連線字串）")};
    config.enc = Resolve(base_dir, value("enc"));
    if (config.enc.isEmpty())
        return Error{ErrorCode::BadInput, QStringLiteral("缺少 enc（Enc.rpt 的路徑）")};
    config.tls_cert = Resolve(base_dir, value("tls_cert"));
    config.tls_key = Resolve(base_dir, value("tls_key"));
    // Refused when just one of the two is set; both or neither is fine.
    if (config.tls_cert.isEmpty() != config.tls_key.isEmpty())
        return Error{ErrorCode::BadInput, QStringLiteral("tls_cert 與 tls_key 必須一起設定")};

    // Each row points at the field it fills, so a new count setting needs a row here and its name
    // in the key list above. The limits fit an int: 1 << 30 is 1073741824.
    const struct {
        const char* key;
        int* target;
        int least;
        int most;
    } counts[] = {
        {"max_rows", &config.max_rows, 1, 100'000'000},
        {"max_body", &config.max_body, 1024, 1 << 30},
        {"max_answer", &config.max_answer, 1024, 1 << 30},
        {"workers", &config.workers, 1, 1024},
        {"max_connections", &config.max_connections, 1, 100'000},
    };
    for (const auto& c : counts) {
        // Skipping leaves the field's default, which is not checked against the row's limits.
        if (value(c.key).isEmpty()) continue;
        const auto n = Parse_Count(QString::fromLatin1(c.key), value(c.key), c.least, c.most);
        if (!n) return n.error();
        *c.target = *n;
    }
    if (!value("timeout").isEmpty()) {
        const auto t = platform::Parse_Seconds(QStringLiteral("timeout"), value("timeout"));
        if (!t) return t.error();
        config.timeout = *t;
    }
    if (!value("idle_timeout").isEmpty()) {
        const auto t =
            platform::Parse_Seconds(QStringLiteral("idle_timeout"), value("idle_timeout"));
        if (!t) return t.error();
        config.idle_timeout = *t;
    }
    // Gets all the values and runs even when no signing key is set, so the rule comes from
    // Parse_Sign_Rule in either case.
    const auto rule = platform::Parse_Sign_Rule(*values);
    if (!rule) return rule.error();
    config.rule = *rule;
    return config;
}

Expected<ServiceConfig> Load_Service_Config(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{ErrorCode::FileFailed,
                     QStringLiteral("無法讀取設定檔 %1：%2").arg(path, file.errorString())};
    const QString text = QString::fromUtf8(file.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        // Files with Windows line ends leave a "\r" after the split, which would otherwise become
        // part of the value.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    }
    // Relative paths are taken from the configuration file's directory, not from the directory the
    // service was started in.
    auto config = Parse_Service_Config(lines, QFileInfo(path).absolutePath());
    // Puts the file's path in front of the message, which by itself names only the setting.
    if (!config)
        return Error{ErrorCode::BadInput,
                     QStringLiteral("設定檔 %1：%2").arg(path, config.error().message)};
    return config;
}

}  // namespace kp::service
