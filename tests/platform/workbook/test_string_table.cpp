// The workbook's shared strings: each text once in the order of first use, every use counted,
// and every text found again, also after the index has grown many times.

#include "platform/workbook/string_table.h"

#include <gtest/gtest.h>

using namespace kp::workbook;

namespace {

TEST(StringTable, HoldsEachTextOnceInTheOrderOfFirstUse) {
    StringTable table;
    EXPECT_EQ(table.Add(QStringLiteral("大班")), 0u);
    EXPECT_EQ(table.Add(QStringLiteral("0001")), 1u);
    EXPECT_EQ(table.Add(QStringLiteral("大班")), 0u);
    EXPECT_EQ(table.Add(QString()), 2u);
    EXPECT_EQ(table.Add(QStringLiteral("")), 2u) << "empty and null text are one text";
    EXPECT_EQ(table.Strings(),
              (std::deque<QString>{QStringLiteral("大班"), QStringLiteral("0001"), QString()}));
    EXPECT_EQ(table.Uses(), 5u);
    EXPECT_EQ(table.Position_Of(QStringLiteral("0001")), 1u);
}

// A writer coming to the uses again in their order gets each use's position.
TEST(StringTable, GivesThePositionsOfTheUsesAgainInTheirOrder) {
    std::vector<QString> uses;
    for (const char* text : {"a", "b", "a", "c", "b", "d"})
        uses.push_back(QString::fromLatin1(text));
    StringTable table;
    std::vector<std::uint32_t> added;
    for (const QString& text : uses) added.push_back(table.Add(text));
    EXPECT_EQ(added, (std::vector<std::uint32_t>{0, 1, 0, 2, 1, 3}));
    std::vector<std::uint32_t> again;
    for (const QString& text : uses) again.push_back(table.Next_Use_Position(text));
    EXPECT_EQ(again, added);
}

TEST(StringTable, FindsEveryTextOfALargeSheet) {
    StringTable table;
    constexpr int kTexts = 100000;
    for (int i = 0; i < kTexts; ++i) {
        ASSERT_EQ(table.Add(QString::number(i)), std::uint32_t(i));
        ASSERT_EQ(table.Add(QString::number(i / 2)), std::uint32_t(i / 2));
    }
    ASSERT_EQ(table.Strings().size(), std::size_t(kTexts));
    for (int i = 0; i < kTexts; ++i)
        ASSERT_EQ(table.Position_Of(QString::number(i)), std::uint32_t(i));
    EXPECT_EQ(table.Uses(), 2u * kTexts);
}

}  // namespace
