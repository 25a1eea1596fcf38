/*
 * Turns requests, results and refusals into JSON bytes and back. Encoders append members to one
 * byte array and leave string escaping to Append_Json_String; the size functions count what the
 * encoders would append, so a change to the output has to be made on both sides. Decoders walk the
 * body once with a JsonReader, take members in any order, skip names they do not know, and judge
 * what they gathered only after the walk.
 */
#include "wire_protocol.h"

#include "platform/remote/json_reader.h"

#include <algorithm>
#include <charconv>

namespace kp::platform {
namespace {

// Bytes of a multi-byte UTF-8 character are all 0x80 or more, so this test can run byte by byte
// over UTF-8 without splitting a character.
bool Needs_Escape(unsigned char u) { return u == '"' || u == '\\' || u < 0x20; }

// Whether text is ASCII only, the usual SQL text, key and column name: its UTF-8 is then its
// UTF-16 units narrowed, written without a converted copy.
bool Is_Ascii(QStringView text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

// The bytes the units from p to end take in a JSON string, escapes and all.
template <typename Unit>
qsizetype Escaped_Size(const Unit* p, const Unit* const end) {
    // Starts from one byte per unit and adds the extra: a control character grows from 1 to 6
    // bytes, a quote or backslash from 1 to 2. The three units a, quote, newline give 3 + 1 + 5 =
    // 9.
    qsizetype size = end - p;
    for (; p != end; ++p) {
        // Narrowing a UTF-16 unit is right only after Is_Ascii: 0x0122 would become 0x22 and pass
        // for a quote. For char it keeps bytes from 0x80 up from comparing as negative, below
        // 0x20.
        const auto u = static_cast<unsigned char>(*p);
        if (Needs_Escape(u)) size += u < 0x20 ? 5 : 1;
    }
    return size;
}

// Whether the unit at i is a surrogate outside a pair. UTF-8 cannot carry it, so it is
// written as the escape of its unit, which reads back as the same unit.
bool Is_Lone_Surrogate(QStringView text, qsizetype i) {
    const QChar c = text[i];
    if (c.isHighSurrogate()) return i + 1 == text.size() || !text[i + 1].isLowSurrogate();
    if (c.isLowSurrogate()) return i == 0 || !text[i - 1].isHighSurrogate();
    return false;
}

// The pieces of text UTF-8 can carry, each passed to whole, and the lone surrogates between
// them, each passed to lone.
template <typename Whole, typename Lone>
void For_Each_Piece(QStringView text, Whole whole, Lone lone) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!Is_Lone_Surrogate(text, i)) continue;
        // The cut falls only at lone surrogates, so a pair stays within one piece. Pieces may be
        // empty, as when text starts with a lone surrogate; both callers then add nothing.
        whole(text.sliced(start, i - start));
        lone(text[i].unicode());
        start = i + 1;
    }
    whole(text.sliced(start));
}

constexpr qsizetype kUnitEscapeSize = 6;  // backslash, u, four hex digits

// The bytes Append_Json_String writes for text.
qsizetype Json_String_Size(const QString& text) {
    if (Is_Ascii(text)) {
        const char16_t* const units = QStringView(text).utf16();
        return 2 + Escaped_Size(units, units + text.size());
    }
    qsizetype size = 2;
    For_Each_Piece(
        text,
        [&](QStringView piece) {
            const QByteArray utf8 = piece.toUtf8();
            size += Escaped_Size(utf8.constData(), utf8.constData() + utf8.size());
        },
        [&](char16_t) { size += kUnitEscapeSize; });
    return size;
}

constexpr char kHex[] = "0123456789abcdef";

void Append_Unit_Escape(QByteArray& out, char16_t u) {
    const char escaped[kUnitEscapeSize] = {
        '\\', 'u', kHex[u >> 12], kHex[(u >> 8) & 0xF], kHex[(u >> 4) & 0xF], kHex[u & 0xF]};
    out.append(escaped, sizeof escaped);
}

