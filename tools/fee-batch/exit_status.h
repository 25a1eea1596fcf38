#pragma once
// How a fee-batch run ends: its exit status, given by the code of the failure that ended it
// in one table, so that a script can tell a run that found nothing from one that could not
// connect.

#include "platform/core/expected.h"

namespace kp::batch {

enum ExitStatus : int {
    kExitDone = 0,    // the run did its work
    kExitFailed = 1,  // the run failed (a query, a file); its message was printed
    kExitUsage = 2,   // the arguments were wrong; the usage was printed
    kExitNoData = 3,  // "無資料！", "請先選取要列印的學生！": nothing matched
    kExitConnectionFailed = 4,  // "連線失敗！"
    kExitRefused = 5,           // "您沒有使用本程式的權限！"
};

// The status of a run that failed with code: BadInput kExitUsage, NothingToDo kExitNoData,
// ConnectionFailed kExitConnectionFailed, Refused kExitRefused, every other kExitFailed.
ExitStatus Exit_Status(ErrorCode code);

// kExitDone when the run succeeded, else the status of its failure's code.
ExitStatus Exit_Status(const Status& run);

}  // namespace kp::batch
