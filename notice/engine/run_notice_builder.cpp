/*
 * Hands the inputs to the one builder that the options select and returns its result unchanged.
 */
#include "notice/engine/notice_builders.h"

namespace kp::notice {

NoticeResult Run_Notice_Builder(const NoticeInputs& inputs, const ProgressReporter& progress) {
    switch (Builder_For(inputs.options)) {
        case NoticeBuilder::Envelope:
            return Build_Envelope_Notices(inputs, progress);
        case NoticeBuilder::A4:
            return Build_A4_Notices(inputs, progress);
        case NoticeBuilder::ThreePart:
            return Build_Three_Part_Notices(inputs, progress);
        case NoticeBuilder::Special:
            return Build_Special_Notices(inputs, progress);
        // Leaves the switch for the error below. No run has been started at this point, so the
        // work table keeps what it held.
        case NoticeBuilder::None:
            break;
    }
    return NoticeResult{
        .built = Error{ErrorCode::BadInput, QStringLiteral("未選擇要列印的通知單格式。")},
        .notice_title = std::nullopt};
}

}  // namespace kp::notice
