#pragma once
// Formulas as the print run hands them over: name='value', the value a string literal in
// single quotes with each embedded quote doubled. The text is parsed as such a literal and
// never evaluated, so nothing a clerk types into a title can act as an expression.

#include "platform/core/expected.h"

#include <QString>

namespace kp::report {

struct Formula {
    QString name;
    QString value;
};

// name + "=" + the value as a quoted literal, its single quotes doubled.
QString Formula_Text(const QString& name, const QString& value);

// The name and value of a formula text. Blanks around the name and around the literal are
// allowed. Fails, saying why, when there is no name, no "=", the literal is not closed, or
// anything but blanks follows it.
Expected<Formula> Parse_Formula(const QString& text);

}  // namespace kp::report
