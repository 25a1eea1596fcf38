#include "platform/core/codepage.h"

#include <gtest/gtest.h>

using namespace kp::codepage;

TEST(Codepage, ChineseTakesTwoBytesAsciiOne) {
    EXPECT_EQ(To_Cp950(QStringLiteral("學a")), QByteArray("\xbe\xc7" "a"));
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
