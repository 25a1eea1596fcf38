#pragma once
// The codes of one kind with their descriptions, from which the clerk picks several for a
// query criterion (the code picker): the list queries of classes and fee kinds, and the list
// read through the data gateway.

#include "platform/core/expected.h"

#include <QString>

#include <optional>
#include <vector>

namespace kp {

struct CodeEntry {
    QString code;
    QString description;
};

// The classes of a campus by year (latest first) and number: CLASS_KEY, CLASS_NAME_CHI of
// KPM02. With on_roll (KP63370) only the classes of that roll status: STATUS_CODE '1' when
// true ("在籍"), '2' when false.
QString Class_List_Sql(const QString& branch, std::optional<bool> on_roll = std::nullopt);

// The fee kinds of a campus by code: FEE_KIND, FEE_KIND_DESC of KPC05.
QString Fee_Kind_List_Sql(const QString& branch);

// The rows of a list query in their order: code and description from its first two columns,
// trimmed, Null as empty. Fails with the gateway's words.
Expected<std::vector<CodeEntry>> Load_Code_List(const QString& list_sql);

}  // namespace kp
