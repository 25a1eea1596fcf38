#pragma once
// One PDF per student of a document, and a list of them for a mail merge. Each student's
// notice is laid out alone in the first slot of a page of the document's own template, so
// the file shows what the printed notice shows. A record that holds several students (the
// A4 sheet) names their fields by suffix; each becomes a file of its own.
//
// The files are written into a folder beside the destination and moved in only when all are
// done: a failure part-way leaves the destination as it was.

#include "platform/core/expected.h"
#include "platform/report/document.h"
#include "platform/report/exporter.h"

#include <QString>

#include <vector>

namespace kp::report {

struct RecordColumn {
    QString heading;  // the list's column heading
    QString field;    // the work table's field, without a student's suffix
};

struct RecordFilesPlan {
    // The suffix of each student's fields within a record: "" alone for one student a
    // record; matched without regard to case, so "X" also finds PAY_AMT_1x.
    std::vector<QString> student_suffixes{QString()};
    // A student whose first field here is empty is no student (the empty notices of the
    // last A4 sheet).
    std::vector<QString> name_fields;   // joined by "_" into the file name
    QString name_tail;                  // appended to the file name, e.g. the month "115-12"
    std::vector<RecordColumn> columns;  // the list's columns before the file name
};

inline constexpr const char* kRecordListName = "notices.csv";

// A file-name part with the characters no file system takes (control characters and
// / \ : * ? " < > |) each replaced by "-".
QString Safe_File_Name_Part(const QString& text);

// A field for the list: neutralised with a leading apostrophe when a spreadsheet would take
// it for a formula (it begins with = + - @, a tab or a carriage return), unless it is a
// plain whole number such as -500.
QString Spreadsheet_Safe(const QString& field);

// Writes one PDF per student of the document, and kRecordListName (UTF-8 with a byte-order
// mark: the columns, then 檔名), into `folder`, made when missing. Files of the same name
// there are replaced; two students who would share a name get _2, _3, … Returns the number
// of PDFs. `progress` is told per student.
Expected<int> Export_Record_Files(const Document& doc, const RecordFilesPlan& plan,
                                  const QString& folder, const PageProgress& progress = {});

}  // namespace kp::report
