/*
 * Tests the helpers that turn Western year-months and dates into ROC ones and back, lay them out
 * with slashes and judge whether they are valid. An ROC year is the Western year less 1911, so
 * 2024 is 113, and from 2011 on the year takes three digits. The conversions share one row type
 * that carries the function to call, while the validity checks have their own. Check_Roc_Date also
 * leaves its verdict in the shared flag Date_Error(), so the tests set that flag before they read
 * it.
 */
#include "shared/base/roc_calendar.h"

#include "print_qstring.h"

#include <gtest/gtest.h>

using namespace kp;

namespace {

// The conversions all take and return a QString, so one function pointer lets a single test serve
// five tables. The name is stored next to it because a pointer says nothing in a failure message.
struct Conversion {
    QString (*convert)(const QString&);
    const char* name;
    QString input;
    QString expected;
};

void PrintTo(const Conversion& c, std::ostream* out) {
    *out << c.name << '(' << Shown(c.input) << ')';
}

class Conversions : public testing::TestWithParam<Conversion> {};

TEST_P(Conversions, GiveTheExpectedText) {
    EXPECT_EQ(GetParam().convert(GetParam().input), GetParam().expected);
}

// Blanks and slashes do not count, and the first four characters left are the year: "2024/03"
// gives 2024 - 1911 = 113 and then 03. Small years are filled up to two digits, so 1916 gives 05.
// "20/0/" has three digits left, too few for a year, and gives an empty text.
INSTANTIATE_TEST_SUITE_P(ToRocYM, Conversions,
                         testing::Values(Conversion{To_Roc_YM, "To_Roc_YM", "200401", "9301"},
                                         Conversion{To_Roc_YM, "To_Roc_YM", "2024/03", "11303"},
                                         Conversion{To_Roc_YM, "To_Roc_YM", " 202403 ", "11303"},
                                         Conversion{To_Roc_YM, "To_Roc_YM", "1916/01", "0501"},
                                         Conversion{To_Roc_YM, "To_Roc_YM", "2004", "93"},
                                         Conversion{To_Roc_YM, "To_Roc_YM", "200", ""},
                                         Conversion{To_Roc_YM, "To_Roc_YM", "20/0/", ""}));

// What follows the year is carried over unchecked, so "20243" gives 113 and 3. Something has to
// follow it, though: "2024" gives an empty text here, while To_Roc_YM accepts a bare year.
INSTANTIATE_TEST_SUITE_P(
    ToRocDate, Conversions,
    testing::Values(Conversion{To_Roc_Date, "To_Roc_Date", "20240315", "1130315"},
                    Conversion{To_Roc_Date, "To_Roc_Date", "2024/03/15", "1130315"},
                    Conversion{To_Roc_Date, "To_Roc_Date", "20040105", "930105"},
                    Conversion{To_Roc_Date, "To_Roc_Date", "20243", "1133"},
                    Conversion{To_Roc_Date, "To_Roc_Date", "2024", ""}));

// Here the last two characters are the month and the rest is the year: 9301 gives 93 + 1911 = 2004
// and then 01. Three characters such as "113" are too few and give an empty text.
INSTANTIATE_TEST_SUITE_P(ToWestYM, Conversions,
                         testing::Values(Conversion{To_West_YM, "To_West_YM", "113/03", "202403"},
                                         Conversion{To_West_YM, "To_West_YM", "9301", "200401"},
                                         Conversion{To_West_YM, "To_West_YM", " 93/01 ", "200401"},
                                         Conversion{To_West_YM, "To_West_YM", "113", ""},
                                         Conversion{To_West_YM, "To_West_YM", "////", ""},
                                         // A year beyond any number cannot be written.
                                         Conversion{To_West_YM, "To_West_YM", QString(400, u'9'),
                                                    ""}));

// The slash goes in before the last two characters of a text with four to six digits, and the
// leading zero of 09301 is dropped. Other lengths get no slash: 1130315 comes back as it was, and
// "1/1/3" merely loses its slashes. "中03" has three characters but counts 4, so it is cut after
// the second character like 9301.
INSTANTIATE_TEST_SUITE_P(
    FormatRocYM, Conversions,
    testing::Values(Conversion{Format_Roc_YM, "Format_Roc_YM", "11303", "113/03"},
                    Conversion{Format_Roc_YM, "Format_Roc_YM", "113/03", "113/03"},
                    Conversion{Format_Roc_YM, "Format_Roc_YM", "9301", "93/01"},
                    Conversion{Format_Roc_YM, "Format_Roc_YM", "09301", "93/01"},
                    Conversion{Format_Roc_YM, "Format_Roc_YM", "202403", "2024/03"},
                    Conversion{Format_Roc_YM, "Format_Roc_YM", "1130315", "1130315"},
                    Conversion{Format_Roc_YM, "Format_Roc_YM", "1/1/3", "113"},
                    // Classified by bytes, cut by characters: "中" counts 2.
                    Conversion{Format_Roc_YM, "Format_Roc_YM", "中03", "中0/3"},
                    Conversion{Format_Roc_YM, "Format_Roc_YM", "中301", "中30/1"}));

// The length in bytes picks the cut: 6 has a year of two digits, 7 of three and 8 of four.
// "中30331" has six characters but counts 7, so it is cut after the third and fifth, which leaves
// one for the day. "中文12345" counts 9, fits no pattern and gives an empty text. A text of three
// blanks comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    FormatRocDate, Conversions,
    testing::Values(Conversion{Format_Roc_Date, "Format_Roc_Date", "1130331", "113/03/31"},
                    Conversion{Format_Roc_Date, "Format_Roc_Date", "113/03/31", "113/03/31"},
                    Conversion{Format_Roc_Date, "Format_Roc_Date", "930115", "93/01/15"},
                    Conversion{Format_Roc_Date, "Format_Roc_Date", "0930115", "93/01/15"},
                    Conversion{Format_Roc_Date, "Format_Roc_Date", "20240315", "2024/03/15"},
                    Conversion{Format_Roc_Date, "Format_Roc_Date", "11303", ""},
                    Conversion{Format_Roc_Date, "Format_Roc_Date", "", ""},
                    Conversion{Format_Roc_Date, "Format_Roc_Date", "   ", "   "},
                    Conversion{Format_Roc_Date, "Format_Roc_Date", "中30331", "中30/33/1"},
                    Conversion{Format_Roc_Date, "Format_Roc_Date", "中文12345", ""}));

