/*
 * Carries a builder's run from opening the work database to the commit or the rollback. Start
 * opens the file, begins the transaction, empties the table and prepares the statement;
 * Walk_Students then hands each student's row and figures to the builder's writer, which stores
 * records through Append. Finish commits and Fail rolls back, and both close everything before
 * they show a message. Errors of the work database get their common wording in Work_Error, while
 * errors of the student reads pass through unchanged.
 */
#include "notice_run.h"

#include "notice/engine/print_work_tables.h"
#include "notice/engine/program_title.h"
#include "shared/base/messages.h"
#include "shared/base/program_captions.h"
#include "shared/base/text_helpers.h"

#include <cassert>

namespace kp::notice {

NoticeRun::NoticeRun(const NoticeInputs& inputs, const workdb::TableLayout& layout,
                     const ProgressReporter& progress)
    : inputs_(&inputs), layout_(&layout), progress_(&progress) {}

// A started run that neither finished nor failed would leave its transaction to roll back
// unseen, with no message and no answer.
NoticeRun::~NoticeRun() { assert(state_ != State::Started); }

Error NoticeRun::Work_Error(const QString& description) const {
    return Error{ErrorCode::FileFailed, QStringLiteral("寫入暫存檔時發生錯誤：\r\n") + description};
}

Status NoticeRun::Start() {
    assert(state_ == State::Created);
    const QString path =
        inputs_->work_database.isEmpty() ? Work_Database_Path() : inputs_->work_database;
    auto db = workdb::WorkDatabase::Open(path);
    if (!db) return Work_Error(db.error().message);
    // The database moves into its member first, so that the transaction is made on the object that
    // lasts for the whole run.
    db_.emplace(std::move(*db));
    transaction_.emplace(*db_);
    if (const Status begun = transaction_->Begin(); !begun)
        return Work_Error(begun.error().message);
    // Emptying comes after Begin, so that a rollback also brings back the rows removed here.
    if (const Status emptied = workdb::Empty_Table(*db_, *layout_); !emptied)
        return Work_Error(emptied.error().message);
    auto appender = workdb::TableAppender::Prepare(*db_, *layout_);
    if (!appender) return Work_Error(appender.error().message);
    appender_.emplace(std::move(*appender));
    // Set only when every step has succeeded; after an earlier return the run is still Created, a
    // state that Fail accepts.
    state_ = State::Started;
    return {};
}

Status NoticeRun::Walk_Students(const FigureRules& rules, const StudentWriter& write) {
    assert(state_ == State::Started);
    int n = 0;
    for (const GridRow& row : inputs_->rows) {
        if (!row.Counts_For_Printing()) continue;
        // Counts students who are left out as well, so that the progress can reach Print_Count. It
        // can therefore run ahead of records_.
        ++n;
        Report(*progress_, Progress{.done = n,
                                    .total = inputs_->Print_Count,
                                    .text = QStringLiteral("資料查詢中... ")});
        auto figures = Collect_Student_Figures(*inputs_, row, rules);
        if (!figures) return figures.error();
        if (figures->Left_Out()) {
            Leave_Out(row.stud_no, row.stud_name);
            continue;
        }
        // The writer may itself call Leave_Out and return success without storing a record; the
        // walk then goes on with the next student.
        if (const Status written = write(row, n, *figures); !written) return written;
    }
    return {};
}

Status NoticeRun::Append(const workdb::WorkRecord& record) {
    assert(state_ == State::Started);
    if (const Status stored = appender_->Append(record); !stored)
        return Work_Error(stored.error().message);
    // Raised only after the record is stored, so Records() + 1 is the number for the next one.
    ++records_;
    return {};
}

void NoticeRun::Leave_Out(const QString& stud_no, const QString& stud_name) {
    assert(state_ == State::Started);
    const QString line = stud_no + QLatin1Char(' ') + Without_Line_Breaks(stud_name);
    left_out_.push_back(line);
    left_out_text_ += line + QStringLiteral("\r\n");
}

NoticeResult NoticeRun::Finish() {
    assert(state_ == State::Started);
    // The statement is closed before the commit, and the transaction before its database.
    appender_.reset();
    if (const Status committed = transaction_->Commit(); !committed)
        return Fail(Work_Error(committed.error().message));
    transaction_.reset();
    db_.reset();
    state_ = State::Finished;
    // Shown after the commit and the closing of the file, so the work database is not held open
    // while the clerk reads the message.
    if (!left_out_.isEmpty())
        Show_Message(QStringLiteral("以下學生收費項目過多不予列印：\r\n") + left_out_text_,
                     kProgramTitle, MessageIcon::None);
    return NoticeResult{.built = BuiltNotices{.records = records_, .left_out = left_out_},
                        .notice_title = std::nullopt};
}

NoticeResult NoticeRun::Fail(const Error& error) {
    assert(state_ == State::Created || state_ == State::Started);
    appender_.reset();
    transaction_.reset();  // rolls back
    db_.reset();
    state_ = State::Failed;
    // The result carries the same full text that the clerk sees, under the original error code.
    const QString text = error.message + QStringLiteral("\r\n本次未產生任何通知單。");
    Show_Message(text, kNoticeCaption, MessageIcon::Critical);
    return NoticeResult{.built = Error{error.code, text}, .notice_title = std::nullopt};
}

QString Without_Line_Breaks(const QString& name) {
    QString text = name;
    // Only the pair is removed; a single carriage return or line feed stays in the name.
    text.remove(QStringLiteral("\r\n"));
    return text;
}

QString Fee_Year_Text(const QString& month_text) {
    const QString digits = Strip_Slash(month_text);
    // "113/03" without its slash has five digits, so three are the year; "99/05" leaves four, so
    // two are. Lengths other than five also take two.
    return digits.left(digits.size() == 5 ? 3 : 2);
}

QString Fee_Month_Text(const QString& month_text) { return month_text.right(2); }

}  // namespace kp::notice
