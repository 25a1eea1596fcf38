#pragma once
// The frame that every notice builder runs in: the work table emptied and refilled inside
// one transaction of the work database (C1 and C11), the walk over the ticked students with
// its progress and each student's figures, the students left out and the closing message,
// and the way a failed run ends: its message shown, the transaction rolled back, nothing to
// print. A run goes from created to started (Start) to finished (Finish) or failed (Fail,
// also straight from created); debug builds assert that every call comes in its state.

#include "notice/engine/notice_builders.h"
#include "notice/engine/student_figures.h"
#include "platform/core/expected.h"
#include "platform/workdb/work_database.h"
#include "platform/workdb/work_record.h"
#include "platform/workdb/work_tables.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kp::notice {

// Writes what a student's notice takes from his row and figures; n is his running number
// among the ticked rows.
using StudentWriter = std::function<Status(const GridRow& row, int n, StudentFigures& figures)>;

class NoticeRun {
public:
    NoticeRun(const NoticeInputs& inputs, const workdb::TableLayout& layout,
              const ProgressReporter& progress);
    ~NoticeRun();
    NoticeRun(const NoticeRun&) = delete;
    NoticeRun& operator=(const NoticeRun&) = delete;

    // Opens the work database, begins the run's transaction and empties the table. Fails with
    // "寫入暫存檔時發生錯誤：" and the engine's words.
    Status Start();

    // For each row that counts for printing, in grid order: the progress ("資料查詢中... "
    // n of Print_Count), the student's figures, then write unless the items leave him out.
    // The first failure, of a read or of write, ends the walk.
    Status Walk_Students(const FigureRules& rules, const StudentWriter& write);

    // A record of the run's table with every field empty.
    workdb::WorkRecord New_Record() const { return workdb::WorkRecord(*layout_); }
    // Stores a record; fails as Start does.
    Status Append(const workdb::WorkRecord& record);
    int Records() const { return records_; }

    // Leaves a student out of the run; he is named in the closing message.
    void Leave_Out(const QString& stud_no, const QString& stud_name);

    // Commits the run, then names the students left out in one message
    // ("以下學生收費項目過多不予列印："). The result is built unless the commit failed.
    NoticeResult Finish();

    // Ends a run that cannot go on: shows the error, rolls the table back to what it held
    // before the run and returns a result that is not built.
    NoticeResult Fail(const Error& error);

private:
    enum class State { Created, Started, Finished, Failed };

    Error Work_Error(const QString& description) const;

    const NoticeInputs* inputs_;
    const workdb::TableLayout* layout_;
    const ProgressReporter* progress_;
    State state_ = State::Created;
    // Declared in this order so that they close in the reverse one: statement, transaction,
    // file.
    std::optional<workdb::WorkDatabase> db_;
    std::optional<workdb::Transaction> transaction_;
    std::optional<workdb::TableAppender> appender_;
    int records_ = 0;
    QStringList left_out_;
    QString left_out_text_;
};

// The student name without its carriage-return and line-feed pairs.
QString Without_Line_Breaks(const QString& name);

// The fee year and month-number texts of a ROC month text: "113/03" gives "113" and "03",
// "99/05" gives "99" and "05".
QString Fee_Year_Text(const QString& month_text);
QString Fee_Month_Text(const QString& month_text);

}  // namespace kp::notice