// The range covers ROC years 1 to 200 and so includes the step from two to three digits.
TEST(RocCalendar, YearMonthsRoundTripFrom1912To2111) {
    for (int year = 1912; year <= 2111; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const QString west = QStringLiteral("%1%2").arg(year).arg(month, 2, 10, QChar(u'0'));
            const QString roc = To_Roc_YM(west);
            // Two digits are the month. 2010 is ROC 99 and gives 4 characters in all; 2011 is ROC
            // 100 and gives 5.
            ASSERT_EQ(roc.size(), year - 1911 < 100 ? 4 : 5) << west.toStdString();
            ASSERT_TRUE(Is_Valid_YM(roc)) << roc.toStdString();
            ASSERT_EQ(To_West_YM(roc), west);
            // The form with the slash must lead back to the same month, so a displayed value can
            // be converted without cleaning it first.
            ASSERT_EQ(To_West_YM(Format_Roc_YM(roc)), west);
        }
    }
}

struct ValidYM {
    QString text;
    bool valid;
};

void PrintTo(const ValidYM& c, std::ostream* out) { *out << Shown(c.text); }

class IsValidYM : public testing::TestWithParam<ValidYM> {};

TEST_P(IsValidYM, ChecksYearAndMonth) {
    EXPECT_EQ(Is_Valid_YM(GetParam().text), GetParam().valid) << GetParam().text.toStdString();
}

// The month must have two digits and lie in 01 to 12, so "113/3" and "11313" are refused. The year
// must be at least 1: "0101" is accepted and "0001" is not.
INSTANTIATE_TEST_SUITE_P(Texts, IsValidYM,
                         testing::Values(ValidYM{"11303", true}, ValidYM{"113/03", true},
                                         ValidYM{"9312", true}, ValidYM{"0101", true},
                                         ValidYM{"113/3", false}, ValidYM{"11300", false},
                                         ValidYM{"11313", false}, ValidYM{"0001", false},
                                         ValidYM{"12", false}, ValidYM{"", false},
                                         ValidYM{"中03", false}));

struct RocDate {
    QString text;
    bool valid;
};

void PrintTo(const RocDate& c, std::ostream* out) { *out << Shown(c.text); }

class CheckRocDate : public testing::TestWithParam<RocDate> {};

TEST_P(CheckRocDate, ReturnsAndFlagsValidity) {
    Date_Error() = QStringLiteral("N");
    EXPECT_EQ(Check_Roc_Date(GetParam().text), GetParam().valid);
    // The flag reports an error, not success: "Y" goes with a refused date and "N" with a valid
    // one.
    EXPECT_EQ(Date_Error(), GetParam().valid ? QStringLiteral("N") : QStringLiteral("Y"));
}

// Leap days follow the Western year: 112 is 2023 and has none, 89 is 2000 and has one, and 189 is
// 2100, which divides by 100 but not by 400. Slashes are accepted, but dashes, blanks inside and
// full-width digits are not. "0930115" is refused here although Format_Roc_Date lays it out as
// 93/01/15.
INSTANTIATE_TEST_SUITE_P(
    Dates, CheckRocDate,
    testing::Values(RocDate{"1130229", true},  // 2024 is a leap year
                    RocDate{"113/02/29", true}, RocDate{"1120229", false},
                    RocDate{"890229", true},    // 2000 is a leap year
                    RocDate{"1890229", false},  // 2100 is not
                    RocDate{"1130230", false}, RocDate{"1131301", false}, RocDate{"1130001", false},
                    RocDate{"1130100", false}, RocDate{"1130431", false}, RocDate{"1131231", true},
                    RocDate{"930115", true},
                    RocDate{"0930115", false},  // the year reads back with two digits
                    RocDate{"113-02-29", false}, RocDate{"11302290", false},
                    RocDate{"11302", false}, RocDate{"", false}, RocDate{"1130２29", false},
                    RocDate{"113 0229", false}));

// The order matters: the refused date comes first, so the "N" at the end shows that a valid date
// clears the flag. A caller that tests several dates has to read the flag after each one, or an
// earlier error is lost.
TEST(CheckRocDate, FlagFollowsTheLastDateTested) {
    Date_Error() = QStringLiteral("N");
    Check_Roc_Date(QStringLiteral("1130230"));
    EXPECT_EQ(Date_Error(), QStringLiteral("Y"));
    Check_Roc_Date(QStringLiteral("1130331"));
    EXPECT_EQ(Date_Error(), QStringLiteral("N"));
}

}  // namespace
