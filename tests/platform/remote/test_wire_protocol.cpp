/*
 * Checks the encoders and decoders of the remote query protocol, whose requests, results and error
 * answers are JSON objects with a version number. Messages are encoded, decoded again and
 * compared, hand-written bad bodies must be refused, and each refusal code is held against its
 * wire name, HTTP status and client error. The later tests take no outcome from a list: helpers
 * read the same body through QJsonDocument and the decoder must agree, also when a message is cut
 * short or has one byte replaced. The tests share no state and need no order.
 */
#include "platform/remote/wire_protocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace kp::platform;

TEST(WireProtocol, RequestRoundTripsTextAndKey) {
    // The text mixes what a JSON string has to escape (quote, backslash, newline, tab, control
    // character 1) with characters of several UTF-8 bytes, so one round trip covers both escaping
    // and encoding.
    const QueryRequest sent{QStringLiteral("0123456789select '學\"\\\n\t\x01' from T"),
                            QStringLiteral("門 key")};
    const QByteArray body = Encode_Request(sent);
    // Pins the spelling on the wire, a bare number with no blank before it. Comparing decoded
    // values alone would miss a change made to encoder and decoder together.
    EXPECT_TRUE(body.contains("\"version\":1"));
    const auto decoded = Decode_Request(body);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->signed_sql, sent.signed_sql);
    EXPECT_EQ(decoded->access_key, sent.access_key);

    // A null key is left out of the body, not written as a JSON null, which would be refused: a
    // key is either absent or a string.
    const QByteArray keyless = Encode_Request({QStringLiteral("x"), QString()});
    EXPECT_FALSE(keyless.contains("access_key"));
}

TEST(WireProtocol, MalformedRequestsAreNamed) {
    // A body that is no JSON object, or one of version 1 with a missing or mistyped field, is
    // malformed. An object whose version is not the number 1 is of an unsupported version, so a
    // missing version and "1" in quotes both fall there although the sql is good.
    const std::pair<QByteArray, WireError> cases[] = {
        {"", WireError::Malformed},
        {"not json", WireError::Malformed},
        {"[1,2]", WireError::Malformed},
        {"{\"version\":1}", WireError::Malformed},
        {"{\"version\":1,\"sql\":5}", WireError::Malformed},
        {"{\"version\":1,\"sql\":\"x\",\"access_key\":[]}", WireError::Malformed},
        {"{\"sql\":\"x\"}", WireError::UnsupportedVersion},
        {"{\"version\":2,\"sql\":\"x\"}", WireError::UnsupportedVersion},
        {"{\"version\":\"1\",\"sql\":\"x\"}", WireError::UnsupportedVersion},
    };
    for (const auto& [body, error] : cases) {
        const auto decoded = Decode_Request(body);
        // Ends the test at the first body that is accepted, because the next line reads the error
        // of a failed decode.
        ASSERT_FALSE(decoded.ok()) << body.toStdString();
        EXPECT_EQ(decoded.error().code, error) << body.toStdString();
    }
}

// What the client makes of each refusal: a statement or a request the service will not take
// is refused, a failing database a failed query, a bound passed too large.
TEST(WireProtocol, EachRefusalCodeIsAnErrorOfItsKindForTheClient) {
    const std::pair<WireError, kp::ErrorCode> cases[] = {
        {WireError::Malformed, kp::ErrorCode::Refused},
        {WireError::UnsupportedVersion, kp::ErrorCode::Refused},
        {WireError::BadAccessKey, kp::ErrorCode::Refused},
        {WireError::BadSignature, kp::ErrorCode::Refused},
        {WireError::TooLarge, kp::ErrorCode::TooLarge},
        {WireError::RefusedStatement, kp::ErrorCode::Refused},
        {WireError::DatabaseError, kp::ErrorCode::QueryFailed},
    };
    // Goes by way of the text that travels: Error_Code gives the string and Client_Error_Code maps
    // it to the client's kind, as "too_large" to TooLarge.
    for (const auto& [wire, code] : cases)
        EXPECT_EQ(Client_Error_Code(Error_Code(wire)), code) << Error_Code(wire).toStdString();
    // A code that is not in the table becomes Refused, so a newer service can add codes and an
    // older client still has an error to show.
    EXPECT_EQ(Client_Error_Code(QStringLiteral("a_later_versions_code")), kp::ErrorCode::Refused);
}