void Append_Escaped(QByteArray& out, unsigned char u) {
    // Even newline and tab take the six-byte form; a two-byte form here would make Escaped_Size
    // count too much.
    if (u < 0x20) {
        Append_Unit_Escape(out, u);
    } else {
        const char escaped[] = {'\\', static_cast<char>(u)};
        out.append(escaped, sizeof escaped);
    }
}

void Append_Run(QByteArray& out, const char* run, qsizetype count) { out.append(run, count); }

// ASCII UTF-16 units: their UTF-8 is each unit narrowed.
void Append_Run(QByteArray& out, const char16_t* run, qsizetype count) {
    const qsizetype start = out.size();
    // Grown before data() is called, since growing may move the buffer.
    out.resize(start + count);
    std::transform(run, run + count, out.data() + start,
                   [](char16_t u) { return static_cast<char>(u); });
}

// The units from run to end, copied in runs between those that need escaping.
template <typename Unit>
void Append_Escaping(QByteArray& out, const Unit* run, const Unit* const end) {
    // run marks the first unit not yet copied. For a, quote, b the loop copies a, writes the
    // escaped quote and moves run to b, which the last Append_Run copies. Text without escapes is
    // one single copy.
    for (const Unit* p = run; p != end; ++p) {
        const auto u = static_cast<unsigned char>(*p);
        if (!Needs_Escape(u)) continue;
        Append_Run(out, run, p - run);
        run = p + 1;
        Append_Escaped(out, u);
    }
    Append_Run(out, run, end - run);
}

// text as a JSON string in UTF-8.
void Append_Json_String(QByteArray& out, const QString& text) {
    out += '"';
    if (Is_Ascii(text)) {
        const char16_t* const units = QStringView(text).utf16();
        Append_Escaping(out, units, units + text.size());
    } else {
        For_Each_Piece(
            text,
            [&](QStringView piece) {
                const QByteArray utf8 = piece.toUtf8();
                Append_Escaping(out, utf8.constData(), utf8.constData() + utf8.size());
            },
            [&](char16_t lone) { Append_Unit_Escape(out, lone); });
    }
    out += '"';
}

// The start every message has: the opening brace and the protocol's version.
void Open_Message(QByteArray& out) {
    char digits[12];
    const auto written = std::to_chars(digits, digits + sizeof digits, kProtocolVersion);
    // The object stays open: each encoder puts a comma before its next member and writes the
    // closing brace itself.
    out += "{\"version\":";
    out.append(digits, written.ptr - digits);
}

using Kind = JsonReader::Kind;

// Absent is the state before reading; Read_Text sets one of the other two, so a missing member can
// be told from one of the wrong type.
enum class Field { Absent, Text, Other };

// The version member: whether it is the number of this protocol.
bool Read_Version(JsonReader& reader, bool& current) {
    // Reset first, so with a repeated member the last one decides.
    current = false;
    // A version that is no number is skipped and counts as read: the request then fails as an
    // unsupported version, not as malformed.
    if (reader.Next() != Kind::Number) return reader.Skip();
    double version = 0;
    if (!reader.Number(version)) return false;
    current = version == kProtocolVersion;
    return true;
}

// A member that should be a text: kind says whether it was one.
bool Read_Text(JsonReader& reader, QString& text, Field& kind) {
    text.clear();
    kind = reader.Next() == Kind::String ? Field::Text : Field::Other;
    // The result tells only whether reading can go on; a wrong type is reported through kind and
    // left to the caller.
    return kind == Field::Text ? reader.String(text) : reader.Skip();
}

}  // namespace

QString Error_Code(WireError error) {
    switch (error) {
        case WireError::Malformed:
            return QStringLiteral("malformed");
        case WireError::UnsupportedVersion:
            return QStringLiteral("unsupported_version");
        case WireError::BadAccessKey:
            return QStringLiteral("bad_access_key");
        case WireError::BadSignature:
            return QStringLiteral("bad_signature");
        case WireError::TooLarge:
            return QStringLiteral("too_large");
        case WireError::RefusedStatement:
            return QStringLiteral("refused_statement");
        case WireError::DatabaseError:
            return QStringLiteral("database_error");
    }
    return QStringLiteral("malformed");
}

