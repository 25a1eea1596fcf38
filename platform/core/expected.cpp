/*
 * Maps each ErrorCode to a fixed English phrase, a string literal that the caller must not free.
 */
#include "expected.h"

namespace kp {

const char* Describe(ErrorCode code) {
    switch (code) {
        case ErrorCode::ConnectionFailed:
            return "connection failed";
        case ErrorCode::Refused:
            return "refused";
        case ErrorCode::NothingToDo:
            return "nothing to do";
        case ErrorCode::BadInput:
            return "bad input";
        case ErrorCode::QueryFailed:
            return "query failed";
        case ErrorCode::FileFailed:
            return "file failed";
        case ErrorCode::TooLarge:
            return "too large";
    }
    // The switch has no default, so compilers can warn when a new code lacks its case; only a
    // value outside the enum arrives here.
    return "unknown";
}

}  // namespace kp
