#pragma once
// The working tables of the receivable query: the student rows (seven columns), the fee-kind
// list, and the amount matrix of one amount per student row and fee kind.

#include "platform/db/result_set.h"
#include "platform/db/row_view.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>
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

// A student row: the student's four texts and the numeric values of the two sums, from which
// the three amount columns are shown.
struct StudentRow {
    std::array<QString, kReceivable> texts;  // kClassNo to kStudName
    double receivable = 0;
    double received = 0;

    // The amount of column kReceivable, kReceived or kOutstanding: the outstanding column is
    // received minus receivable, so an amount still owed is negative.
    double Amount(int column) const;
    // What a column shows: a text, or an amount as "#,###" text (zero as empty text).
    QString Text(int column) const;
    bool operator==(const StudentRow&) const = default;
};

// The student rows of a table, held compactly for a large campus: the class number and name
// once for every run of rows with the same two, the student numbers and names side by side in
// one store of characters, and the two sums.
class StudentList {
public:
    // Adds a row at the end.
    void Add(const StudentRow& row);
    std::size_t Count() const { return rows_.size(); }
    // Row n as a row of its own.
    StudentRow Row(std::size_t n) const;
    // Column kClassNo to kStudName of row n; valid until the list changes.
    QStringView Text(std::size_t n, int column) const;
    // As StudentRow::Amount.
    double Amount(std::size_t n, int column) const;
    // Replaces each of the four texts of every row by what by makes of it; the texts of a
    // class are made once for its run of rows. The store is rewritten in place, so that a
    // large campus's texts are not held twice.
    void Replace_Texts(const std::function<QString(QString)>& by);

private:
    struct ClassTexts {
        QString class_no;
        QString class_name;
    };
    struct Entry {
        double receivable = 0;
        double received = 0;
        // The student number runs from the row before's name_end (0 for the first row), the
        // name after it to name_end. A field of either database is at most 1 GB long.
        qsizetype name_end = 0;
        std::uint32_t stud_no_size = 0;
        std::uint32_t class_index = 0;
    };

    std::vector<ClassTexts> classes_;
    std::deque<Entry> rows_;  // grows without moving the rows before
    std::vector<QChar> characters_;
};

struct FeeKind {
    QString code;
    QString description;
    bool operator==(const FeeKind&) const = default;
};

// One row of the amount query: class, student and fee kind as trimmed text (views of the
// row they come from), the amount rounded to a whole number (halves to even; 0 for Null).
struct AmountRow {
    QStringView class_no;
    QStringView stud_no;
    QStringView fee_kind;
    double amount = 0;
};

// The amounts of one column, a cell per student row, rounded to a whole number; 0 is an empty
// cell. Every amount comes back as it was set. Amounts of 32 bits take four bytes a cell; the
// rare others are kept apart.
class AmountColumn {
public:
    explicit AmountColumn(std::size_t students = 0) : wholes_(students, 0) {}
    double At(std::size_t student) const {
        const std::int32_t whole = wholes_[student];
        return whole != kKeptApart ? whole : kept_apart_.at(student);
    }
    void Set(std::size_t student, double amount);

private:
    // The mark of a cell whose amount 32 bits do not hold as it is: a fraction, one beyond the
    // range or this very number, minus zero, infinity, NaN.
    static constexpr std::int32_t kKeptApart = std::numeric_limits<std::int32_t>::min();
    std::vector<std::int32_t> wholes_;
    std::unordered_map<std::size_t, double> kept_apart_;
};

// The amount of every student row and fee kind, a column of each kind; 0 is an empty cell (an
// amount of zero shows as empty text too). Every amount comes back as it was set, so its
// "#,###" text is exact, also one beyond 64 bits or beyond a double ("#NUM!").
class AmountMatrix {
public:
    // students × kinds cells, all empty.
    void Assign(std::size_t students, std::size_t kinds);
    // students × columns.size() cells, a column of each kind in their order.
    void Assign(std::size_t students, std::vector<AmountColumn> columns);
    std::size_t Students() const { return columns_.empty() ? 0 : students_; }
    std::size_t Kinds() const { return columns_.size(); }
    double At(std::size_t student, std::size_t kind) const { return columns_[kind].At(student); }
    void Set(std::size_t student, std::size_t kind, double amount) {
        columns_[kind].Set(student, amount);
    }
    // The cell's "#,###" text, empty for an empty cell.
    QString Text(std::size_t student, std::size_t kind) const;

private:
    std::vector<AmountColumn> columns_;
    std::size_t students_ = 0;
};

struct ReceivableTable {
    StudentList students;
    std::vector<FeeKind> kinds;
    AmountMatrix amounts;  // [student row][fee kind]
};

// The student row of a result row of the student query (class, class name, student, name,
// receivable sum, received sum): the first four trimmed (Null as empty), the sums' numeric
// values. Held or streamed.
StudentRow Student_Row(const platform::Row& fields);
StudentRow Student_Row(platform::RowView fields);

// The amount row of a result row of the amount query (class, student, kind, ADJ_AMT), held
// or streamed; the views point into fields.
AmountRow Amount_Row(const platform::Row& fields);
AmountRow Amount_Row(platform::RowView fields);

// Finds the student row of each amount row in one forward pass, as they are read. Both the
// student rows and the amount rows are ordered by class and student, so each amount row's
// student row is searched from the last one found onwards.
class StudentFinder {
public:
    // The rows must outlive the finder and stay as they are meanwhile.
    explicit StudentFinder(const StudentList& students) : students_(students) {}
    // The student row of the row's class and student from the search start on, which moves to
    // it; nullopt, the start staying, when there is none from there on.
    std::optional<std::size_t> Find(const AmountRow& row);

private:
    static QString Key(QStringView class_no, QStringView stud_no);
    bool Is_Student(std::size_t n, const AmountRow& row) const;

    const StudentList& students_;
    // The last student row of every class and student: a row with none at or after the search
    // start is dropped at once, instead of after a scan to the end of the list, which would
    // make many dropped rows cost students × rows. Made when a row first needs it: nearly
    // every row belongs to the student row of the row before or the one after it.
    const QHash<QString, std::size_t>& Last_Rows();
    QHash<QString, std::size_t> last_row_;
    std::size_t start_ = 0;
};

// The amount rows placed before the fee kinds are known, so that the amount query need not
// wait for the kind query: each code's amounts go to a column of their own, found as
// StudentFinder finds them, and Put_Under_Kinds then places them under the kinds: a code
// without a kind drops its rows, a later row for a cell replaces the earlier one, and of two kinds
// with one code the first takes its amounts.
class CodeAmounts {
public:
    // The rows must outlive this and stay as they are meanwhile.
    explicit CodeAmounts(const StudentList& students);
    void Place(const AmountRow& row);
    // Sizes table.amounts to its students × kinds, the first kind of a code taking that code's
    // column and every other cell empty; the rows of codes without a kind are dropped. The
    // table's student rows are those this was made with.
    void Put_Under_Kinds(ReceivableTable& table) &&;

private:
    std::size_t Column_Of(QStringView code);

    std::size_t students_count_;
    StudentFinder students_;
    std::vector<QString> codes_;  // of the columns, in the order they came
    std::vector<AmountColumn> columns_;
    QHash<QString, std::size_t> column_of_code_;
    std::size_t next_column_ = 0;  // tried first: the rows of a student come by kind
};

}  // namespace kp::query
