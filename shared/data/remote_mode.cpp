/*
 * Loads the site's keys and signing rule into the program context and leaves there a factory from
 * which the gateway makes the remote objects of each query. App_Dir and Connect_String must be set
 * before loading, as the file paths and the service address are taken from them at that moment.
 * Signing then uses the stored key and rule on the SQL texts the gateway hands over.
 */
#include "remote_mode.h"

#include "platform/remote/remote_settings.h"
#include "platform/remote/remote_source.h"
#include "platform/remote/signature.h"
#include "shared/base/text_files.h"
#include "shared/data/program_context.h"

#include <QFileInfo>

namespace kp {

Status Load_Sign_Key() {
    ProgramContext& context = Context();
    const QString enc_path = Suite_Path(context.App_Dir + QStringLiteral("..\\Report\\Enc.rpt"));
    const std::optional<QStringList> enc_lines = Read_Text_Lines(enc_path);
    if (!enc_lines) return Error{ErrorCode::FileFailed, QStringLiteral("無法讀取 ") + enc_path};
    const platform::EncKeys keys = platform::Parse_Enc_Lines(*enc_lines);

    const QString settings_path =
        Suite_Path(context.App_Dir + QStringLiteral("..\\Report\\Remote.txt"));
    QStringList settings_lines;
    // An absent file leaves the list empty; one that exists but cannot be read is an error.
    if (QFileInfo(settings_path).isFile()) {
        const std::optional<QStringList> lines = Read_Text_Lines(settings_path);
        if (!lines)
            return Error{ErrorCode::FileFailed, QStringLiteral("無法讀取 ") + settings_path};
        settings_lines = *lines;
    }
    const auto settings = platform::Parse_Remote_Settings(settings_lines);
    if (!settings)
        return Error{ErrorCode::BadInput,
                     settings_path + QStringLiteral("：") + settings.error().message};
    // A key that protects nothing would let anyone who sees one query sign any other.
    if (const Status strong = platform::Check_Sign_Secrets(keys.sign_key, settings->rule); !strong)
        return Error{ErrorCode::BadInput,
                     QStringLiteral("簽章的金鑰或規則無法保護查詢：") + strong.error().message};

    // The context is written only after the checks have passed, so a failed load leaves the
    // earlier keys and factory untouched.
    context.Sign_Key = keys.sign_key;
    context.Access_Key = keys.access_key;
    context.Sign_Rule = settings->rule;

    // One HTTP client for the life of the program, so that its connection is reused; the
    // remote objects of each query are made on it.
    auto client = std::make_shared<platform::HttpClient>(
        platform::HttpOptions{settings->timeout, settings->ca_file});
    // Address and access key are captured by value: a later change of Connect_String reaches new
    // remote objects only after another load.
    context.Make_Remote_Service = [client, address = context.Connect_String,
                                   access_key = keys.access_key] {
        return std::make_unique<platform::RemoteSource>(client, address, access_key);
    };
    return {};
}

bool Sign_Sql(QString& sql) {
    const ProgramContext& context = Context();
    if (context.Connect_Mode != ConnectMode::Remote) return false;
    // Each call puts a signature before whatever it gets, so a text must pass here once per run.
    sql = platform::Sign_Text(sql, context.Sign_Key, context.Sign_Rule);
    return true;
}

}  // namespace kp
