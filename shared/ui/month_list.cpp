/*
 * Works out the months around a date and puts them in a combo box with the current month chosen.
 */
#include "month_list.h"

#include "shared/base/roc_calendar.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace kp::ui {
namespace {

// Serves both as the reach on either side and as the index of the current month; for March 2024
// the list runs from August 2023 to October 2024, with March at entry 7.
constexpr int kMonthsAround = 7;

}  // namespace

QStringList Month_List(const QDate& today) {
    const QDate first_of_month(today.year(), today.month(), 1);
    QStringList months;
    for (int n = -kMonthsAround; n <= kMonthsAround; ++n) {
        const QString west = first_of_month.addMonths(n).toString(QStringLiteral("yyyyMM"));
        months << Format_Roc_YM(To_Roc_YM(west));
    }
    return months;
}

void Load_Month_List(QComboBox& cboFEE_YM_ST, const QDate& today) {
    {
        // Filling makes entry 0 current on the way; only the final choice is announced.
        const QSignalBlocker quiet(cboFEE_YM_ST);
        cboFEE_YM_ST.clear();
        cboFEE_YM_ST.addItems(Month_List(today));
        cboFEE_YM_ST.setCurrentIndex(-1);
    }
    // Signals are live again here, and the step from -1 to 7 is a real change, so it is announced
    // once.
    cboFEE_YM_ST.setCurrentIndex(kMonthsAround);
}

}  // namespace kp::ui
