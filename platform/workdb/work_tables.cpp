/*
 * Builds the three table layouts and finds their fields by name. A LayoutBuilder gathers the
 * fields in call order, and TableLayout then indexes them by position under a hash and an equality
 * that both ignore case. Each layout function builds its layout on the first call and returns that
 * same object afterwards, so its address can identify the table. The order of the builder calls is
 * the column order.
 */
#include "work_tables.h"

namespace kp::workdb {
namespace {

// Collects fields through calls that return the builder, so they can be chained. Names are taken
// as given, with no check for repeats.
class LayoutBuilder {
public:
    explicit LayoutBuilder(const char* table) : name_(QString::fromLatin1(table)) {}

    LayoutBuilder& Integer(const QString& name) { return Add(name, FieldType::Integer, 0); }
    LayoutBuilder& Long(const QString& name) { return Add(name, FieldType::Long, 0); }
    LayoutBuilder& Text(const QString& name, int size) { return Add(name, FieldType::Text, size); }

    // prefix + 1..count + suffix, e.g. AMT_1X ... AMT_10X; two digits for the message lines.
    LayoutBuilder& Longs(const char* prefix, int count, const char* suffix = "") {
        for (int i = 1; i <= count; ++i) Long(Numbered(prefix, i, suffix, false));
        return *this;
    }
    LayoutBuilder& Texts(const char* prefix, int count, int size, const char* suffix = "",
                         bool two_digits = false) {
        for (int i = 1; i <= count; ++i) Text(Numbered(prefix, i, suffix, two_digits), size);
        return *this;
    }

    // Moves the fields out, so it is the last call on a builder.
    TableLayout Done() { return TableLayout(name_, std::move(fields_)); }

private:
    // With two digits, FEE_REMK_, 3 and X give FEE_REMK_03X; without, AMT_, 3 and X give AMT_3X.
    // Numbers from 10 up look the same either way.
    static QString Numbered(const char* prefix, int i, const char* suffix, bool two_digits) {
        return QString::fromLatin1(prefix) +
               (two_digits ? QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'))
                           : QString::number(i)) +
               QString::fromLatin1(suffix);
    }
    LayoutBuilder& Add(const QString& name, FieldType type, int size) {
        fields_.push_back(FieldDef{name, type, size});
        return *this;
    }