TEST(WireProtocol, ResultKeepsNullApartFromEmptyText) {
    // Row one holds a null, row two an empty text, and the two must not be confused. The zeros of
    // 00012.50 and the outer blanks show that values travel as text, neither read as numbers nor
    // trimmed.
    const ResultSet sent({QStringLiteral("A"), QStringLiteral("名稱")},
                         {{QStringLiteral("1"), std::nullopt},
                          {QString(), QStringLiteral("王\"小明\"")},
                          {QStringLiteral("00012.50"), QStringLiteral(" 前後空白 ")}});
    auto decoded = Decode_Result(Encode_Result(sent));
    ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
    EXPECT_EQ(decoded->Columns(), sent.Columns());
    EXPECT_EQ(decoded->Rows(), sent.Rows());
    // The cursor stands on the first row after decoding, where column 1 is the null; MoveNext then
    // brings it to the row with the empty text.
    EXPECT_TRUE(decoded->IsNull(1));
    decoded->MoveNext();
    // QString takes a null and an empty string for equal, so comparing Field alone could not tell
    // them apart; IsNull does.
    EXPECT_FALSE(decoded->IsNull(0));
    EXPECT_EQ(decoded->Field(0), QString());

    // With no rows the cursor is at its end from the start, so a loop that runs until Eof takes no
    // step.
    const auto empty = Decode_Result(Encode_Result(ResultSet({QStringLiteral("N")}, {})));
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty->RecordCount(), 0);
    EXPECT_TRUE(empty->Eof());
}

// Texts whole through every message, each half of a surrogate pair alone too: UTF-8 cannot
// carry one, so it must travel as its escape, and the measured size must be that written.
TEST(WireProtocol, TextsRoundTripWhole) {
    // High halves run from D800 to DBFF, low halves from DC00 to DFFF, and only high then low
    // makes a pair. The list puts a lone half at the start, at the end and right behind a whole
    // pair, the places where an encoder looking one unit ahead or back could go wrong.
    const QString texts[] = {
        QStringLiteral("學生 😀"),
        QString(QChar(0xD83D)),
        QString(QChar(0xDE00)) + QStringLiteral("a"),
        QStringLiteral("學") + QChar(0xDBFF),
        QString(QChar(0xDE00)) + QChar(0xD83D),  // a pair the wrong way round
        QStringLiteral("😀") + QChar(0xDE00),
        QString(QChar(u'\0')) + QStringLiteral("\x01\x1f\"\\"),
    };
    for (const QString& text : texts) {
        // Percent encoding keeps control characters printable in a failure message. UTF-8 has no
        // form for a lone half, so a substitute is shown for it.
        const std::string shown = text.toUtf8().toPercentEncoding().toStdString();
        const auto request = Decode_Request(Encode_Request({text, text}));
        ASSERT_TRUE(request.ok()) << shown;
        EXPECT_EQ(request->signed_sql, text) << shown;
        EXPECT_EQ(request->access_key, text) << shown;

        const Row row{text, std::nullopt};
        // The row is there twice so that the encoding has a comma between rows, which the size
        // below must count.
        const ResultSet sent({text, QStringLiteral("B")}, {row, row});
        const QByteArray encoded = Encode_Result(sent);
        // Encoded_Result_Size measures the message without rows and Encoded_Row_Size one row
        // without a separator. Two rows have one comma between them, hence the 1; n rows would
        // need n - 1.
        EXPECT_EQ(Encoded_Result_Size(sent.Columns()) + 2 * Encoded_Row_Size(row) + 1,
                  encoded.size())
            << shown;
        const auto result = Decode_Result(encoded);
        ASSERT_TRUE(result.ok()) << shown;
        EXPECT_EQ(result->Columns(), sent.Columns()) << shown;
        EXPECT_EQ(result->Rows(), sent.Rows()) << shown;

        const auto error = Decode_Error(Encode_Error(WireError::DatabaseError, text));
        ASSERT_TRUE(error.has_value()) << shown;
        EXPECT_EQ(error->message, text) << shown;
    }
}

TEST(WireProtocol, AnswersThatAreNotOfThisProtocolAreErrors) {
    // Beside missing members and a wrong version, the list breaks the shape of the rows: each must
    // be an array as long as the columns, and its fields texts or nulls.
    const QByteArray bad[] = {
        "",
        "{}",
        "{\"version\":1,\"columns\":[\"A\"]}",
        "{\"version\":2,\"columns\":[\"A\"],\"rows\":[]}",
        "{\"version\":1,\"columns\":[\"A\"],\"rows\":[[\"1\",\"2\"]]}",  // row longer than columns
        "{\"version\":1,\"columns\":[\"A\"],\"rows\":[[1]]}",            // a number, not a text
        "{\"version\":1,\"columns\":[\"A\"],\"rows\":[\"1\"]}",
    };
    for (const QByteArray& body : bad) EXPECT_FALSE(Decode_Result(body).ok()) << body.toStdString();
}

