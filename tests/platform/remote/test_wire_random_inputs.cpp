// Random bodies for the decoders of requests, results and error answers: messages encoded
// from random texts, and hand-made ones full of escapes and raw UTF-8, sometimes with a byte
// changed or cut short. From a fixed seed, bounded in count.

#include "wire_inputs.h"

#include "tests/support/random_seed.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

using namespace kp::platform;

namespace {

// Builds the random bodies, one for each call of Body. All choices come from one sequence of
// picks, so adding or moving a pick changes the bodies that follow for the same seed.
class Bodies : public kp::test::RandomPicks {
public:
    using RandomPicks::RandomPicks;

    // Characters that a JSON text escapes or encodes in more than one byte, surrogates alone
    // and in pairs among them.
    QString Text() {
        // Several units lie on the borders of UTF-8 lengths: 0x7F is the last of one byte, 0x80
        // and 0x7FF the first and last of two, 0x800 and 0xFFFF those of three. Surrogate halves
        // picked one after the other may also form a pair by chance.
        static constexpr std::array<char16_t, 20> kUnits = {
            u'a',  u' ',  u'"',  u'\\',  u'/',   u'\0',  u'\x1f', u'\n',  u'\x7f', 0x80,
            0x7FF, 0x800, u'學', 0xFFFD, 0xFFFF, 0xD83D, 0xDE00,  0xDBFF, 0xDC00,  u'9'};
        QString text;
        // About three texts in four have fewer than 6 steps, the others fewer than 40; with none
        // the text is empty. A step that adds the emoji adds two units.
        for (std::size_t n = Below(Below(4) == 0 ? 40 : 6); n > 0; --n) {
            if (Below(6) == 0) {
                text += QStringLiteral("😀");
            } else {
                text += QChar(kUnits[Below(kUnits.size())]);
            }
        }
        return text;
    }

    // The inside of a JSON string as a peer may write it: escapes of every kind (surrogates
    // alone, in pairs and reversed), raw UTF-8 well formed or not, raw control characters.
    QByteArray Raw_Text() {
        static constexpr std::array<const char*, 24> kPieces = {"a",
                                                                "\\\"",
                                                                "\\\\",
                                                                "\\/",
                                                                "\\b",
                                                                "\\n",
                                                                "\\u0000",
                                                                "\\u001F",
                                                                "\\u00e9",
                                                                "\\u5B78",
                                                                "\\ud83d",
                                                                "\\ude00",
                                                                "\\ud83d\\ude00",
                                                                "\\uDBFF\\uDFFF",
                                                                "\\x",
                                                                "\\u12",
                                                                "\xC3\xA9",
                                                                "\xF0\x9F\x98\x80",
                                                                "\xED\xA0\x80",
                                                                "\xC0\x80",
                                                                "\xF4\x90\x80\x80",
                                                                "\xE6\xA5",
                                                                "\x01",
                                                                "\xFF"};
        QByteArray raw;
        for (std::size_t n = Below(8); n > 0; --n) raw += kPieces[Below(kPieces.size())];
        return raw;
    }

    QByteArray Body() {
        QByteArray body;
        // Cases 0 to 2 go through the encoders and are well formed until the changes at the end.
        // The others set raw pieces between the quotes of a fixed message and may be ill formed
        // already.
        switch (Below(6)) {
            case 0:
                body = Encode_Request({Text(), Below(2) == 0 ? QString() : Text()});
                break;
            case 1: {
                QStringList columns;
                for (std::size_t n = Below(4); n > 0; --n) columns.append(Text());
                // The rows start empty and get one field for each column, about a third of them
                // null, because a row of another length would be refused when decoded.
                std::vector<Row> rows(Below(4));
                for (Row& row : rows)
                    for (qsizetype i = 0; i < columns.size(); ++i)
                        row.push_back(Below(3) == 0 ? FieldValue() : FieldValue(Text()));
                body = Encode_Result(ResultSet(columns, std::move(rows)));
                break;
            }
            case 2:
                body = Encode_Error(WireError::RefusedStatement, Text());
                break;
            case 3:
                body = "{\"version\":1,\"sql\":\"" + Raw_Text() + "\",\"access_key\":\"" +
                       Raw_Text() + "\"}";
                break;
            case 4:
                body = "{\"version\":1,\"columns\":[\"" + Raw_Text() + "\"],\"rows\":[[\"" +
                       Raw_Text() + "\"],[null]]}";
                break;
            default:
                body = "{\"version\":1,\"error\":{\"code\":\"malformed\",\"message\":\"" +
                       Raw_Text() + "\"}}";
        }
        // Bytes that mean something to a JSON reader, and 0x80, which continues a UTF-8 character
        // and cannot begin one.
        static constexpr std::string_view kTelling = "\"\\{}[],:nu0\x80";
        Change_Some_Bytes(body, 2, kTelling);
        // About one body in eight is cut. The + 1 lets the length be anything from 0 to the full
        // size, and keeps the bound above zero for an empty body.
        if (Below(8) == 0) body.truncate(static_cast<qsizetype>(Below(body.size() + 1)));
        return body;
    }
};

TEST(WireRandomInputs, DecodedBodiesReadTheSameOnceEncodedAgain) {
    const std::uint64_t seed = kp::test::Random_Seed();
    // Adds the seed to each failure message, so that the same run can be repeated.
    SCOPED_TRACE("seed " + std::to_string(seed));
    Bodies bodies(seed);
    // Stops after the first body that breaks a property, so the report names that body and is not
    // flooded by later ones.
    for (int i = 0; i < 20000 && !HasFailure(); ++i) {
        const QByteArray body = bodies.Body();
        // Each body goes to the request, result and error decoders alike, whatever kind it was
        // built as. The callback may run more than once for one body.
        kp::fuzz::Exercise_Body(body, [&](const char* property) {
            ADD_FAILURE() << property << " (" << body.toPercentEncoding(" {}[]:,\"").toStdString()
                          << ")";
        });
    }
}

}  // namespace