    QString name_;
    std::vector<FieldDef> fields_;
};

// One A4 notice group: the first notice has no suffix, the second X, the third Y; the
// totals carry the suffix in lower case.
void Add_A4_Group(LayoutBuilder& b, const char* suffix, const char* totals_suffix) {
    // Adds 38 fields: 2 for the student, 10 amounts, 10 descriptions, 5 totals with their T field,
    // and 10 remarks. With X and x the amounts run AMT_1X to AMT_10X and the totals PAY_AMT_1x to
    // PAY_AMT_5x, then PAY_AMT_Tx.
    const QString s = QString::fromLatin1(suffix);
    b.Text(QStringLiteral("STUD_NO") + s, 20).Text(QStringLiteral("NAME_CHI") + s, 30);
    b.Longs("AMT_", 10, suffix).Texts("AMT_DESC_", 10, 50, suffix);
    b.Longs("PAY_AMT_", 5, totals_suffix)
        .Long(QStringLiteral("PAY_AMT_T") + QString::fromLatin1(totals_suffix));
    b.Texts("FEE_REMK_", 10, 50, suffix, true);
}

// A name's unit as matched without regard to case.
char16_t Folded(QChar c) {
    const char16_t unit = c.unicode();
    // ASCII is folded by arithmetic, A (65) to a (97), which spares the Unicode lookup for plain
    // names.
    if (unit < 0x80) return unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit;
    return c.toCaseFolded().unicode();
}

}  // namespace

// Hashes folded UTF-16 units, so pay_date and PAY_DATE land in the same bucket. It must fold
// exactly as FoldedEqual does, or a lookup could miss a name that is present.
std::size_t TableLayout::FoldedHash::operator()(QStringView name) const {
    std::size_t hash = 14695981039346656037ull;  // FNV-1a
    for (const QChar c : name) hash = (hash ^ Folded(c)) * 1099511628211ull;
    return hash;
}

bool TableLayout::FoldedEqual::operator()(QStringView a, QStringView b) const {
    // Folding works unit by unit and never changes the length, so names of different lengths
    // cannot match.
    if (a.size() != b.size()) return false;
    if (a == b) return true;  // a builder mostly names a field as the layout spells it
    for (qsizetype i = 0; i < a.size(); ++i)
        if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
}

TableLayout::TableLayout(QString name, std::vector<FieldDef> fields)
    : name_(std::move(name)), fields_(std::move(fields)) {
    // Reads the member, since the parameter has been moved from. Should two names differ only in
    // case, the later position wins and the earlier field cannot be reached by name.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        index_.insert_or_assign(fields_[i].name, static_cast<int>(i));
}

int TableLayout::Index_Of(QStringView field) const {
    const auto found = index_.find(field);
    return found == index_.end() ? -1 : found->second;
}

// The static is initialized once, even when threads make the first call together. The count is 5
// leading fields, 12 amounts, 12 descriptions, 3 totals, 12 remarks and 4 closing fields: 48.
const TableLayout& Layout_WK_KP63370_2() {
    static const TableLayout layout = [] {
        LayoutBuilder b("WK_KP63370_2");
        b.Integer(QStringLiteral("SORT_NO"))
            .Text(QStringLiteral("BRANCH_DESC"), 50)
            .Text(QStringLiteral("PAY_DATE"), 10)
            .Text(QStringLiteral("STUD_NO"), 20)
            .Text(QStringLiteral("NAME_CHI"), 30);
        b.Longs("AMT_", 12).Texts("AMT_DESC_", 12, 50);
        b.Long(QStringLiteral("PAY_AMT_1"))
            .Long(QStringLiteral("PAY_AMT_2"))
            .Long(QStringLiteral("PAY_AMT_T"));
        b.Texts("FEE_REMK_", 12, 50, "", true);
        b.Text(QStringLiteral("FEE_YM"), 10)
            .Text(QStringLiteral("FEE_YY"), 10)
            .Text(QStringLiteral("FEE_MM"), 10)
            .Text(QStringLiteral("CLASS_NAME_CHI"), 250);
        return b.Done();
    }();
    return layout;
}

const TableLayout& Layout_WK_KP63370_3() {
    static const TableLayout layout = [] {
        LayoutBuilder b("WK_KP63370_3");
        b.Integer(QStringLiteral("SORT_NO"))
            .Text(QStringLiteral("BRANCH_DESC"), 50)
            .Text(QStringLiteral("PAY_DATE"), 10);
        // The three groups give 3 x 38 = 114 fields; the 3 before them, FEE_YM and the three class
        // names make 121. FEE_YM, like SORT_NO, BRANCH_DESC and PAY_DATE, is shared by the whole
        // record and has no X or Y form.
        Add_A4_Group(b, "", "");
        b.Text(QStringLiteral("FEE_YM"), 10).Text(QStringLiteral("CLASS_NAME_CHI"), 250);
        Add_A4_Group(b, "X", "x");
        b.Text(QStringLiteral("CLASS_NAME_CHIX"), 250);
        Add_A4_Group(b, "Y", "y");
        b.Text(QStringLiteral("CLASS_NAME_CHIY"), 250);
        return b.Done();
    }();
    return layout;
}

const TableLayout& Layout_WK_KP63370_4() {
    static const TableLayout layout = [] {
        LayoutBuilder b("WK_KP63370_4");
        b.Integer(QStringLiteral("SORT_NO"))
            .Text(QStringLiteral("HEAD"), 50)
            .Text(QStringLiteral("BRANCH_DESC"), 50)
            .Text(QStringLiteral("PAY_DATE"), 10)
            .Text(QStringLiteral("STUD_NO"), 20)
            .Text(QStringLiteral("NAME_CHI"), 30);
        b.Longs("AMT_", 12).Texts("AMT_DESC_", 12, 50);
        // Remarks stop at FEE_REMK_10 although the amounts run to AMT_12, so setting FEE_REMK_11
        // in this table would count as an unknown field.
        b.Texts("FEE_REMK_", 10, 50, "", true);
        b.Texts("REMK_", 3, 100, "", true).Texts("HEAD_", 4, 100, "", true);
        // Gives PAY_AMT_1 to PAY_AMT_5; unlike the other two tables, this one has no PAY_AMT_T.
        b.Longs("PAY_AMT_", 5);
        b.Text(QStringLiteral("FEE_YY"), 10)
            .Text(QStringLiteral("FEE_MM"), 10)
            .Text(QStringLiteral("CLASS_NAME_CHI"), 250);
        return b.Done();
    }();
    return layout;
}

}  // namespace kp::workdb
