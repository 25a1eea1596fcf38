#pragma once
// The fee-month list of a main form (cboFEE_YM_ST): the seven months before the current one,
// the current month and the seven after it, as ROC year-months (113/03).

#include <QDate>
#include <QStringList>

class QComboBox;

namespace kp::ui {

// The fifteen entries around today's month, earliest first; months before January and
// after December roll into the previous and the next year.
QStringList Month_List(const QDate& today);

// Empties the combo, fills it with Month_List(today) and selects entry 7, the current month.
// Selecting it emits the combo's currentIndexChanged, as a pick from the list would.
void Load_Month_List(QComboBox& cboFEE_YM_ST, const QDate& today = QDate::currentDate());

}  // namespace kp::ui