int Http_Status(WireError error) {
    switch (error) {
        case WireError::Malformed:
        case WireError::UnsupportedVersion:
            return 400;
        case WireError::BadAccessKey:
            return 401;
        case WireError::BadSignature:
            return 403;
        case WireError::TooLarge:
            return 413;
        case WireError::RefusedStatement:
            return 422;
        case WireError::DatabaseError:
            return 500;
    }
    return 400;
}

ErrorCode Client_Error_Code(const QString& code) {
    if (code == Error_Code(WireError::TooLarge)) return ErrorCode::TooLarge;
    if (code == Error_Code(WireError::DatabaseError)) return ErrorCode::QueryFailed;
    return ErrorCode::Refused;
}

QByteArray Encode_Request(const QueryRequest& request) {
    QByteArray out;
    // Room for an ASCII request without escapes, the usual one, in one allocation.
    out.reserve(48 + request.signed_sql.size() + request.access_key.size());
    Open_Message(out);
    out += ",\"sql\":";
    Append_Json_String(out, request.signed_sql);
    if (!request.access_key.isEmpty()) {
        out += ",\"access_key\":";
        Append_Json_String(out, request.access_key);
    }
    out += '}';
    return out;
}

Expected<QueryRequest, Refusal> Decode_Request(const QByteArray& body) {
    JsonReader reader(body);
    QueryRequest request;
    bool current = false;
    Field sql = Field::Absent;
    Field key = Field::Absent;
    const bool read = reader.Next() == Kind::Object && reader.Object([&](std::string_view name) {
        if (name == "version") return Read_Version(reader, current);
        if (name == "sql") return Read_Text(reader, request.signed_sql, sql);
        if (name == "access_key") return Read_Text(reader, request.access_key, key);
        return reader.Skip();
    }) && reader.At_End();
    if (!read) return Refusal{WireError::Malformed, QStringLiteral("要求不是 JSON 物件")};
    // Tested before the members, so a request of another version with other members is answered as
    // an unsupported version and not called malformed.
    if (!current)
        return Refusal{WireError::UnsupportedVersion,
                       QStringLiteral("不支援的協定版本（本服務為 %1）").arg(kProtocolVersion)};
    // A missing access key passes and stays empty; one that is not a text, such as null or a
    // number, is refused. An empty sql is still a text and passes.
    if (sql != Field::Text || key == Field::Other)
        return Refusal{WireError::Malformed, QStringLiteral("要求缺少 sql 或欄位型別不對")};
    return request;
}

QByteArray Encode_Result(const ResultSet& result) {
    // Room for an ASCII answer without escapes, in one allocation; more text grows it.
    qsizetype room = 48;
    // 3 is two quotes and a comma; a row's 3 is its brackets and a comma, and a null's 5 is the
    // word and a comma. The 48 covers the 36 bytes of the frame.
    for (const QString& column : result.Columns()) room += 3 + column.size();
    for (const Row& row : result.Rows()) {
        room += 3;
        for (const FieldValue& field : row) room += field ? 3 + field->size() : 5;
    }
    QByteArray out;
    out.reserve(room);
    Open_Message(out);
    out += ",\"columns\":[";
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
            if (field)
                Append_Json_String(out, *field);
            else
                out += "null";
        }
        out += ']';
    }
    out += "]}";
    return out;
}

qsizetype Encoded_Result_Size(const QStringList& columns) {
    // Encoding an empty result once gives the fixed part, 36 bytes at version 1, and keeps it in
    // step with the encoder. Columns a and b then make 36 + 3 + 3 + 1 = 43.
    static const qsizetype without_columns = Encode_Result(ResultSet(QStringList(), {})).size();
    qsizetype size = without_columns;
    for (const QString& column : columns) size += Json_String_Size(column);
    return size + std::max<qsizetype>(0, columns.size() - 1);
}

