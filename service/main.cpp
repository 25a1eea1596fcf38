// fee-data-service --config FILE: the remote data service of the fee programs. Reads its
// configuration and the site's Enc.rpt, proves that it can open the database read-only, and
// answers signed read-only queries until it receives SIGINT or SIGTERM.

#include "platform/remote/signature.h"
#include "service/access_log.h"
#include "service/http_server.h"
#include "service/read_only_database.h"
#include "service/service_config.h"
#include "shared/base/text_files.h"

#include <QCoreApplication>
#include <QSqlDatabase>

namespace {

// Also writes the plain start-up message, with code 0 and the result dropped. Elsewhere main
// returns the code at once: 1 for a failed start, 2 for wrong arguments.
int Fail(const QString& message, int code = 1) {
    kp::service::Write_Log_Line(QStringLiteral("fee-data-service: ") + message);
    return code;
}

}  // namespace

// Each check returns before Serve is reached, so nothing listens until the configuration, the keys
// and the database have passed. config and secrets must live until Serve returns, because the
// answerer it builds keeps references to both.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QString config_path;
    if (args.size() == 3 && args[1] == QLatin1String("--config"))
        config_path = args[2];
    else if (args.size() == 2 && args[1].startsWith(QLatin1String("--config=")))
        config_path = args[1].mid(9);
    // The prefix "--config=" is 9 characters, so "--config=a.ini" leaves "a.ini"; the prefix alone
    // leaves an empty path and ends here too.
    if (config_path.isEmpty())
        return Fail(QStringLiteral("用法：fee-data-service --config 設定檔"), 2);

    const auto config = kp::service::Load_Service_Config(config_path);
    if (!config) return Fail(config.error().message);

    const auto enc_lines = kp::Read_Text_Lines(kp::Suite_Path(config->enc));
    if (!enc_lines) return Fail(QStringLiteral("無法讀取 %1（enc）").arg(config->enc));
    const kp::platform::EncKeys keys = kp::platform::Parse_Enc_Lines(*enc_lines);
    // Only a digest of the access key goes into the secrets. An empty key stays an empty digest,
    // which the start message reports as not required.
    const kp::service::ServiceSecrets secrets{
        keys.sign_key, config->rule,
        keys.access_key.isEmpty() ? QByteArray() : kp::service::Secret_Digest(keys.access_key)};
    if (const kp::Status strong = kp::platform::Check_Sign_Secrets(secrets.sign_key, secrets.rule);
        !strong)
        return Fail(QStringLiteral("簽章的金鑰或規則無法保護查詢：") + strong.error().message);

    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")))
        return Fail(QStringLiteral("找不到 Qt 的 ODBC 資料庫驅動程式（QODBC）"));
    {
        // Fail at start rather than at the first clerk's query.
        kp::service::ReadOnlyDatabase probe(config->connect, config->timeout);
        // The probe lives just for this block and is gone before Serve starts.
        const auto opened = probe.Open();
        if (!opened) return Fail(opened.error().message);
        const kp::service::Engine engine = *opened;
        // For an engine without a read-only session, the line tells the operator that the login's
        // own rights have to do the limiting.
        Fail(QStringLiteral("database engine %1, %2; access key %3")
                 .arg(kp::service::Engine_Name(engine),
                      engine == kp::service::Engine::Other
                          ? QStringLiteral("no read-only session (give the login read rights only)")
                          : QStringLiteral("read-only session"),
                      secrets.access_key_digest.isEmpty() ? QStringLiteral("not required")
                                                          : QStringLiteral("required")),
             0);
    }
    return kp::service::Serve(*config, secrets);
}
