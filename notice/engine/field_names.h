#pragma once
// Names of the numbered fields of the work tables: AMT_1, AMT_DESC_1, FEE_REMK_01, REMK_01,
// HEAD_01, ..., with the suffix of the A4 table's second and third notice ("X", "Y"). A builder
// names a few dozen of them for every record, so the names up to the twelfth are made once and
// handed out shared.

#include <QString>

namespace kp::notice {

QString Amount_Field(int n, const QString& suffix = {});
QString Description_Field(int n, const QString& suffix = {});
QString Message_Field(int n, const QString& suffix = {});
QString Remark_Field(int n);  // the three-part form's campus lines
QString Head_Field(int n);

}  // namespace kp::notice
