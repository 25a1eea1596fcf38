#include "notice_run.h"

#include "notice/engine/print_work_tables.h"
#include "notice/engine/program_title.h"
#include "shared/base/messages.h"
#include "shared/base/program_captions.h"
#include "shared/base/text_helpers.h"

namespace kp::notice {

NoticeRun::NoticeRun(const NoticeInputs& inputs, const workdb::TableLayout& layout,
                     const StatusReporter& status)
    : inputs_(&inputs), layout_(&layout), status_(&status) {}

Error NoticeRun::Work_Error(const QString& description) const {
    return Error{ErrorCode::FileFailed, QStringLiteral("寫入暫存檔時發生錯誤：\r\n") + description};
}

Status NoticeRun::Start() {
    const QString path =
        inputs_->work_database.isEmpty() ? Work_Database_Path() : inputs_->work_database;
    auto db = workdb::WorkDatabase::Open(path);
    if (!db) return Work_Error(db.error().message);
    db_.emplace(std::move(*db));
    transaction_.emplace(*db_);
    if (const Status begun = transaction_->Begin(); !begun)
        return Work_Error(begun.error().message);
    if (const Status emptied = workdb::Empty_Table(*db_, *layout_); !emptied)
        return Work_Error(emptied.error().message);
    auto appender = workdb::TableAppender::Prepare(*db_, *layout_);
    if (!appender) return Work_Error(appender.error().message);
    appender_.emplace(std::move(*appender));
    return {};
}

void NoticeRun::Show_Progress(int n) const {
    if (*status_)
        (*status_)(QStringLiteral("資料查詢中... %1/%2").arg(n).arg(inputs_->Print_Count));
}

Status NoticeRun::Append(const workdb::WorkRecord& record) {
    if (const Status stored = appender_->Append(record); !stored)
        return Work_Error(stored.error().message);
    ++records_;
    return {};
}

void NoticeRun::Leave_Out(const QString& stud_no, const QString& stud_name) {
    const QString line = stud_no + QLatin1Char(' ') + Without_Line_Breaks(stud_name);
    left_out_.push_back(line);
    left_out_text_ += line + QStringLiteral("\r\n");
}

NoticeResult NoticeRun::Finish() {
    appender_.reset();
    if (const Status committed = transaction_->Commit(); !committed)
        return Fail(Work_Error(committed.error().message));
    transaction_.reset();
    db_.reset();
    if (!left_out_.isEmpty())
        Show_Message(QStringLiteral("以下學生收費項目過多不予列印：\r\n") + left_out_text_,
                     kProgramTitle, MessageIcon::None);
    NoticeResult result;
    result.built = true;
    result.records = records_;
    result.left_out = left_out_;
    return result;
}

NoticeResult NoticeRun::Fail(const Error& error) {
    appender_.reset();
    transaction_.reset();  // rolls back
    db_.reset();
    const QString text = error.message + QStringLiteral("\r\n本次未產生任何通知單。");
    Show_Message(text, kNoticeCaption, MessageIcon::Critical);
    NoticeResult result;
    result.failure = text;
    return result;
}

QString Without_Line_Breaks(const QString& name) {
    QString text = name;
    text.remove(QStringLiteral("\r\n"));
    return text;
}

QString Fee_Year_Text(const QString& month_text) {
    const QString digits = Strip_Slash(month_text);
    return digits.left(digits.size() == 5 ? 3 : 2);
}

QString Fee_Month_Text(const QString& month_text) { return month_text.right(2); }

}  // namespace kp::notice