qsizetype Encoded_Row_Size(const Row& row) {
    // Brackets and inner commas; the size is made signed first, so 0 - 1 does not wrap. A row of a
    // and null takes 2 + 1 + 3 + 4 = 10.
    qsizetype size = 2 + std::max<qsizetype>(0, qsizetype(row.size()) - 1);
    for (const FieldValue& field : row) size += field ? Json_String_Size(*field) : 4;
    return size;
}

Expected<ResultSet> Decode_Result(const QByteArray& body) {
    JsonReader reader(body);
    bool current = false;
    bool have_columns = false;
    bool have_rows = false;
    QStringList columns;
    std::vector<Row> rows;
    const auto read_columns = [&] {
        columns.clear();
        have_columns = true;
        return reader.Array([&] {
            QString column;
            if (!reader.String(column)) return false;
            columns.append(std::move(column));
            return true;
        });
    };
    const auto read_rows = [&] {
        rows.clear();
        have_rows = true;
        return reader.Array([&] {
            Row row;
            // Only a hint: it is 0 when rows come before columns. The length is checked at the
            // end.
            row.reserve(static_cast<std::size_t>(columns.size()));
            const bool whole = reader.Array([&] {
                if (reader.Null()) {
                    row.emplace_back(std::nullopt);
                    return true;
                }
                QString value;
                if (!reader.String(value)) return false;
                row.emplace_back(std::move(value));
                return true;
            });
            // A row broken off midway is stored too, but whole is then false and the whole answer
            // fails.
            rows.push_back(std::move(row));
            return whole;
        });
    };
    const bool read = reader.Next() == Kind::Object && reader.Object([&](std::string_view name) {
        if (name == "version") return Read_Version(reader, current);
        if (name == "columns") return read_columns();
        if (name == "rows") return read_rows();
        return reader.Skip();
    }) && reader.At_End();
    // Every row as long as the columns, whichever of the two came first.
    const auto fits = [&] {
        return std::all_of(rows.begin(), rows.end(), [&](const Row& row) {
            return static_cast<qsizetype>(row.size()) == columns.size();
        });
    };
    // An error answer has neither columns nor rows and fails here as well; its code has to be read
    // with Decode_Error.
    if (!read || !current || !have_columns || !have_rows || !fits())
        return Error{ErrorCode::QueryFailed, QStringLiteral("遠端資料服務的回應格式不對")};
    return ResultSet(std::move(columns), std::move(rows));
}

QByteArray Encode_Error(WireError error, const QString& message) {
    QByteArray out;
    Open_Message(out);
    out += ",\"error\":{\"code\":";
    Append_Json_String(out, Error_Code(error));
    out += ",\"message\":";
    Append_Json_String(out, message);
    out += "}}";
    return out;
}

// The version is skipped like any other unknown member, so a refusal of another version still
// gives its code.
std::optional<ErrorAnswer> Decode_Error(const QByteArray& body) {
    JsonReader reader(body);
    std::optional<ErrorAnswer> found;
    const auto read_error = [&] {
        found.reset();
        if (reader.Next() != Kind::Object) return reader.Skip();
        ErrorAnswer error;
        Field code = Field::Absent;
        Field message = Field::Absent;
        const bool read = reader.Object([&](std::string_view name) {
            if (name == "code") return Read_Text(reader, error.code, code);
            if (name == "message") return Read_Text(reader, error.message, message);
            return reader.Skip();
        });
        // The code alone decides; a missing or non-text message leaves the words empty. What is
        // set here is dropped below when the rest of the body cannot be read.
        if (code == Field::Text) found = std::move(error);
        return read;
    };
    const bool read = reader.Next() == Kind::Object && reader.Object([&](std::string_view name) {
        return name == "error" ? read_error() : reader.Skip();
    }) && reader.At_End();
    if (!read) return std::nullopt;
    return found;
}

}  // namespace kp::platform
