#include "platform/remote/signature.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace kp::platform;

namespace {

const SignRule kRule{SignWeights{7, 3, 11, 5, 13, 2, 17, 19}, SignFold::Unsigned};

bool All_Digits(const QString& s) {
    for (const QChar c : s)
        if (!c.isDigit()) return false;
    return true;
}

// An independent reference: the exact sum in 128 bits, written as the text describes it.
__extension__ typedef __int128 Wide;
QString Reference_Signature(const QString& sql, const SignKey& key, const SignRule& rule) {
    Wide sum = 0;
    for (qsizetype i = 1; i <= sql.size(); ++i) {
        Wide c = Ansi_Code(sql[i - 1]);
        if (c < 0) c += 65536;  // kRule folds as unsigned
        sum += c * rule.weights[static_cast<std::size_t>(i % 8)] *
               key[static_cast<std::size_t>(i % 20)];
    }
    if (sum < 0) sum = -sum;
    const auto last = static_cast<long long>(sum % 10'000'000'000LL);
    return QString::number(last).rightJustified(10, QLatin1Char('0'));
}

}  // namespace

TEST(Signature, AnsiCodesOfSingleAndDoubleByteCharacters) {
    EXPECT_EQ(Ansi_Code(QLatin1Char('A')), 65);
    EXPECT_EQ(Ansi_Code(QLatin1Char(' ')), 32);
    EXPECT_EQ(Ansi_Code(QChar(0x5B78)), static_cast<std::int16_t>(0xBEC7));  // 學: 0xBEC7
    EXPECT_LT(Ansi_Code(QChar(0x5B78)), 0);
    EXPECT_EQ(Ansi_Code(QChar(0x20AC)), static_cast<std::int16_t>(0xA3E1));  // € in code page 950
    EXPECT_EQ(Ansi_Code(QChar(0x0E01)), '?');                                // Thai: not in it
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(Ansi_Code(emoji[0]), '?');
    EXPECT_EQ(Ansi_Code(emoji[1]), '?');
}

TEST(Signature, KeyIsPaddedWithBlanksAndCutAtTwenty) {
    const SignKey short_key = Make_Sign_Key(QStringLiteral("ab學"));
    EXPECT_EQ(short_key[0], 'a');
    EXPECT_EQ(short_key[1], 'b');
    EXPECT_EQ(short_key[2], static_cast<std::int16_t>(0xBEC7));
    for (std::size_t j = 3; j < 20; ++j) EXPECT_EQ(short_key[j], ' ');

    const SignKey long_key = Make_Sign_Key(QStringLiteral("0123456789abcdefghijXYZ"));
    EXPECT_EQ(long_key[0], '0');
    EXPECT_EQ(long_key[19], 'j');
    EXPECT_EQ(Make_Sign_Key(QString()), Make_Sign_Key(QStringLiteral("                    ")));
}

TEST(Signature, EncLinesGiveKeyAndOptionalAccessKey) {
    const EncKeys one = Parse_Enc_Lines({QStringLiteral("secret")});
    EXPECT_EQ(one.sign_key, Make_Sign_Key(QStringLiteral("secret")));
    EXPECT_TRUE(one.access_key.isEmpty());

    const EncKeys three = Parse_Enc_Lines(
        {QStringLiteral("secret"), QStringLiteral("door key"), QStringLiteral("ignored")});
    EXPECT_EQ(three.access_key, QStringLiteral("door key"));

    EXPECT_EQ(Parse_Enc_Lines({}).sign_key, Make_Sign_Key(QString()));
}

// Worked by hand: key "abc" gives key codes 97, 98, 99, then blanks (32). Position 1 uses
// weight 1 (3) and key character 2 ('b', 98).
TEST(Signature, ShortTextsGiveLeadingZeros) {
    const SignKey key = Make_Sign_Key(QStringLiteral("abc"));
    EXPECT_EQ(Signature(QStringLiteral("A"), key, kRule), QStringLiteral("0000019110"));  // 65*3*98
    EXPECT_EQ(Signature(QString(), key, kRule), QStringLiteral("0000000000"));
    // Position 2: weight 2 (11), key character 3 ('c', 99).
    EXPECT_EQ(Signature(QStringLiteral("AB"), key, kRule),
              QStringLiteral("%1").arg(19110 + 66 * 11 * 99, 10, 10, QLatin1Char('0')));
}

// 學 is 0xBEC7, as a signed 16-bit value -16697; each rule makes it non-negative its own way.
class FoldCase : public testing::TestWithParam<std::tuple<SignFold, long long>> {};

TEST_P(FoldCase, DoubleByteCharactersFoldAsTheRuleSays) {
    const auto [fold, folded] = GetParam();
    const SignRule rule{kRule.weights, fold};
    const SignKey key = Make_Sign_Key(QStringLiteral("abc"));
    EXPECT_EQ(Signature(QStringLiteral("學"), key, rule),
              QStringLiteral("%1").arg(folded * 3 * 98, 10, 10, QLatin1Char('0')));
}

INSTANTIATE_TEST_SUITE_P(Signature, FoldCase,
                         testing::Values(std::make_tuple(SignFold::Unsigned, 48839LL),
                                         std::make_tuple(SignFold::Absolute, 16697LL),
                                         std::make_tuple(SignFold::Low15, 16071LL)));

TEST(Signature, NegativeSumGivesTheDigitsOfItsSize) {
    // A key of double-byte characters has negative codes, so the sum is negative.
    const SignKey key = Make_Sign_Key(QString(20, QChar(0x5B78)));
    EXPECT_EQ(Signature(QStringLiteral("A"), key, kRule),
              QStringLiteral("0003255915"));  // 65*3*16697
}

TEST(Signature, AlwaysTenDigitsAndExactForLongTexts) {
    const SignKey key = Make_Sign_Key(QStringLiteral("鑰匙Key學 !~"));
    const SignRule heavy{SignWeights{2147483647, -2147483647 - 1, 1, 0, 99991, -7, 65535, 3},
                         SignFold::Unsigned};
    const QString texts[] = {
        QStringLiteral("S"),
        QStringLiteral("select Count(*) from FNC01"),
        QStringLiteral("SELECT STUD_NAME FROM KPM01 WHERE STUD_NAME='王小明'"),
        QString(200000, QChar(0x5B78)),
        QString(150000, QLatin1Char('~')) + QString(150000, QChar(0x9F98)),
    };
    for (const QString& sql : texts) {
        for (const SignRule& rule : {kRule, heavy}) {
            const QString s = Signature(sql, key, rule);
            EXPECT_EQ(s.size(), 10);
            EXPECT_TRUE(All_Digits(s)) << s.toStdString();
            EXPECT_EQ(s, Reference_Signature(sql, key, rule)) << sql.left(20).toStdString();
        }
    }
}

TEST(Signature, SignedTextIsSignatureThenSql) {
    const SignKey key = Make_Sign_Key(QStringLiteral("abc"));
    const QString sql = QStringLiteral("select 1");
    EXPECT_EQ(Sign_Text(sql, key, kRule), Signature(sql, key, kRule) + sql);
}

TEST(Signature, VerifyAcceptsOnlyTheTextItWasMadeFor) {
    const SignKey key = Make_Sign_Key(QStringLiteral("site key"));
    const QString sql = QStringLiteral("select Count(*) from FNC01 where A='學'");
    const QString signed_text = Sign_Text(sql, key, kRule);
    EXPECT_EQ(Verify_Signed_Text(signed_text, key, kRule), sql);

    QString tampered_sql = signed_text;
    tampered_sql[tampered_sql.size() - 2] = QChar(0x751F);
    QString tampered_digit = signed_text;
    tampered_digit[9] = tampered_digit[9] == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    const QString rejected[] = {
        tampered_sql,
        tampered_digit,
        sql,                                   // no signature at all
        QStringLiteral("12345"),               // too short
        QStringLiteral("12345678x9select 1"),  // not ten digits
        Sign_Text(sql, Make_Sign_Key(QStringLiteral("other key")), kRule),
        Sign_Text(sql, key, SignRule{kRule.weights, SignFold::Absolute}),
    };
    for (const QString& text : rejected)
        EXPECT_FALSE(Verify_Signed_Text(text, key, kRule).has_value()) << text.toStdString();
}
