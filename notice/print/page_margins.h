#pragma once
// The answer of the page-margins dialog and the checks behind its "確定", as plain
// functions: the dialog uses them, and so does fee-batch for its --margins option.

#include <QString>

#include <array>
#include <optional>

namespace kp::notice {

// Margin_Result: entry 0 "OK" when accepted (empty when cancelled); entry 1 "DEFAULT" for the
// template's own margins, or entries 1 to 4 the top, left, right and bottom margin texts.
using MarginResult = std::array<QString, 5>;

inline const QString kMarginOk = QStringLiteral("OK");
inline const QString kMarginDefault = QStringLiteral("DEFAULT");

// The four boxes in the order of the checks.
enum class MarginBox { Top, Left, Right, Bottom };

struct MarginTexts {
    QString top = QStringLiteral("0.00");
    QString left = QStringLiteral("0.00");
    QString right = QStringLiteral("0.00");
    QString bottom = QStringLiteral("0.00");
};

// A box's text after the clerk leaves it: the number it begins with written "#0.00" (1.5 →
// "1.50", "-1" → "-1.00"); "0.00" when it begins with no number.
QString Margin_Text(const QString& typed);

struct MarginRefusal {
    QString message;  // e.g. "上邊界過大"
    MarginBox box;    // where the focus goes
};

// The first failing check, in order: top above 27 or below 0, left above 21 or below 0,
// right likewise, bottom above 27 or below 0 (the bounds themselves pass); each box taken
// by the number its text begins with. nullopt when every check passes.
std::optional<MarginRefusal> Check_Margins(const MarginTexts& texts);

// Margin_Result of an accepted dialog.
MarginResult Accepted_Margins(bool use_default, const MarginTexts& texts);

}  // namespace kp::notice
