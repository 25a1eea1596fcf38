#pragma once
// Settings files of "key = value" lines, shared by the remote client's Remote.txt and the data
// service's configuration. Blank lines and lines starting with "#" are skipped; keys are
// matched without regard to case. Values may be secrets, so no error message quotes one.

#include "platform/core/expected.h"

#include <QString>
#include <QStringList>

#include <map>

namespace kp::platform {

using KeyValues = std::map<QString, QString>;  // key in lower case -> trimmed value

// The values of lines, keyed by lower-case key. Fails, naming the line, on a line without "=",
// a key that is not in known_keys, or a key given twice.
Expected<KeyValues> Parse_Key_Values(const QStringList& lines, const QStringList& known_keys);

}  // namespace kp::platform
