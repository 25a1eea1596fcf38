#pragma once
// Fixture work tables for report tests: a work table made by the work database's own
// Make_Work_Table and filled with the records a test gives, field by field, so templates are
// rendered from exactly the columns and types the notice builders write.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <vector>

namespace kp::test {

using Record = std::map<QString, QVariant>;  // field name → value; missing fields stay Null

// Column names of a work table, in table order: WK_KP63370_2, _3 or _4.
QStringList Work_Table_Columns(const QString& table);

// Recreates the table in the work database file and appends the records (field names
// without regard to case). Aborts the test program with a message when a record does not
// fit the layout or SQLite fails, as a broken fixture must never pass.
void Write_Work_Table(const QString& db_path, const QString& table,
                      const std::vector<Record>& records);

// Realistic notices for the benchmark and for looking at the forms: `count` notices of the
// table, numbered as the builders number them, with Traditional-Chinese names, items,
// payments and messages. `special` makes WK_KP63370_2 records of the special edition (at
// most 6 charges, "已繳" among the deductions, the amount in words).
std::vector<Record> Sample_Records(const QString& table, int count, bool special = false);

}  // namespace kp::test
