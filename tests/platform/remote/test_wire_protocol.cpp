#include "platform/remote/wire_protocol.h"

#include <gtest/gtest.h>

using namespace kp::platform;

TEST(WireProtocol, RequestRoundTripsTextAndKey) {
    const QueryRequest sent{QStringLiteral("0123456789select '學\"\\\n\t\x01' from T"),
                            QStringLiteral("門 key")};
    const QByteArray body = Encode_Request(sent);
    EXPECT_TRUE(body.contains("\"version\":1"));
    const auto decoded = Decode_Request(body);
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(decoded->signed_sql, sent.signed_sql);
    EXPECT_EQ(decoded->access_key, sent.access_key);

    const QByteArray keyless = Encode_Request({QStringLiteral("x"), QString()});
    EXPECT_FALSE(keyless.contains("access_key"));
}

TEST(WireProtocol, MalformedRequestsAreNamed) {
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
    for (const auto& [wire, code] : cases)
        EXPECT_EQ(Client_Error_Code(Error_Code(wire)), code) << Error_Code(wire).toStdString();
    EXPECT_EQ(Client_Error_Code(QStringLiteral("a_later_versions_code")), kp::ErrorCode::Refused);
}

TEST(WireProtocol, ResultKeepsNullApartFromEmptyText) {
    const ResultSet sent({QStringLiteral("A"), QStringLiteral("名稱")},
                         {{QStringLiteral("1"), std::nullopt},
                          {QString(), QStringLiteral("王\"小明\"")},
                          {QStringLiteral("00012.50"), QStringLiteral(" 前後空白 ")}});
    auto decoded = Decode_Result(Encode_Result(sent));
    ASSERT_TRUE(decoded.ok()) << decoded.error().message.toStdString();
    EXPECT_EQ(decoded->Columns(), sent.Columns());
    EXPECT_EQ(decoded->Rows(), sent.Rows());
    EXPECT_TRUE(decoded->IsNull(1));
    decoded->MoveNext();
    EXPECT_FALSE(decoded->IsNull(0));
    EXPECT_EQ(decoded->Field(0), QString());

    const auto empty = Decode_Result(Encode_Result(ResultSet({QStringLiteral("N")}, {})));
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty->RecordCount(), 0);
    EXPECT_TRUE(empty->Eof());
}

TEST(WireProtocol, AnswersThatAreNotOfThisProtocolAreErrors) {
    const QByteArray bad[] = {
        "", "{}", "{\"version\":1,\"columns\":[\"A\"]}",
        "{\"version\":2,\"columns\":[\"A\"],\"rows\":[]}",
        "{\"version\":1,\"columns\":[\"A\"],\"rows\":[[\"1\",\"2\"]]}",  // row longer than columns
        "{\"version\":1,\"columns\":[\"A\"],\"rows\":[[1]]}",            // a number, not a text
        "{\"version\":1,\"columns\":[\"A\"],\"rows\":[\"1\"]}",
    };
    for (const QByteArray& body : bad) EXPECT_FALSE(Decode_Result(body).ok()) << body.toStdString();
}

TEST(WireProtocol, ErrorsCarryCodeStatusAndWords) {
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
    EXPECT_FALSE(Decode_Error("{\"version\":1,\"columns\":[],\"rows\":[]}").has_value());
}
