#pragma once
// The working tables of the receivable query: the student rows (seven text columns), the
// fee-kind list, and the amount matrix of one text cell per student row and fee kind.

#include "platform/db/result_set.h"

#include <QHash>
#include <QString>

#include <array>
#include <vector>

namespace kp::query {

// Columns of a student row, from 0.
enum StudentColumn {
    kClassNo,
    kClassName,
    kStudNo,
    kStudName,
    kReceivable,
    kReceived,
    kOutstanding,
    kStudentColumns
};

using StudentRow = std::array<QString, kStudentColumns>;

struct FeeKind {
    QString code;
    QString description;
    bool operator==(const FeeKind&) const = default;
};

// One row of the amount query: class, student and fee kind as text, the amount as its
// "#,###" text.
struct AmountRow {
    QString class_no;
    QString stud_no;
    QString fee_kind;
    QString amount_text;
};

struct ReceivableTable {
    std::vector<StudentRow> students;
    std::vector<FeeKind> kinds;
    std::vector<std::vector<QString>> amounts;  // [student row][fee kind], "" unless filled
};

// The student row of a result row of the student query (class, class name, student, name,
// receivable sum, received sum): the first four trimmed (Null as empty); the outstanding
// column is received minus receivable, so an amount still owed is negative; the three amounts
// as "#,###" texts (zero as empty text).
StudentRow Student_Row(const platform::Row& fields);

// The amount row of a result row of the amount query (class, student, kind, ADJ_AMT).
AmountRow Amount_Row(const platform::Row& fields);

// Places the amount rows into table.amounts in one forward pass, as they are read. Both the
// student rows and the amount rows are ordered by class and student, so each amount row's
// student row is searched from the last one found onwards. A row whose class and student have
// no student row from there on is dropped and the search start stays; a kind not in the list
// is dropped; a later row for the same cell replaces the earlier one.
class AmountPlacer {
public:
    // Sizes table.amounts to students × kinds, every cell empty. The table must outlive the
    // placer and keep its student rows and kinds meanwhile.
    explicit AmountPlacer(ReceivableTable& table);
    void Place(const AmountRow& row);

private:
    static QString Key(const QString& class_no, const QString& stud_no);

    ReceivableTable& table_;
    QHash<QString, std::size_t> kind_index_;
    // The last student row of every class and student: a row with none at or after the search
    // start is dropped at once, instead of after a scan to the end of the list, which would
    // make many dropped rows cost students × rows.
    QHash<QString, std::size_t> last_row_;
    std::size_t start_ = 0;
};

}  // namespace kp::query
