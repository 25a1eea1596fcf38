#include "gateway.h"

#include "shared/base/text_helpers.h"
#include "shared/data/program_context.h"
#include "shared/data/remote_mode.h"

#include <QtGlobal>

namespace kp {

platform::ResultSet& Query_Result() { return Context().Query_Result; }

namespace {

bool Is_Released(const platform::ResultSet& rows) {
    return rows.RecordCount() == 0 && rows.FieldCount() == 0;
}

// What the rules leave once a query has ended or failed: no rows and no remote objects.
bool Nothing_Open(const ProgramContext& context) {
    return Is_Released(context.Query_Result) && !context.Remote_Service;
}

}  // namespace

void Close_Query() {
    ProgramContext& context = Context();
    // The rows a reader walks are released only by that reader, when it is done.
    Q_ASSERT_X(!context.Reader_Walking, "Close_Query",
               "R3: no query opens or closes while another reader walks the rows");
    context.Query_Result = platform::ResultSet{};
    if (context.Connect_Mode == ConnectMode::Remote) context.Remote_Service.reset();
}

void New_Query() {
    Close_Query();
    ProgramContext& context = Context();
    // The last query is gone before the next begins; only remote mode has remote objects.
    Q_ASSERT_X(Is_Released(context.Query_Result) &&
                   (context.Connect_Mode == ConnectMode::Remote || !context.Remote_Service),
               "New_Query", "R1: one result set, released before the next query");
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

Error Not_Connected() {
    return Error{ErrorCode::ConnectionFailed, QStringLiteral("尚未連線資料庫")};
}

// A failed open releases what it made, so that nothing is left for the caller to close.
Error Failed_Open(Error error) {
    Close_Query();
    Q_ASSERT_X(Nothing_Open(Context()), "Failed_Open", "R2: nothing open after a failed open");
    return error;
}

// Marks the shared result set as walked by one reader for as long as it lives.
class WalkMark {
public:
    WalkMark() { Context().Reader_Walking = true; }
    ~WalkMark() { Context().Reader_Walking = false; }
    WalkMark(const WalkMark&) = delete;
    WalkMark& operator=(const WalkMark&) = delete;
};

}  // namespace

Status Open_Query(QString& sql) {
    New_Query();
    platform::QuerySource* source = Query_Source(sql);
    if (!source) return Failed_Open(Not_Connected());
    Expected<platform::ResultSet> rows = source->Run(sql);
    if (!rows) return Failed_Open(rows.error());
    Context().Query_Result = std::move(rows).value();
    return {};
}

Status Stream_Query(QString& sql, const platform::RowSink& take) {
    New_Query();
    platform::QuerySource* source = Query_Source(sql);
    if (!source) return Failed_Open(Not_Connected());
    Status streamed;
    {
        const WalkMark walking;
        streamed = source->Stream(sql, take);
    }
    // The rows went to the sink, never into the shared result set.
    Q_ASSERT_X(Is_Released(Context().Query_Result), "Stream_Query",
               "R1: a stream leaves the shared result set empty");
    if (!streamed) return Failed_Open(streamed.error());
    return {};
}

QueryReader::~QueryReader() {
    if (holding_) Context().Reader_Walking = false;
    if (opened_) Close_Query();
}

Status QueryReader::Open(QString& sql) {
    Q_ASSERT_X(!opened_, "QueryReader::Open", "one open per reader");
    opened_ = true;
    Status status = Open_Query(sql);
    holding_ = status.ok();
    if (holding_) Context().Reader_Walking = true;
    return status;
}

Status QueryReader::Stream(QString& sql, const platform::RowSink& take) {
    Q_ASSERT_X(!opened_, "QueryReader::Stream", "one open per reader");
    opened_ = true;
    return Stream_Query(sql, take);
}

platform::ResultSet& QueryReader::Rows() {
    Q_ASSERT_X(holding_, "QueryReader::Rows", "rows only after a successful Open");
    return Context().Query_Result;
}

Expected<QString> Get_Scalar(QString& sql) {
    QueryReader reader;
    if (const Status opened = reader.Open(sql); !opened) return opened.error();
    QString value;
    platform::ResultSet& rows = reader.Rows();
    for (; !rows.Eof(); rows.MoveNext()) {
        if (!rows.IsNull(0)) value = Nz_Trim(rows.Field(0));
    }
    return value;
}

namespace {

QString Missing_Argument_Prompt(const QString& fields, const QString& table) {
    QString notes;
    if (table.isEmpty()) notes += QStringLiteral("、資料表單(Table)");
    if (fields.isEmpty()) notes += QStringLiteral("、欄位(Field)");
    if (notes.isEmpty()) return {};
    return QStringLiteral("請輸入欲查詢的") + notes.mid(1) +
           QStringLiteral("，\r\n(可以用分號';'隔開)！");
}

// " where A='1' and B='2'" from the keys and values, taken pairwise; empty without a pair.
QString Key_Condition(QString keys, QString values, const QString& delimiter) {
    QString condition;
    if (delimiter.isEmpty()) {
        // Nothing to split at: the whole texts are one pair.
        if (!keys.isEmpty())
            condition = QStringLiteral(" and ") + keys + QLatin1Char('=') + Sql_Value(values);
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

    QueryReader reader;
    if (const Status opened = reader.Open(sql); !opened) return opened.error();
    QString collected;
    platform::ResultSet& rows = reader.Rows();
    for (; !rows.Eof(); rows.MoveNext()) {
        for (int c = 0; c < columns; ++c) {
            collected += delimiter;
            if (!rows.IsNull(c)) collected += Nz_Trim(rows.Field(c));
        }
    }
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
