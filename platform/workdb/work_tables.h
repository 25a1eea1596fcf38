#pragma once
// The three work tables that the report templates read: their names and their fields, in
// order and in the case the templates use (the A4 table spells some suffixes in lower case).
// The layouts are data, so the table builder, the record writer and the tests share one list.

#include <QString>
#include <QStringView>

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace kp::workdb {

// Integer: 16-bit signed; Long: 32-bit signed; Text(n): at most n characters.
enum class FieldType { Integer, Long, Text };

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    int size = 0;  // characters, Text only
};

class TableLayout {
public:
    TableLayout(QString name, std::vector<FieldDef> fields);

    const QString& Name() const { return name_; }
    const std::vector<FieldDef>& Fields() const { return fields_; }

    // The position of a field, its name matched without regard to case; -1 when absent.
    int Index_Of(QStringView field) const;

private:
    // Hashes and compares names without regard to case, on the name as given: a builder sets
    // a record's fields by name many times a record, and a folded copy of each would cost an
    // allocation.
    struct FoldedHash {
        using is_transparent = void;
        std::size_t operator()(QStringView name) const;
    };
    struct FoldedEqual {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const;
    };

    QString name_;
    std::vector<FieldDef> fields_;
    std::unordered_map<QString, int, FoldedHash, FoldedEqual> index_;  // name -> position
};

// Envelope and special-edition notices: one notice per record, 12 item slots (48 fields).
const TableLayout& Layout_WK_KP63370_2();
// A4 notices: three notices per record, 10 item slots each (121 fields).
const TableLayout& Layout_WK_KP63370_3();
// Three-part form notices: one notice per record, 12 item slots (55 fields).
const TableLayout& Layout_WK_KP63370_4();

}  // namespace kp::workdb
