#pragma once
// What the receivable query reads from the form: the campus, the month text as shown in
// cboFEE_YM_ST, and the class keys and fee-kind codes the code picker panel wrote.

#include <QString>

namespace kp::query {

struct ReceivableCriteria {
    QString branch;      // Branch
    QString month_text;  // an ROC year-month as shown, e.g. "113/03"
    QString class_keys;  // txtCLASS_KEY: keys joined by ","; empty for every class
    QString fee_kinds;   // txtFEE_KIND: codes joined by ","; empty for every fee kind
};

}  // namespace kp::query
