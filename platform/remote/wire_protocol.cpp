#include "wire_protocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace kp::platform {
namespace {

bool Needs_Escape(unsigned char u) { return u == '"' || u == '\\' || u < 0x20; }

// The bytes Append_Json_String writes for text.
qsizetype Json_String_Size(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    qsizetype size = 2 + utf8.size();
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if (Needs_Escape(u)) size += u < 0x20 ? 5 : 1;
    }
    return size;
}

// text as a JSON string, its UTF-8 copied in runs between the characters that need escaping.
void Append_Json_String(QByteArray& out, const QString& text) {
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    const char* run = utf8.constData();
    const char* const end = run + utf8.size();
    out += '"';
    for (const char* p = run; p != end; ++p) {
        const auto u = static_cast<unsigned char>(*p);
        if (!Needs_Escape(u)) continue;
        out.append(run, p - run);
        run = p + 1;
        if (u < 0x20) {
            const char escaped[] = {'\\', 'u', '0', '0', hex[u >> 4], hex[u & 0xF]};
            out.append(escaped, sizeof escaped);
        } else {
            const char escaped[] = {'\\', static_cast<char>(u)};
            out.append(escaped, sizeof escaped);
        }
    }
    out.append(run, end - run);
    out += '"';
}

std::optional<QJsonObject> Parse_Object(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return doc.object();
}

bool Is_Current_Version(const QJsonObject& object) {
    const QJsonValue v = object.value(QLatin1String("version"));
    return v.isDouble() && v.toDouble() == kProtocolVersion;
}

}  // namespace

QString Error_Code(WireError error) {
    switch (error) {
        case WireError::Malformed: return QStringLiteral("malformed");
        case WireError::UnsupportedVersion: return QStringLiteral("unsupported_version");
        case WireError::BadAccessKey: return QStringLiteral("bad_access_key");
        case WireError::BadSignature: return QStringLiteral("bad_signature");
        case WireError::TooLarge: return QStringLiteral("too_large");
        case WireError::RefusedStatement: return QStringLiteral("refused_statement");
        case WireError::DatabaseError: return QStringLiteral("database_error");
    }
    return QStringLiteral("malformed");
}

int Http_Status(WireError error) {
    switch (error) {
        case WireError::Malformed:
        case WireError::UnsupportedVersion: return 400;
        case WireError::BadAccessKey: return 401;
        case WireError::BadSignature: return 403;
        case WireError::TooLarge: return 413;
        case WireError::RefusedStatement: return 422;
        case WireError::DatabaseError: return 500;
    }
    return 400;
}

QByteArray Encode_Request(const QueryRequest& request) {
    QByteArray out = "{\"version\":" + QByteArray::number(kProtocolVersion) + ",\"sql\":";
    Append_Json_String(out, request.signed_sql);
    if (!request.access_key.isEmpty()) {
        out += ",\"access_key\":";
        Append_Json_String(out, request.access_key);
    }
    out += '}';
    return out;
}

std::variant<QueryRequest, Refusal> Decode_Request(const QByteArray& body) {
    const auto object = Parse_Object(body);
    if (!object)
        return Refusal{WireError::Malformed, QStringLiteral("要求不是 JSON 物件")};
    if (!Is_Current_Version(*object))
        return Refusal{WireError::UnsupportedVersion,
                              QStringLiteral("不支援的協定版本（本服務為 %1）").arg(kProtocolVersion)};
    const QJsonValue sql = object->value(QLatin1String("sql"));
    const QJsonValue key = object->value(QLatin1String("access_key"));
    if (!sql.isString() || !(key.isUndefined() || key.isString()))
        return Refusal{WireError::Malformed, QStringLiteral("要求缺少 sql 或欄位型別不對")};
    return QueryRequest{sql.toString(), key.toString()};
}

QByteArray Encode_Result(const ResultSet& result) {
    QByteArray out = "{\"version\":" + QByteArray::number(kProtocolVersion) + ",\"columns\":[";
    for (qsizetype i = 0; i < result.Columns().size(); ++i) {
        if (i > 0) out += ',';
        Append_Json_String(out, result.Columns()[i]);
    }
    out += "],\"rows\":[";
    bool first_row = true;
    for (const Row& row : result.Rows()) {
        if (!first_row) out += ',';
        first_row = false;
        out += '[';
        bool first_field = true;
        for (const FieldValue& field : row) {
            if (!first_field) out += ',';
            first_field = false;
            if (field) Append_Json_String(out, *field);
            else out += "null";
        }
        out += ']';
    }
    out += "]}";
    return out;
}

qsizetype Encoded_Result_Size(const QStringList& columns) {
    static const qsizetype without_columns = Encode_Result(ResultSet(QStringList(), {})).size();
    qsizetype size = without_columns;
    for (const QString& column : columns) size += Json_String_Size(column);
    return size + std::max<qsizetype>(0, columns.size() - 1);
}

qsizetype Encoded_Row_Size(const Row& row) {
    qsizetype size = 2 + std::max<qsizetype>(0, qsizetype(row.size()) - 1);
    for (const FieldValue& field : row) size += field ? Json_String_Size(*field) : 4;
    return size;
}

Expected<ResultSet> Decode_Result(const QByteArray& body) {
    const Error bad{QStringLiteral("遠端資料服務的回應格式不對")};
    const auto object = Parse_Object(body);
    if (!object || !Is_Current_Version(*object)) return bad;
    const QJsonValue columns_value = object->value(QLatin1String("columns"));
    const QJsonValue rows_value = object->value(QLatin1String("rows"));
    if (!columns_value.isArray() || !rows_value.isArray()) return bad;

    QStringList columns;
    for (const QJsonValue& c : columns_value.toArray()) {
        if (!c.isString()) return bad;
        columns.append(c.toString());
    }
    const QJsonArray rows_array = rows_value.toArray();
    std::vector<Row> rows;
    rows.reserve(static_cast<std::size_t>(rows_array.size()));
    for (const QJsonValue& r : rows_array) {
        if (!r.isArray()) return bad;
        const QJsonArray fields = r.toArray();
        if (fields.size() != columns.size()) return bad;
        Row row;
        row.reserve(static_cast<std::size_t>(fields.size()));
        for (const QJsonValue& f : fields) {
            if (f.isNull()) row.emplace_back(std::nullopt);
            else if (f.isString()) row.emplace_back(f.toString());
            else return bad;
        }
        rows.push_back(std::move(row));
    }
    return ResultSet(std::move(columns), std::move(rows));
}

QByteArray Encode_Error(WireError error, const QString& message) {
    QByteArray out = "{\"version\":" + QByteArray::number(kProtocolVersion) + ",\"error\":{\"code\":";
    Append_Json_String(out, Error_Code(error));
    out += ",\"message\":";
    Append_Json_String(out, message);
    out += "}}";
    return out;
}

std::optional<ErrorAnswer> Decode_Error(const QByteArray& body) {
    const auto object = Parse_Object(body);
    if (!object) return std::nullopt;
    const QJsonValue error = object->value(QLatin1String("error"));
    if (!error.isObject()) return std::nullopt;
    const QJsonObject e = error.toObject();
    if (!e.value(QLatin1String("code")).isString()) return std::nullopt;
    return ErrorAnswer{e.value(QLatin1String("code")).toString(),
                       e.value(QLatin1String("message")).toString()};
}

}  // namespace kp::platform
