/*
 * Maps the error code of a finished run to the process exit status, with success handled apart
 * from the codes.
 */
#include "exit_status.h"

namespace kp::batch {

ExitStatus Exit_Status(ErrorCode code) {
    switch (code) {
        case ErrorCode::BadInput:
            return kExitUsage;
        case ErrorCode::NothingToDo:
            return kExitNoData;
        case ErrorCode::ConnectionFailed:
            return kExitConnectionFailed;
        case ErrorCode::Refused:
            return kExitRefused;
        case ErrorCode::QueryFailed:
        case ErrorCode::FileFailed:
        case ErrorCode::TooLarge:
            return kExitFailed;
    }
    // Reached by a value no case names; without a default, compilers can warn about an unlisted
    // code.
    return kExitFailed;
}

ExitStatus Exit_Status(const Status& run) {
    return run ? kExitDone : Exit_Status(run.error().code);
}

}  // namespace kp::batch
