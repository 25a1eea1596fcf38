#pragma once
// Reads our template format: one element a line, a keyword and key=value pairs, "repeat ...
// end" blocks that copy their lines with a shift and a substituted {name}. The format is
// described for the schools' IT people in docs/report-templates.md.

#include "platform/core/expected.h"
#include "platform/report/report_template.h"

#include <QString>

namespace kp::report {

// The template that the text describes; an error naming the line and what is wrong with it.
Expected<ReportTemplate> Parse_Template(const QString& text);

// Reads and parses a template file (UTF-8, a byte-order mark allowed). Fails with a message
// that names the file when it is missing, cannot be read or does not parse.
Expected<ReportTemplate> Load_Template(const QString& path);

}  // namespace kp::report
