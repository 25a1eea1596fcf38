#pragma once
// The four notice builders. Each one turns the rows of the student grid that count for
// printing into notice records of its work table, one run in one transaction of the work
// database: the table holds either exactly this run's notices or, when the run stops part-
// way, what it held before. Messages go to the clerk through Show_Message, progress through
// the reporter ("資料查詢中... " with the running number of Print_Count).

#include "notice/engine/notice_inputs.h"
#include "platform/core/expected.h"
#include "shared/base/progress.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kp::notice {

// What a run that filled its work table hands back.
struct BuiltNotices {
    int records = 0;       // records written
    QStringList left_out;  // "STUD_NO NAME" of each student left out
};

struct NoticeResult {
    // The notices when the work table holds this run's (also when students were left out);
    // only then is anything printed. Otherwise why the run stopped, with the message that
    // was shown to the clerk.
    Expected<BuiltNotices> built;
    // Line 8 of REMK.TXT when the three-part builder found one: the new Notice_Title. It is
    // read before the run starts and kept however the run ends.
    std::optional<QString> notice_title;
};

// The three-part form (optTYPE_3, optTYPE_4) into WK_KP63370_4, with REMK.TXT's campus lines.
NoticeResult Build_Three_Part_Notices(const NoticeInputs& inputs,
                                      const ProgressReporter& progress = {});
// Envelope 1 (optTYPE_1) or envelope 2 (optTYPE_5) into WK_KP63370_2.
NoticeResult Build_Envelope_Notices(const NoticeInputs& inputs,
                                    const ProgressReporter& progress = {});
// The A4 sheet (optTYPE_2), three notices per record, into WK_KP63370_3.
NoticeResult Build_A4_Notices(const NoticeInputs& inputs, const ProgressReporter& progress = {});
// The special-edition envelope and receipt (optTYPE_II_1, optTYPE_II_2) into WK_KP63370_2.
NoticeResult Build_Special_Notices(const NoticeInputs& inputs,
                                   const ProgressReporter& progress = {});

// The builder of Builder_For(inputs.options); for None, a result that is not built (BadInput).
NoticeResult Run_Notice_Builder(const NoticeInputs& inputs, const ProgressReporter& progress = {});

}  // namespace kp::notice
