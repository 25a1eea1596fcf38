#pragma once
// The command line of "fee-batch notices": what the clerk would pick on the notice form,
// given as options, checked as the form checks its boxes.

#include "notice/engine/notice_inputs.h"
#include "notice/engine/student_query.h"
#include "platform/core/expected.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kp::batch {

struct NoticesRequest {
    QString user_id;
    QString user_name;
    QString branch;
    QString school_name;
    QString month;  // ROC year/month as the form shows it, e.g. 113/03
    QString form;   // the name given to --form
    notice::PrintedFormOptions options;
    notice::StudentCriteria criteria;  // Branch and month included
    std::optional<QString> due_date;   // nullopt: the first line of DUE_DATE.TXT, as at load
    QString head;
    std::optional<QString> remark_code;
    std::optional<QString> emp_name;    // nullopt: the user's name, as at load
    std::optional<QString> print_date;  // nullopt: today, as at load
    QString title;
    std::optional<QString> margins;  // TOP,LEFT,RIGHT,BOTTOM in cm
    std::optional<QString> pdf;
    std::optional<QString> pdf_dir;  // one PDF per student and notices.csv
    QString app_dir;                 // ends in "/"
    QString work_database;           // empty: the fixed location
    bool help = false;
};

// The options of a notices command line (the arguments after "notices"). Fails with the line
// that says what is wrong; the caller adds the usage.
Expected<NoticesRequest> Parse_Notices_Arguments(const QStringList& arguments,
                                                 const QString& own_folder);

// The usage of "fee-batch notices".
QString Notices_Usage();

}  // namespace kp::batch
