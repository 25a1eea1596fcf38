/*
 * Turns a finished result into a row-by-row stream through one reused field vector; the first
 * error from take ends the walk, leaving later rows unvisited.
 */
#include "query_source.h"

#include <vector>

namespace kp::platform {

Status QuerySource::Stream(const QString& sql, const RowSink& take) {
    Expected<ResultSet> rows = Run(sql);
    if (!rows) return rows.error();
    std::vector<FieldView> fields;
    for (const Row& row : rows->Rows()) {
        fields.clear();
        for (const FieldValue& value : row)
            fields.push_back(value ? FieldView{*value, false} : FieldView{{}, true});
        if (Status taken = take(fields); !taken) return taken;
    }
    return {};
}

}  // namespace kp::platform