TEST(WireProtocol, ErrorsCarryCodeStatusAndWords) {
    // Names and statuses are literals because the other end depends on them. Were "too_large"
    // spelled differently, a client would take it for an unknown code and report Refused in place
    // of TooLarge.
    const std::tuple<WireError, const char*, int> table[] = {
        {WireError::Malformed, "malformed", 400},
        {WireError::UnsupportedVersion, "unsupported_version", 400},
        {WireError::BadAccessKey, "bad_access_key", 401},
        {WireError::BadSignature, "bad_signature", 403},
        {WireError::TooLarge, "too_large", 413},
        {WireError::RefusedStatement, "refused_statement", 422},
        {WireError::DatabaseError, "database_error", 500},
    };
    for (const auto& [error, code, status] : table) {
        EXPECT_EQ(Error_Code(error), QLatin1String(code));
        EXPECT_EQ(Http_Status(error), status);
        const auto answer = Decode_Error(Encode_Error(error, QStringLiteral("因為 \"x\"")));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->code, QLatin1String(code));
        EXPECT_EQ(answer->message, QStringLiteral("因為 \"x\""));
    }
    // A well-formed result gives no error answer, so the two kinds of answer can be told apart by
    // their bodies.
    EXPECT_FALSE(Decode_Error("{\"version\":1,\"columns\":[],\"rows\":[]}").has_value());
}

// The messages are read as QJsonDocument reads them: Qt's reader is the reference here, for
// every text below and for every cut of a whole message.
namespace {

enum class Reading { Refused, Accepted };

// What a request body gives when read through QJsonDocument, as the decoder once did.
std::variant<QueryRequest, WireError> Request_As_Qt_Reads_It(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // An array such as [1,2] parses without an error and is still no request, so the top level is
    // asked for separately.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return WireError::Malformed;
    const QJsonObject object = doc.object();
    const QJsonValue version = object.value(QLatin1String("version"));
    // The version is judged before the fields, so version 2 without any sql is an unsupported
    // version, not a malformed request. Comparing as a double lets 1.0, 1e0 and 10e-1 all pass for
    // 1.
    if (!version.isDouble() || version.toDouble() != kProtocolVersion)
        return WireError::UnsupportedVersion;
    const QJsonValue sql = object.value(QLatin1String("sql"));
    const QJsonValue key = object.value(QLatin1String("access_key"));
    // A member that is absent is undefined, which is fine for the key, while a JSON null is not
    // undefined and is refused. For an absent key, toString then gives a null QString.
    if (!sql.isString() || !(key.isUndefined() || key.isString())) return WireError::Malformed;
    return QueryRequest{sql.toString(), key.toString()};
}

// Gives nothing for whatever is not a result of this version. No kind of error is told apart, so
// the comparison with the decoder asks only whether both accept.
std::optional<ResultSet> Result_As_Qt_Reads_It(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject object = doc.object();
    // Members are looked up by name, so their order in the body has no effect: rows may stand
    // before the columns they are measured against.
    const QJsonValue version = object.value(QLatin1String("version"));
    const QJsonValue columns = object.value(QLatin1String("columns"));
    const QJsonValue rows = object.value(QLatin1String("rows"));
    if (!version.isDouble() || version.toDouble() != kProtocolVersion || !columns.isArray() ||
        !rows.isArray())
        return std::nullopt;
    QStringList names;
    for (const QJsonValue& c : columns.toArray()) {
        if (!c.isString()) return std::nullopt;
        names.append(c.toString());
    }
    std::vector<Row> read;
    for (const QJsonValue& r : rows.toArray()) {
        // With columns ["A"] the row ["1","2"] is refused, 2 against 1. With no columns an empty
        // row passes, 0 against 0.
        if (!r.isArray() || r.toArray().size() != names.size()) return std::nullopt;
        Row row;
        for (const QJsonValue& f : r.toArray()) {
            // Nothing is converted: a field such as 1 or true refuses the whole result, not just
            // its row.
            if (f.isNull())
                row.emplace_back(std::nullopt);
            else if (f.isString())
                row.emplace_back(f.toString());
            else
                return std::nullopt;
        }
        read.push_back(std::move(row));
    }
    return ResultSet(names, std::move(read));
}

// A refusal has to agree in its error code, an acceptance in both fields. A failed ASSERT leaves
// only this helper, so the loops that call it go on with the next body.
void Expect_Request_Read_As_Qt(const QByteArray& body) {
    const auto expected = Request_As_Qt_Reads_It(body);
    const auto decoded = Decode_Request(body);
    // Shows at most 120 bytes, with JSON punctuation left readable and other special bytes
    // percent-encoded, since a body may hold control characters or broken UTF-8.
    const std::string shown = body.left(120).toPercentEncoding(" {}[]:,\"").toStdString();
    if (const auto* error = std::get_if<WireError>(&expected)) {
        ASSERT_FALSE(decoded.ok()) << shown;
        EXPECT_EQ(decoded.error().code, *error) << shown;
        return;
    }
    ASSERT_TRUE(decoded.ok()) << shown;
    const QueryRequest& read = *decoded;
    EXPECT_EQ(read.signed_sql, std::get<QueryRequest>(expected).signed_sql) << shown;
    EXPECT_EQ(read.access_key, std::get<QueryRequest>(expected).access_key) << shown;
}

void Expect_Result_Read_As_Qt(const QByteArray& body) {
    const auto expected = Result_As_Qt_Reads_It(body);
    const auto decoded = Decode_Result(body);
    const std::string shown = body.left(120).toPercentEncoding(" {}[]:,\"").toStdString();
    // Once both agree on acceptance, testing one is enough: past the return below both hold a
    // result.
    ASSERT_EQ(decoded.ok(), expected.has_value()) << shown;
    if (!expected) return;
    EXPECT_EQ(decoded->Columns(), expected->Columns()) << shown;
    EXPECT_EQ(decoded->Rows(), expected->Rows()) << shown;
}

// Puts depth arrays inside one another in a member that no request field uses: Nested(2) ends in
// "extra":[[]]}. The surrounding object adds a level of its own. The depths 1000 and 2000 used
// below lie on either side of the nesting limit of Qt's reader.
QByteArray Nested(int depth) {
    return "{\"version\":1,\"sql\":\"x\",\"extra\":" + QByteArray(depth, '[') +
           QByteArray(depth, ']') + "}";
}

}  // namespace

