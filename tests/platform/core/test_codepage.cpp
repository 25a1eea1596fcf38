#include "platform/core/codepage.h"

#include <gtest/gtest.h>

using namespace kp::codepage;

TEST(Codepage, ChineseTakesTwoBytesAsciiOne) {
    EXPECT_EQ(To_Cp950(QStringLiteral("學a")), QByteArray("\xbe\xc7"
                                                          "a"));
    EXPECT_EQ(To_Cp950(QStringLiteral("abc")).size(), 3);
}

TEST(Codepage, RoundTripsBig5AndWindowsExtensions) {
    // 碁 and 銹 are in Big5; the euro sign is a Windows addition (0xA3E1).
    const QString text = QStringLiteral("禾穗幼稚園 碁銹 €");
    EXPECT_EQ(From_Cp950(To_Cp950(text)), text);
    EXPECT_EQ(To_Cp950(QStringLiteral("€")), QByteArray("\xa3\xe1"));
}

TEST(Codepage, UnmappableBecomesQuestionMark) {
    EXPECT_EQ(To_Cp950(QStringLiteral("a😀b")), QByteArray("a?b"));
    QString lone;
    lone.append(QChar(0xD800));
    EXPECT_EQ(To_Cp950(lone), QByteArray("?"));
}

// The codec converts character by character what it has learnt from the converter: every
// character of the Basic Multilingual Plane, alone and among others, and texts with pairs and
// lone surrogates come out as the converter makes them of the whole text.
TEST(Codepage, LearntCharactersConvertAsTheWholeText) {
    QString every;
    for (char32_t c = 1; c < 0x10000; ++c)
        if (c < 0xD800 || c > 0xDFFF) every.append(QChar(char16_t(c)));
    QString pair_and_lone = QStringLiteral("班😀級");
    pair_and_lone.append(QChar(0xDC00)).append(QStringLiteral("a")).append(QChar(0xD800));
    Cp950Codec codec;
    for (const QString& text : {every, QStringLiteral("大班 €"), pair_and_lone, every}) {
        const QByteArray whole = codec.Encode_Whole(text);
        EXPECT_EQ(codec.Encode(text), whole);
        EXPECT_EQ(codec.Encoded_Size(text), whole.size());
        EXPECT_EQ(codec.Round_Trip(text), codec.Decode(whole));
        QByteArray appended("x");
        codec.Append(appended, text);
        EXPECT_EQ(appended, "x" + whole);
    }
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        const QString one{QChar(char16_t(c))};
        const QByteArray whole = codec.Encode_Whole(one);
        ASSERT_EQ(codec.Encode(one), whole) << std::hex << unsigned(c);
        ASSERT_EQ(codec.Round_Trip(one), codec.Decode(whole)) << std::hex << unsigned(c);
    }
    EXPECT_EQ(To_Cp950(every), codec.Encode_Whole(every));
}
