#pragma once
// The placement rule of the amount rows once the fee kinds are known, written plainly: the
// reference that the export's placement (CodeAmounts, which need not wait for the kinds) and a
// query's streamed amounts are compared with.

#include "query/engine/receivable_table.h"

#include <QHash>
#include <QString>

#include <cstddef>
#include <optional>

namespace kp::test {

// Places the amount rows into table.amounts as they are read (StudentFinder). A row whose
// class and student have no student row from the search start on is dropped; a kind not in
// the list is dropped; a later row for the same cell replaces the earlier one; of two kinds
// with one code the first takes its amounts.
class AmountPlacer {
public:
    // Sizes table.amounts to students × kinds, every cell empty. The table must outlive the
    // placer and keep its student rows and kinds meanwhile.
    explicit AmountPlacer(query::ReceivableTable& table)
        : table_(table), students_(table.students) {
        table.amounts.Assign(table.students.Count(), table.kinds.size());
        for (std::size_t m = table.kinds.size(); m-- > 0;) kind_of_.insert(table.kinds[m].code, m);
    }
    void Place(const query::AmountRow& row) {
        const auto found = students_.Find(row);
        const auto kind = kind_of_.constFind(row.fee_kind.toString());
        if (found && kind != kind_of_.cend()) table_.amounts.Set(*found, *kind, row.amount);
    }

private:
    query::ReceivableTable& table_;
    query::StudentFinder students_;
    QHash<QString, std::size_t> kind_of_;  // the first kind of every code
};

}  // namespace kp::test
