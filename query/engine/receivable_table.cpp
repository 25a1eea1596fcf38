/*
 * Holds the query's rows compactly and brings each amount to its student and fee kind. StudentList
 * keeps class texts once per run of rows and the other texts in one character store. CodeAmounts
 * takes amount rows singly, has StudentFinder look up the student and sets the amount in a column
 * for its code; Put_Under_Kinds then moves the columns into the matrix in the order of the kinds.
 * The students must be complete before CodeAmounts is made, and amounts must follow the students'
 * order, because the finder never steps back.
 */
#include "receivable_table.h"

#include "shared/base/amounts.h"

#include <algorithm>
#include <cmath>

namespace kp::query {
namespace {

// Nz_Trim of a field seen in place: without leading and trailing blanks, Null as empty.
QStringView Trimmed(QStringView text) {
    while (!text.isEmpty() && text.front() == u' ') text = text.sliced(1);
    while (!text.isEmpty() && text.back() == u' ') text.chop(1);
    return text;
}

// A position past the row's end and a Null field both read as empty, so a short row needs no check
// by the caller.
QStringView View(const platform::Row& fields, std::size_t position) {
    return position < fields.size() && fields[position] ? Trimmed(*fields[position])
                                                        : QStringView();
}

QStringView View(platform::RowView fields, std::size_t position) {
    return position < fields.size() ? Trimmed(fields[position].text) : QStringView();
}

// The codes remain views into the characters of fields, so the result must be used while that row
// still exists. The amount is rounded here, before it reaches a column.
template <class Fields>
AmountRow Amount_Row_Of(const Fields& fields) {
    return AmountRow{View(fields, 0), View(fields, 1), View(fields, 2),
                     Round_Half_Even(Numeric_Value(View(fields, 3)))};
}

}  // namespace

namespace {

double Column_Amount(double receivable, double received, int column) {
    switch (column) {
        case kReceivable:
            return receivable;
        case kReceived:
            return received;
        default:
            // The remaining column is the difference: 1,000 receivable and 800 received give -200.
            return received - receivable;
    }
}

}  // namespace

double StudentRow::Amount(int column) const { return Column_Amount(receivable, received, column); }

QString StudentRow::Text(int column) const {
    return column < kReceivable ? texts[column] : Format_Amount(Amount(column));
}

void StudentList::Add(const StudentRow& row) {
    // The rows come by class: a class's texts are held once for the run of its rows.
    const QString& class_no = row.texts[kClassNo];
    const QString& class_name = row.texts[kClassName];
    if (classes_.empty() || classes_.back().class_no != class_no ||
        classes_.back().class_name != class_name)
        classes_.push_back({class_no, class_name});
    Entry entry{row.receivable, row.received};
    entry.class_index = static_cast<std::uint32_t>(classes_.size() - 1);
    for (const int c : {kStudNo, kStudName})
        characters_.insert(characters_.end(), row.texts[c].cbegin(), row.texts[c].cend());
    // Only the end is recorded, since a row starts where the one before it ends. With 10
    // characters stored, a number of 3 and a name of 2 give name_end 15 and stud_no_size 3.
    entry.name_end = static_cast<qsizetype>(characters_.size());
    entry.stud_no_size = static_cast<std::uint32_t>(row.texts[kStudNo].size());
    rows_.push_back(entry);
}

StudentRow StudentList::Row(std::size_t n) const {
    StudentRow row;
    const ClassTexts& texts = classes_[rows_[n].class_index];
    row.texts = {texts.class_no, texts.class_name, Text(n, kStudNo).toString(),
                 Text(n, kStudName).toString()};
    row.receivable = rows_[n].receivable;
    row.received = rows_[n].received;
    return row;
}

// The view points into the list's own storage, so it must not be kept across a call of Add or
// Replace_Texts.
QStringView StudentList::Text(std::size_t n, int column) const {
    const Entry& entry = rows_[n];
    switch (column) {
        case kClassNo:
            return classes_[entry.class_index].class_no;
        case kClassName:
            return classes_[entry.class_index].class_name;
        default:
            break;
    }
    const qsizetype start = n == 0 ? 0 : rows_[n - 1].name_end;
    const QStringView texts(characters_.data() + start, entry.name_end - start);
    return column == kStudNo ? texts.first(entry.stud_no_size) : texts.sliced(entry.stud_no_size);
}

double StudentList::Amount(std::size_t n, int column) const {
    return Column_Amount(rows_[n].receivable, rows_[n].received, column);
}

void StudentList::Replace_Texts(const std::function<QString(QString)>& by) {
    for (ClassTexts& texts : classes_) {
        texts.class_no = by(std::move(texts.class_no));
        texts.class_name = by(std::move(texts.class_name));
    }
    // Each row's new texts are written where the row's old ones began. A text made longer
    // widens the store at the row's end first, so that the rows after it are not overwritten.
    qsizetype start = 0;  // of the row's old texts
    qsizetype write = 0;
    qsizetype moved = 0;  // how far the rows not yet read lie from their recorded places
    for (Entry& entry : rows_) {
        const qsizetype stud_no_end = start + entry.stud_no_size;
        qsizetype end = entry.name_end + moved;
        const auto old_text = [&](qsizetype from, qsizetype to) {
            // A copy, because the store is overwritten and may be reallocated further down while
            // the text is still needed.
            return QString(characters_.data() + from, to - from);
        };
        const QString stud_no = by(old_text(start, stud_no_end));
        const QString name = by(old_text(stud_no_end, end));
        // If the first row grows from 5 characters to 7, wider is 2: two places are inserted at 5,
        // and a second row recorded as ending at 9 is read from 7 to 11. If the first row shrank
        // to 3 instead, write lags behind and that slack is used up before anything is inserted.
        const qsizetype wider = write + stud_no.size() + name.size() - end;
        if (wider > 0) {
            characters_.insert(characters_.begin() + end, wider, QChar());
            moved += wider;
            end += wider;
        }
        write = std::copy(stud_no.cbegin(), stud_no.cend(), characters_.begin() + write) -
                characters_.begin();
        entry.stud_no_size = static_cast<std::uint32_t>(stud_no.size());
        write = std::copy(name.cbegin(), name.cend(), characters_.begin() + write) -
                characters_.begin();
        entry.name_end = write;
        start = end;
    }
    // Shortened texts leave old characters behind the last one written; they are cut off here.
    characters_.resize(write);
    characters_.shrink_to_fit();
}

void AmountColumn::Set(std::size_t student, double amount) {
    // Fractions, infinities, NaN, negative zero and numbers outside the range fail this test and
    // are kept as doubles. The lower bound is strict because kKeptApart itself is the mark for
    // such an amount.
    const bool whole = amount == std::trunc(amount) && amount > kKeptApart &&
                       amount <= std::numeric_limits<std::int32_t>::max() &&
                       !(amount == 0 && std::signbit(amount));
    // A second amount for the same student replaces the first, so a double kept for the old one
    // must go too.
    if (wholes_[student] == kKeptApart) kept_apart_.erase(student);
    if (whole) {
        wholes_[student] = static_cast<std::int32_t>(amount);
        return;
    }
    wholes_[student] = kKeptApart;
    kept_apart_[student] = amount;
}

void AmountMatrix::Assign(std::size_t students, std::size_t kinds) {
    Assign(students, std::vector<AmountColumn>(kinds, AmountColumn(students)));
}

void AmountMatrix::Assign(std::size_t students, std::vector<AmountColumn> columns) {
    students_ = students;
    columns_ = std::move(columns);
}

QString AmountMatrix::Text(std::size_t student, std::size_t kind) const {
    return Format_Amount(At(student, kind));
}

namespace {

template <class Fields>
StudentRow Student_Row_Of(const Fields& fields) {
    StudentRow row;
    // The column constants serve as field positions too, so they and the SELECT list of
    // Student_Query_Sql must change together.
    for (int c = kClassNo; c <= kStudName; ++c) row.texts[c] = View(fields, c).toString();
    row.receivable = Numeric_Value(View(fields, kReceivable));
    row.received = Numeric_Value(View(fields, kReceived));
    return row;
}

}  // namespace

StudentRow Student_Row(const platform::Row& fields) { return Student_Row_Of(fields); }

StudentRow Student_Row(platform::RowView fields) { return Student_Row_Of(fields); }

AmountRow Amount_Row(const platform::Row& fields) { return Amount_Row_Of(fields); }

AmountRow Amount_Row(platform::RowView fields) { return Amount_Row_Of(fields); }

// Filled at the first lookup that needs it, so the students must not change afterwards. Inserting
// an existing key overwrites it, which leaves the last row of a repeated student.
const QHash<QString, std::size_t>& StudentFinder::Last_Rows() {
    if (last_row_.isEmpty())
        for (std::size_t i = 0; i < students_.Count(); ++i)
            last_row_.insert(Key(students_.Text(i, kClassNo), students_.Text(i, kStudNo)), i);
    return last_row_;
}

QString StudentFinder::Key(QStringView class_no, QStringView stud_no) {
    QString key;
    key.reserve(class_no.size() + 1 + stud_no.size());
    // The zero character keeps class "1" with student "23" apart from class "12" with student "3".
    key.append(class_no).append(QChar(0)).append(stud_no);
    return key;
}

namespace {

// Equal texts, compared in place: the codes are short, and a call to compare them costs more
// than comparing them.
bool Same(QStringView a, QStringView b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

bool StudentFinder::Is_Student(std::size_t n, const AmountRow& row) const {
    return Same(students_.Text(n, kStudNo), row.stud_no) &&
           Same(students_.Text(n, kClassNo), row.class_no);
}

std::optional<std::size_t> StudentFinder::Find(const AmountRow& row) {
    // Most rows belong to the student row of the row before, most others to the one after it;
    // only the rest need the hash.
    const std::size_t students = students_.Count();
    std::size_t found = start_;
    if (found >= students || !Is_Student(found, row)) {
        if (found + 1 < students && Is_Student(found + 1, row)) {
            ++found;
        } else {
            const auto& last_rows = Last_Rows();
            const auto last = last_rows.constFind(Key(row.class_no, row.stud_no));
            // A last row at or after start_ proves that the walk below will end. It walks and does
            // not jump there, so that of repeated student rows the first one ahead is taken: with
            // rows 3 and 4 alike and start_ at 1, it stops at 3. A miss leaves start_ where it
            // was.
            if (last == last_rows.cend() || *last < start_) return std::nullopt;
            while (!Is_Student(found, row)) ++found;
        }
    }
    start_ = found;
    return found;
}

CodeAmounts::CodeAmounts(const StudentList& students)
    : students_count_(students.Count()), students_(students) {}

std::size_t CodeAmounts::Column_Of(QStringView code) {
    // After a student's last kind comes the next student's first.
    std::size_t m = next_column_ < codes_.size() ? next_column_ : 0;
    if (m >= codes_.size() || !Same(codes_[m], code)) {
        QString key = code.toString();
        const auto known = column_of_code_.constFind(key);
        if (known != column_of_code_.cend()) {
            m = *known;
        } else {
            // codes_ and columns_ grow together, so one index serves both.
            m = codes_.size();
            column_of_code_.insert(key, m);
            codes_.push_back(std::move(key));
            columns_.emplace_back(students_count_);
        }
    }
    // Only a guess for the next call, which compares the code before using it; an index past the
    // end is read there as 0.
    next_column_ = m + 1;
    return m;
}

void CodeAmounts::Place(const AmountRow& row) {
    // The student is looked up first, so an amount without a student row creates no column.
    if (const auto found = students_.Find(row))
        columns_[Column_Of(row.fee_kind)].Set(*found, row.amount);
}

void CodeAmounts::Put_Under_Kinds(ReceivableTable& table) && {
    Q_ASSERT(table.students.Count() == students_count_);
    std::vector<bool> taken(columns_.size(), false);
    std::vector<AmountColumn> columns;
    columns.reserve(table.kinds.size());
    for (const FeeKind& kind : table.kinds) {
        const auto code = column_of_code_.constFind(kind.code);
        // A kind without amounts gets a fresh column, and so does a repeated code, whose amounts
        // have already moved under its first kind. Codes that match no kind are dropped with this
        // object.
        if (code == column_of_code_.cend() || taken[*code]) {
            columns.emplace_back(students_count_);
            continue;
        }
        taken[*code] = true;
        columns.push_back(std::move(columns_[*code]));
    }
    table.amounts.Assign(students_count_, std::move(columns));
}

}  // namespace kp::query
