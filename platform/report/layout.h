#pragma once
// Lays out the records of a cursor on the pages of a template, a page at a time: each
// record's band at its place on the page, fields formatted, formula values filled in,
// everything shifted by the margins in effect.

#include "platform/core/expected.h"
#include "platform/report/document.h"
#include "platform/report/formula.h"
#include "platform/report/record_cursor.h"
#include "platform/report/report_template.h"

#include <QString>
#include <QVariant>

#include <memory>

#include <vector>

namespace kp::report {

// A field value as the template's format writes it: "#,###" gives 1,234 and an empty text
// for zero, "#,##0" keeps the zero; a text is shown as it is, Null as empty.
QString Format_Value(const QVariant& value, NumberFormat format);

// The document for all records of the cursor, which it keeps to lay out each page when it is
// asked for. Fails, naming the template by `title`, when the template reads a field the
// records do not have, when a formula is given that the template does not know, and when
// there is no record at all (so an empty run never passes for a printed one).
Expected<Document> Lay_Out(ReportTemplate layout, const QString& title,
                           std::unique_ptr<RecordCursor> records,
                           const std::vector<Formula>& formulas, const Margins& margins);

}  // namespace kp::report