TEST(WireProtocol, RequestsAreReadAsQtReadsJson) {
    // No outcomes are listed because the Qt reading supplies them; a new case needs only its body.
    // A literal ends at its first zero byte here, so a body containing one would have to be built
    // with an explicit length.
    const QByteArray bodies[] = {
        "{\"version\":1,\"sql\":\"0123456789select 1\",\"access_key\":\"k\"}",
        " \r\n\t{ \"sql\" : \"x\" , \"version\" : 1 } \n",
        "\xEF\xBB\xBF{\"version\":1,\"sql\":\"x\"}",
        "{\"version\":1.0,\"sql\":\"x\"}",
        "{\"version\":1e0,\"sql\":\"x\"}",
        "{\"version\":10e-1,\"sql\":\"x\"}",
        "{\"version\":1.,\"sql\":\"x\"}",
        "{\"version\":-1,\"sql\":\"x\"}",
        "{\"version\":true,\"sql\":\"x\"}",
        "{\"version\":null,\"sql\":\"x\"}",
        "{\"version\":1e999,\"sql\":\"x\"}",
        "{\"version\":01,\"sql\":\"x\"}",
        "{\"version\":+1,\"sql\":\"x\"}",
        "{\"\\u0076ersion\":1,\"\\u0073ql\":\"x\"}",
        "{\"version\":1,\"sql\":\"first\",\"sql\":\"last\"}",
        "{\"version\":1,\"sql\":\"x\",\"sql\":5}",
        "{\"version\":1,\"sql\":\"x\",\"access_key\":null}",
        "{\"version\":1,\"sql\":\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\u5B78\\ud83d\\ude00\"}",
        "{\"version\":1,\"sql\":\"\\ud800 alone\"}",
        "{\"version\":1,\"sql\":\"\\x\\q\"}",
        "{\"version\":1,\"sql\":\"\\u12\"}",
        "{\"version\":1,\"sql\":\"\\uZZZZ\"}",
        "{\"version\":1,\"sql\":\"\\\xC3\xA9\"}",
        "{\"version\":1,\"sql\":\"raw\x01\ttab\"}",
        "{\"version\":1,\"sql\":\"學生 \xF0\x9F\x98\x80\"}",
        "{\"version\":1,\"sql\":\"\xC0\x80\"}",
        "{\"version\":1,\"sql\":\"\xED\xA0\x80\"}",
        "{\"version\":1,\"sql\":\"\xF4\x90\x80\x80\"}",
        "{\"version\":1,\"sql\":\"\xE0\x80\x80\"}",
        "{\"version\":1,\"sql\":\"\xC2\"}",
        "{\"version\":1,\"sql\":\"\xFF\"}",
        "{\"version\":1,\"sql\":\"x\",\"other\":[1,-2.5e+3,.5,-.5,true,false,null,{\"a\":[{}]}]}",
        "{\"version\":1,\"sql\":\"x\",\"other\":tru}",
        "{\"version\":1,\"sql\":\"x\",\"other\":nulll}",
        "{\"version\":1,\"sql\":\"x\",}",
        "{\"version\":1,\"sql\":\"x\" \"y\":1}",
        "{\"version\":1,\"sql\":\"x\",\"o\":[1,]}",
        "{\"version\":1,\"sql\":\"x\",\"o\":[,1]}",
        "{\"version\":1,\"sql\":\"x\",\"o\":{1:1}}",
        "{\"version\":1,\"sql\":\"x\"} x",
        "{\"version\":1,\"sql\":\"x\"}}",
        "[{\"version\":1,\"sql\":\"x\"}]",
        "\"x\"",
        "",
        "   ",
        Nested(1000),
        Nested(2000),
    };
    for (const QByteArray& body : bodies) Expect_Request_Read_As_Qt(body);

    const QByteArray whole = Encode_Request(
        {QStringLiteral("0123456789select '學\"\\\n' from T"), QStringLiteral("門 key")});
    // Runs from the empty body up to and including the whole one. The cuts also fall inside
    // escapes and between the bytes of 學 and 門.
    for (qsizetype cut = 0; cut <= whole.size(); ++cut) Expect_Request_Read_As_Qt(whole.left(cut));
    // Each byte in turn replaced by one that means something to a reader of JSON.
    for (qsizetype at = 0; at < whole.size(); ++at) {
        for (const char replacement : {'"', '\\', '{', '}', '[', ',', ':', ' ', '1', 'u', '\x80'}) {
            // A fresh copy each time, so that every body differs from the message in one place at
            // most and changes do not pile up.
            QByteArray changed = whole;
            changed[at] = replacement;
            Expect_Request_Read_As_Qt(changed);
        }
    }
}

