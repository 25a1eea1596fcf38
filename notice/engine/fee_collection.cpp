#include "fee_collection.h"

#include "shared/base/amounts.h"
#include "shared/data/gateway.h"

#include <QStringBuilder>

namespace kp::notice {
namespace {

// The gateway's code stays: a data service out of reach is not a query that failed.
Error Server_Error(const Error& error) {
    return Error{error.code, QStringLiteral("查詢資料時發生錯誤：\r\n") + error.message};
}

// A number read from the server: its numeric value rounded halves to even. One beyond the
// 32-bit range stops the run rather than print a wrong figure.
Expected<std::int64_t> Amount_Of(const QString& text) {
    const auto amount = Amount_Value(text);
    if (!amount)
        return Error{ErrorCode::QueryFailed,
                     QStringLiteral("查詢資料時發生錯誤：\r\n金額超出範圍：") + text};
    return std::int64_t{*amount};
}

// The lookup "select field from table where condition='value'" of one column, of which only
// the first row counts, as the numbers read here take it. Get_Field_Value would make the same
// text, but it splits its key text and value at ";" first: a code holding one (a student
// number "A;1") would cut a quoted value in two, break the SQL and stop every notice of the
// run, or compare the wrong texts. Empty text when there is no row or the field is Null.
Expected<QString> First_Value(const QString& field, const QString& table, const QString& condition,
                              const QString& value) {
    QString sql = QStringLiteral("select ") % field % QStringLiteral(" from ") % table %
                  QStringLiteral(" where ") % condition % QLatin1Char('=') % Sql_Value(value);
    QueryReader reader;
    if (const Status opened = reader.Open(sql); !opened) return Server_Error(opened.error());
    const platform::ResultSet& rows = reader.Rows();
    return rows.Eof() ? QString() : Nz_Trim(rows.Field(0));
}

Expected<std::int64_t> Lookup_Amount(const QString& field, const QString& table,
                                     const QString& condition, const QString& value) {
    const auto text = First_Value(field, table, condition, value);
    if (!text) return text.error();
    return Amount_Of(*text);
}

}  // namespace

Expected<StudentItems> Collect_Items(const ItemQuery& query, const ItemRules& rules) {
    QString sql = Item_Query_Sql(query);
    QueryReader reader;
    if (const Status opened = reader.Open(sql); !opened) return Server_Error(opened.error());
    platform::ResultSet& result = reader.Rows();
    StudentItems items;
    int k = 0;
    for (; !result.Eof(); result.MoveNext()) {
        FeeItem item;
        item.kind = Nz_Trim(result.Field(0));
        item.description = Nz_Trim(result.Field(1));
        if (!result.IsNull(2)) {
            auto amount = Amount_Of(Nz_Trim(result.Field(2)));
            if (!amount) return amount.error();
            item.amount = *amount;
        }
        if (rules.with_remark) item.remark = Nz_Trim(result.Field(4));

        const bool to_z2_total =
            rules.z2_rule && item.kind == QLatin1String("Z2") && item.amount > 0;
        ++k;
        if (k > rules.room) {
            if (rules.overflow_leaves_out && !to_z2_total) {
                items.too_many = true;
                break;
            }
        } else {
            if (items.slot_list.size() < static_cast<std::size_t>(k)) items.slot_list.resize(k);
            items.slot_list[static_cast<std::size_t>(k - 1)] = item;
        }
        if (to_z2_total) {
            // The slot is cleared and reused by the next row.
            items.z2_total += item.amount;
            if (k <= rules.room) items.slot_list[static_cast<std::size_t>(k - 1)] = FeeItem{};
            --k;
        } else {
            items.fee_total += item.amount;
        }
    }
    return items;
}

Expected<std::int64_t> Advance_Payment(const QString& branch, const QString& class_no,
                                       const QString& stud_no, const QString& fee_ym) {
    return Lookup_Amount(QStringLiteral("PREPAY_AMT"), QStringLiteral("KPM06"),
                         Advance_Payment_Key(branch, class_no, fee_ym), stud_no);
}

Expected<QString> Class_Names(const QString& branch, const QString& stud_no, const QString& fee_ym,
                              bool first_only) {
    QString sql = Class_Name_Query_Sql(branch, stud_no, fee_ym);
    QueryReader reader;
    if (const Status opened = reader.Open(sql); !opened) return Server_Error(opened.error());
    platform::ResultSet& result = reader.Rows();
    QString names;
    for (; !result.Eof(); result.MoveNext()) {
        if (first_only) {
            names = Nz_Trim(result.Field(0));
            if (!names.isEmpty()) break;
            continue;
        }
        if (!names.isEmpty()) names += QLatin1Char(',');
        names += Nz_Trim(result.Field(0));
    }
    return names;
}

Expected<std::int64_t> Paid_Amount(const QString& payment_condition, const QString& fee_ym) {
    return Lookup_Amount(QStringLiteral("SUM(PAY_AMT)"), QStringLiteral("KPT09"), payment_condition,
                         fee_ym);
}

Expected<std::int64_t> Last_Payment_Amount(const QString& payment_condition,
                                           const QString& fee_ym) {
    const auto last_date = First_Value(QStringLiteral("MAX(PAY_DATE)"), QStringLiteral("KPT09"),
                                       payment_condition, fee_ym);
    if (!last_date) return last_date.error();
    if (last_date->isEmpty()) return std::int64_t{0};
    return Lookup_Amount(QStringLiteral("SUM(PAY_AMT)"), QStringLiteral("KPT09"),
                         Last_Payment_Key(payment_condition, fee_ym), *last_date);
}

}  // namespace kp::notice
