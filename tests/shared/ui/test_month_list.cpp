// The fee-month list: fifteen ROC months around today's, rolling over the year's ends, with
// the current month selected and announced once.

#include "shared/ui/month_list.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

using namespace kp::ui;

// QTest runs each private slot as a test, except that a slot ending in _data only supplies the
// rows for the slot it is named after.
class TestMonthList : public QObject {
    Q_OBJECT
private slots:
    void fifteen_months_around_today_data();
    void fifteen_months_around_today();
    void load_selects_the_current_month();
};

// Each row gives a date and the whole list expected for it. A ROC year is the Gregorian year less
// 1911, and the list runs from seven months before to seven after: March 2024 is 113/03, so it
// starts at 112/08 (August 2023) and ends at 113/10.
void TestMonthList::fifteen_months_around_today_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("months");
    QTest::newRow("15 March 2024")
        << QDate(2024, 3, 15) << QStringList{"112/08", "112/09", "112/10", "112/11", "112/12",
                                             "113/01", "113/02", "113/03", "113/04", "113/05",
                                             "113/06", "113/07", "113/08", "113/09", "113/10"};
    // The 31st is a day that June, the first month listed, does not have; the list must still
    // start at 112/06.
    QTest::newRow("in January") << QDate(2024, 1, 31)
                                << QStringList{"112/06", "112/07", "112/08", "112/09", "112/10",
                                               "112/11", "112/12", "113/01", "113/02", "113/03",
                                               "113/04", "113/05", "113/06", "113/07", "113/08"};
    QTest::newRow("in December") << QDate(2024, 12, 1)
                                 << QStringList{"113/05", "113/06", "113/07", "113/08", "113/09",
                                                "113/10", "113/11", "113/12", "114/01", "114/02",
                                                "114/03", "114/04", "114/05", "114/06", "114/07"};
    // 2004 less 1911 is 93, and years below 100 are written without a leading zero.
    QTest::newRow("two-digit ROC years")
        << QDate(2004, 1, 10)
        << QStringList{"92/06", "92/07", "92/08", "92/09", "92/10", "92/11", "92/12", "93/01",
                       "93/02", "93/03", "93/04", "93/05", "93/06", "93/07", "93/08"};
}

void TestMonthList::fifteen_months_around_today() {
    QFETCH(QDate, today);
    QFETCH(QStringList, months);
    QCOMPARE(Month_List(today), months);
}

void TestMonthList::load_selects_the_current_month() {
    QComboBox combo;
    combo.setEditable(true);
    combo.addItems({"old", "entries"});
    // Connected after the old entries are in, so that only signals sent by the load are counted.
    QSignalSpy picked(&combo, &QComboBox::currentIndexChanged);
    Load_Month_List(combo, QDate(2024, 3, 15));
    QCOMPARE(combo.count(), 15);
    // Seven earlier months come first, so the current one sits in the middle of indexes 0 to 14.
    QCOMPARE(combo.currentIndex(), 7);
    QCOMPARE(combo.currentText(), QStringLiteral("113/03"));
    // Emptying and refilling the list must not let an index change of its own through.
    QCOMPARE(picked.count(), 1);
    QCOMPARE(picked.at(0).at(0).toInt(), 7);
}

QTEST_MAIN(TestMonthList)
#include "test_month_list.moc"