TEST(WireProtocol, AnswersAreReadAsQtReadsJson) {
    // Among these are rows ahead of their columns, rows given twice, an unknown member to be
    // skipped and a broken null.
    const QByteArray bodies[] = {
        "{\"version\":1,\"columns\":[\"A\",\"B\"],\"rows\":[[\"1\",null],[\"\",\"\\u738b\"]]}",
        "{\"rows\":[[\"1\"],[\"2\"]],\"columns\":[\"A\"],\"version\":1}",
        "{\"version\":1,\"columns\":[],\"rows\":[[]]}",
        "{\"version\":1,\"columns\":[\"A\"],\"rows\":[[\"1\"]],\"more\":{\"x\":[null]}}",
        "{\"version\":1,\"columns\":[\"A\"],\"rows\":[],\"rows\":[[\"late\"]]}",
        "{\"version\":1,\"columns\":[\"A\"],\"rows\":[[\"1\"],[\"2\",\"3\"]]}",
        "{\"version\":1,\"columns\":[\"A\"],\"rows\":[[true]]}",
        "{\"version\":1,\"columns\":[\"A\"],\"rows\":[[1]]}",
        "{\"version\":1,\"columns\":[2],\"rows\":[]}",
        "{\"version\":1,\"columns\":\"A\",\"rows\":[]}",
        "{\"version\":1,\"columns\":[\"A\"],\"rows\":[[nul]]}",
        "{\"version\":2,\"columns\":[\"A\"],\"rows\":[]}",
    };
    for (const QByteArray& body : bodies) Expect_Result_Read_As_Qt(body);

    // Holds a null, an empty text, escapes and multi-byte characters, so that cuts and replaced
    // bytes strike each of them.
    const QByteArray whole = Encode_Result(ResultSet(
        {QStringLiteral("A"), QStringLiteral("名稱")},
        {{QStringLiteral("1"), std::nullopt}, {QString(), QStringLiteral("王\"小明\"\n")}}));
    for (qsizetype cut = 0; cut <= whole.size(); ++cut) Expect_Result_Read_As_Qt(whole.left(cut));
    for (qsizetype at = 0; at < whole.size(); ++at) {
        // Unlike the set for requests, this one has ] and n, since a result is made of arrays and
        // may hold nulls.
        for (const char replacement : {'"', '\\', '{', '}', '[', ']', ',', 'n', '\x80'}) {
            QByteArray changed = whole;
            changed[at] = replacement;
            Expect_Result_Read_As_Qt(changed);
        }
    }
}
