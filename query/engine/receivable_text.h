#pragma once
// The tab-separated text of the receivable export, line by line: the title, the headings and
// one line per student row. Written as KP64480.txt in code page 950 with CRLF line ends.

#include "platform/core/expected.h"
#include "query/engine/receivable_table.h"

#include <QString>
#include <QStringList>

namespace kp::query {

inline const QString kTextFileName = QStringLiteral("KP64480.txt");

// Line 1: the month text as shown, then " 班級費用明細查詢". Line 2: the seven headings and
// every fee kind's description, separated by tabs, no tab at the end. Then per student row
// its seven columns and its amount cells, each followed by a tab.
QStringList Receivable_Text_Lines(const ReceivableTable& table, const QString& month_text);

// The same lines one at a time: Receivable_Text_Line_Count of them, line i as
// Receivable_Text_Lines gives it.
qsizetype Receivable_Text_Line_Count(const ReceivableTable& table);
QString Receivable_Text_Line(const ReceivableTable& table, const QString& month_text, qsizetype i);

// Writes the lines as KP64480.txt is written (code page 950, CRLF) without holding them.
Status Write_Receivable_Text(const QString& path, const ReceivableTable& table,
                             const QString& month_text);

// A field as the file holds it: line-break pairs removed, any other line break or tab a blank.
QString One_Field(QString text);
// Whether the file holds the text as it is: no line break, no tab.
bool Is_One_Field(QStringView text);

}  // namespace kp::query
