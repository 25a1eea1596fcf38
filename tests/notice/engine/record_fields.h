#pragma once
// Reading fields of a work-table record in the tests: F(record, "AMT_1") is the stored text,
// std::nullopt for Null; V("...") a UTF-8 literal as the expected text.

#include "tests/notice/engine/engine_fixture.h"

#include <ostream>

namespace kp::test {

inline std::optional<QString> F(const WorkRecordRead& r, const QString& field) {
    return r.value(field.toUpper(), QStringLiteral("<no such field>"));
}
inline std::optional<QString> F(const WorkRecordRead& r, const char* field) {
    return F(r, QString::fromLatin1(field));
}
inline std::optional<QString> V(const char* text) { return QString::fromUtf8(text); }

// "01", "02", ...: fee kinds in their sort order.
inline QString Kind(int i) { return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); }

}  // namespace kp::test

// Readable texts in GoogleTest's failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
