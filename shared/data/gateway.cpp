#include "gateway.h"

#include "shared/base/text_helpers.h"
#include "shared/data/program_context.h"
#include "shared/data/remote_mode.h"

namespace kp {

platform::ResultSet& Query_Result() { return Context().Query_Result; }

void Close_Query() {
    ProgramContext& context = Context();
    context.Query_Result = platform::ResultSet{};
    if (context.Connect_Mode == ConnectMode::Remote) context.Remote_Service.reset();
}

void New_Query() {
    Close_Query();
    ProgramContext& context = Context();
    if (context.Connect_Mode == ConnectMode::Remote && context.Make_Remote_Service)
        context.Remote_Service = context.Make_Remote_Service();
}

namespace {

// The source of the next query, after New_Query; signs sql in remote mode.
platform::QuerySource* Query_Source(QString& sql) {
    ProgramContext& context = Context();
    switch (context.Connect_Mode) {
    case ConnectMode::Direct:
        return context.Db_Connection.get();
    case ConnectMode::Remote:
        Sign_Sql(sql);
        return context.Remote_Service.get();
    default:
        return nullptr;
    }
}

Error Not_Connected() { return Error{ErrorCode::ConnectionFailed, QStringLiteral("尚未連線資料庫")}; }

}  // namespace

Status Open_Query(QString& sql) {
    New_Query();
    platform::QuerySource* source = Query_Source(sql);
    if (!source) return Not_Connected();
    Expected<platform::ResultSet> rows = source->Run(sql);
    if (!rows) return rows.error();
    Context().Query_Result = std::move(rows).value();
    return {};
}

Status Stream_Query(QString& sql, const platform::RowSink& take) {
    New_Query();
    platform::QuerySource* source = Query_Source(sql);
    if (!source) return Not_Connected();
    return source->Stream(sql, take);
}

Expected<QString> Get_Scalar(QString& sql) {
    const Status opened = Open_Query(sql);
    if (!opened) {
        Close_Query();
        return opened.error();
    }
    QString value;
    platform::ResultSet& rows = Query_Result();
    for (; !rows.Eof(); rows.MoveNext()) {
        if (!rows.IsNull(0)) value = Nz_Trim(rows.Field(0));
    }
    Close_Query();
    return value;
}

namespace {

QString Missing_Argument_Prompt(const QString& fields, const QString& table) {
    QString notes;
    if (table.isEmpty()) notes += QStringLiteral("、資料表單(Table)");
    if (fields.isEmpty()) notes += QStringLiteral("、欄位(Field)");
    if (notes.isEmpty()) return {};
    return QStringLiteral("請輸入欲查詢的") + notes.mid(1) + QStringLiteral("，\r\n(可以用分號';'隔開)！");
}

// " where A='1' and B='2'" from the keys and values, taken pairwise; empty without a pair.
QString Key_Condition(QString keys, QString values, const QString& delimiter) {
    QString condition;
    if (delimiter.isEmpty()) {
        // Nothing to split at: the whole texts are one pair.
        if (!keys.isEmpty()) condition = QStringLiteral(" and ") + keys + QLatin1Char('=') + Sql_Value(values);
    } else {
        while (!keys.isEmpty()) {
            const QString key = Split_Token(keys, delimiter);
            const QString value = Split_Token(values, delimiter);
            condition += QStringLiteral(" and ") + key + QLatin1Char('=') + Sql_Value(value);
        }
    }
    if (condition.isEmpty()) return {};
    return QStringLiteral(" where") + condition.mid(4);
}

}  // namespace

Expected<QString> Get_Field_Value(const QString& fields, const QString& table,
                                  const std::optional<QString>& keys,
                                  const std::optional<QString>& values, const QString& delimiter) {
    const QString prompt = Missing_Argument_Prompt(fields, table);
    if (!prompt.isEmpty()) return prompt;

    QString field_list = fields;
    const int columns = Join_Tokens(field_list, Trim_Blanks(delimiter), QStringLiteral(",")) + 1;
    QString sql = QStringLiteral("select ") + field_list + QStringLiteral(" from ") + table;
    if (keys) sql += Key_Condition(*keys, values.value_or(QString()), delimiter);

    const Status opened = Open_Query(sql);
    if (!opened) {
        Close_Query();
        return opened.error();
    }
    QString collected;
    platform::ResultSet& rows = Query_Result();
    for (; !rows.Eof(); rows.MoveNext()) {
        for (int c = 0; c < columns; ++c) {
            collected += delimiter;
            if (!rows.IsNull(c)) collected += Nz_Trim(rows.Field(c));
        }
    }
    Close_Query();
    return collected.mid(delimiter.size());
}

std::int16_t Join_Tokens(QString& text, const QString& separator, const QString& new_separator,
                         QString* result) {
    if (text.isEmpty() || separator.isEmpty()) return 0;
    QString rest = text;
    QStringList pieces;
    do {
        pieces << Split_Token(rest, separator);
    } while (!rest.isEmpty());
    const QString joined = pieces.join(new_separator);
    if (result)
        *result = joined;
    else
        text = joined;
    return static_cast<std::int16_t>(pieces.size() - 1);
}

QString Sql_Value(const QString& value) {
    // Built in one pass: a builder makes several of these for every student.
    QStringView text = value;
    while (!text.isEmpty() && text.front() == u' ') text = text.sliced(1);
    while (!text.isEmpty() && text.back() == u' ') text.chop(1);
    QString literal;
    literal.reserve(text.size() + text.count(u'\'') + 2);
    literal.append(u'\'');
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\'') continue;
        literal.append(text.sliced(from, i + 1 - from)).append(u'\'');
        from = i + 1;
    }
    literal.append(text.sliced(from)).append(u'\'');
    return literal;
}

QString Nz_Trim(const platform::FieldValue& value) {
    return value ? Trim_Blanks(*value) : QString();
}

}  // namespace kp
