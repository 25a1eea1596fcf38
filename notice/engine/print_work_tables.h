#pragma once
// Where the notice program keeps its work database, and the recreation of its three tables
// that the notice form does at every load.

#include "platform/core/expected.h"

#include <QString>

namespace kp::notice {

// dururuvad/Data.Mdb under the folder that stands for C: (C:\dururuvad\Data.Mdb on Windows).
QString Work_Database_Path();

// Recreates WK_KP63370_2, WK_KP63370_3 and WK_KP63370_4 in the file at path, in this order.
// Each table that fails shows "起始暫存檔時發生錯誤：" with the engine's words, so an
// unusable file shows it three times. Fails (FileFailed) with the last table's error.
Status Recreate_Work_Tables(const QString& path);

}  // namespace kp::notice
