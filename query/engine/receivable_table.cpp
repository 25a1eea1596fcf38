#include "receivable_table.h"

#include "shared/base/amounts.h"

#include <cmath>

namespace kp::query {
namespace {

// Nz_Trim of a field seen in place: without leading and trailing blanks, Null as empty.
QStringView Trimmed(QStringView text) {
    while (!text.isEmpty() && text.front() == u' ') text = text.sliced(1);
    while (!text.isEmpty() && text.back() == u' ') text.chop(1);
    return text;
}

QStringView View(const platform::Row& fields, std::size_t position) {
    return position < fields.size() && fields[position] ? Trimmed(*fields[position])
                                                        : QStringView();
}

QStringView View(platform::RowView fields, std::size_t position) {
    return position < fields.size() ? Trimmed(fields[position].text) : QStringView();
}

template <class Fields>
AmountRow Amount_Row_Of(const Fields& fields) {
    return AmountRow{View(fields, 0), View(fields, 1), View(fields, 2),
                     Round_Half_Even(Numeric_Value(View(fields, 3)))};
}

}  // namespace

double StudentRow::Amount(int column) const {
    switch (column) {
        case kReceivable:
            return receivable;
        case kReceived:
            return received;
        default:
            return received - receivable;
    }
}

QString StudentRow::Text(int column) const {
    return column < kReceivable ? texts[column] : Format_Amount(Amount(column));
}

void AmountMatrix::Assign(std::size_t students, std::size_t kinds) {
    kinds_ = kinds;
    wholes_.assign(students * kinds, 0);
    kept_apart_.clear();
}

void AmountMatrix::Set(std::size_t student, std::size_t kind, double amount) {
    const std::size_t cell = student * kinds_ + kind;
    const bool whole = amount == std::trunc(amount) && amount > kKeptApart &&
                       amount <= std::numeric_limits<std::int32_t>::max() &&
                       !(amount == 0 && std::signbit(amount));
    if (wholes_[cell] == kKeptApart) kept_apart_.erase(cell);
    if (whole) {
        wholes_[cell] = static_cast<std::int32_t>(amount);
        return;
    }
    wholes_[cell] = kKeptApart;
    kept_apart_[cell] = amount;
}

QString AmountMatrix::Text(std::size_t student, std::size_t kind) const {
    return Format_Amount(At(student, kind));
}

namespace {

template <class Fields>
StudentRow Student_Row_Of(const Fields& fields) {
    StudentRow row;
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

AmountPlacer::AmountPlacer(ReceivableTable& table) : table_(table) {
    const std::size_t n = table.students.size();
    table.amounts.Assign(n, table.kinds.size());
    for (std::size_t m = table.kinds.size(); m-- > 0;) kind_index_.insert(table.kinds[m].code, m);
    first_of_code_.resize(table.kinds.size());
    for (std::size_t m = 0; m < table.kinds.size(); ++m)
        first_of_code_[m] = kind_index_.value(table.kinds[m].code) == m;
}

const QHash<QString, std::size_t>& AmountPlacer::Last_Rows() {
    if (last_row_.isEmpty())
        for (std::size_t i = 0; i < table_.students.size(); ++i)
            last_row_.insert(
                Key(table_.students[i].texts[kClassNo], table_.students[i].texts[kStudNo]), i);
    return last_row_;
}

QString AmountPlacer::Key(QStringView class_no, QStringView stud_no) {
    QString key;
    key.reserve(class_no.size() + 1 + stud_no.size());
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

bool AmountPlacer::Is_Student(std::size_t n, const AmountRow& row) const {
    return Same(table_.students[n].texts[kStudNo], row.stud_no) &&
           Same(table_.students[n].texts[kClassNo], row.class_no);
}

std::optional<std::size_t> AmountPlacer::Kind_Of(QStringView code) {
    std::size_t m = next_kind_;
    if (m >= table_.kinds.size() || !first_of_code_[m] || !Same(table_.kinds[m].code, code)) {
        const auto kind = kind_index_.constFind(code.toString());
        if (kind == kind_index_.cend()) return std::nullopt;
        m = *kind;
    }
    next_kind_ = m + 1;
    return m;
}

void AmountPlacer::Place(const AmountRow& row) {
    // Most rows belong to the student row of the row before, most others to the one after it;
    // only the rest need the hash.
    const std::size_t students = table_.students.size();
    std::size_t found = start_;
    if (found >= students || !Is_Student(found, row)) {
        if (found + 1 < students && Is_Student(found + 1, row)) {
            ++found;
        } else {
            const auto& last_rows = Last_Rows();
            const auto last = last_rows.constFind(Key(row.class_no, row.stud_no));
            if (last == last_rows.cend() || *last < start_) return;
            while (!Is_Student(found, row)) ++found;
        }
    }
    start_ = found;
    if (const auto kind = Kind_Of(row.fee_kind)) table_.amounts.Set(found, *kind, row.amount);
}

}  // namespace kp::query
