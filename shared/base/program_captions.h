#pragma once
// The captions of the two programs' main forms. A message about a form's own work (its query,
// its print run, its export) carries the caption as its title, wherever the work runs.

#include <QString>

namespace kp {

inline const QString kNoticeCaption = QStringLiteral("學生繳費通知單列印");  // KP63370
inline const QString kQueryCaption = QStringLiteral("學生應收費用查詢");     // KP64480

}  // namespace kp
