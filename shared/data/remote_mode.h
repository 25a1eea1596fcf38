#pragma once
// The remote mode of the gateway: the signing key and access key of the site, the signature
// put before every SQL text, and the maker of the per-query remote objects. The keys come from
// Enc.rpt in the Report folder beside the program's; the signing rule (a secret shared with
// the data service), the answer timeout and a certificate authority for https may come from
// Remote.txt beside it, and take their built-in defaults when it is absent.

#include "platform/core/expected.h"

#include <QString>

namespace kp {

// Reads App_Dir + "..\Report\Enc.rpt": line 1 becomes Sign_Key (padded with blanks to 20
// characters), line 2 Access_Key (empty when absent); and Remote.txt beside it for
// Sign_Rule, the timeout and the trusted authority. Then sets
// Make_Remote_Service for the service address Connect_String. Fails when Enc.rpt cannot be
// read or Remote.txt is malformed; the error never quotes a key.
Status Load_Sign_Key();

// In remote mode, replaces sql by its 10-digit signature followed by sql and returns true; in
// any other mode returns false and leaves sql unchanged.
bool Sign_Sql(QString& sql);

}  // namespace kp
