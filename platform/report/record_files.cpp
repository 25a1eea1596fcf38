// One PDF per student.

#include "platform/report/record_files.h"

#include "platform/report/pdf_file_pool.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>

namespace kp::report {

namespace {

// The record as one student's notice: the fields of the student's suffix stand in those of
// the first student, and every other student's fields are empty.
class StudentView final : public RecordCursor {
public:
    // Builds source_, the map Value reads through. With fields A, A1, A2 and suffixes "", "1",
    // "2", the view for "1" maps A to A1's position and both A1 and A2 to -1. A field with no
    // suffixed counterpart, such as one shared by the whole record, keeps its own position.
    StudentView(const RecordCursor& record, const std::vector<QString>& suffixes,
                const QString& suffix)
        : record_(record) {
        const QStringList& names = record.Field_Names();
        source_.resize(size_t(names.size()));
        for (qsizetype i = 0; i < names.size(); ++i) source_[size_t(i)] = int(i);
        for (qsizetype i = 0; i < names.size(); ++i) {
            bool has_students = false;
            for (const QString& s : suffixes) {
                // The empty suffix would find the field itself and blank it as if it were another
                // student's.
                if (s.isEmpty()) continue;
                if (const auto other = record.Field_Index(names[i] + s)) {
                    has_students = true;
                    source_[size_t(*other)] = -1;
                }
            }
            if (!has_students) continue;
            // The first student's values stand in the unsuffixed field, so its position maps to
            // itself. A later student who lacks this field gets -1: an empty value rather than the
            // first student's.
            const auto own = suffix.isEmpty() ? std::optional<int>(int(i))
                                              : record.Field_Index(names[i] + suffix);
            source_[size_t(i)] = own.value_or(-1);
        }
    }
    const QStringList& Field_Names() const override { return record_.Field_Names(); }
    bool End() const override { return record_.End(); }
    // Moving is refused because the view shows one student of whatever record record_ stands on;
    // the export loop alone moves the records.
    Status Next() override {
        return Error{ErrorCode::BadInput, QStringLiteral("a student's view does not move")};
    }
    qint64 Count() const override { return 1; }
    Status Seek(qint64) override {
        return Error{ErrorCode::BadInput, QStringLiteral("a student's view does not move")};
    }
    // Indexes are those of the whole record, since Field_Names() is passed through unchanged. That
    // lets the inherited Field() look a name up there and still get this student's value.
    QVariant Value(int index) const override {
        const int from = source_.at(size_t(index));
        return from < 0 ? QVariant() : record_.Value(from);
    }

private:
    // Held by reference, so a view must not outlive the record it was built on.
    const RecordCursor& record_;
    std::vector<int> source_;  // by field: the record's field it shows, -1 for empty
};

// A missing field and a Null one both come out as an empty string, which is what the test for an
// absent student relies on.
QString Text_Of(const RecordCursor& r, const QString& field) {
    return r.Field(field).toString().trimmed();
}

// The apostrophe is added before quoting so that it lands inside the quotes: =A"1 becomes
// "'=A""1".
QString Csv_Field(const QString& text) {
    QString quoted = Spreadsheet_Safe(text);
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Since each field is quoted, commas and line breaks inside a value do not split the row.
QString Csv_Line(const QStringList& fields) {
    QStringList quoted;
    for (const QString& f : fields) quoted << Csv_Field(f);
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

// The names given in a run, kept without regard to case (file systems may not tell it).
struct UsedNames {
    QSet<QString> names;
    QHash<QString, int> next;  // by base: the number its next duplicate tries first

    // Returns a name not yet given in this run and records it. Three students with base "Lin" get
    // Lin.pdf, Lin_2.pdf and Lin_3.pdf. The loop still tests each numbered name, because another
    // student's own base may already have been "Lin_2".
    QString Unique(const QString& base) {
        QString name = base + QStringLiteral(".pdf");
        int& n = next[base.toLower()];
        if (n == 0) n = 2;
        while (names.contains(name.toLower()))
            name = QStringLiteral("%1_%2.pdf").arg(base).arg(n++);
        names.insert(name.toLower());
        return name;
    }
};

// QSaveFile writes to a temporary file and puts it in place at commit(), which also fails if an
// earlier write did; so the two write() results need no check of their own.
Status Write_List(const QString& path, const QString& text) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write("\xEF\xBB\xBF");
        file.write(text.toUtf8());
        if (file.commit()) return {};
    }
    return Error{ErrorCode::FileFailed,
                 QStringLiteral("無法寫入 %1：%2").arg(path, file.errorString())};
}

// Moves every file of `staged` into `folder`, first putting any file it replaces into
// `replaced`; on a failure undoes every step, so the folder is as it was.
Status Move_Into(const QDir& staged, const QString& folder, const QDir& replaced) {
    struct Step {
        QString name;
        bool had_old = false;
    };
    std::vector<Step> done;
    const auto undo = [&] {
        // Newest step first. The new file has to go before the old one returns, because
        // QFile::rename does not overwrite an existing file.
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            QFile::remove(folder + QLatin1Char('/') + it->name);
            if (it->had_old)
                QFile::rename(replaced.filePath(it->name), folder + QLatin1Char('/') + it->name);
        }
    };
    for (const QString& name : staged.entryList(QDir::Files | QDir::Hidden)) {
        const QString target = folder + QLatin1Char('/') + name;
        Step step{name, false};
        // Only a regular file is set aside. If a folder bears the name, the rename below fails and
        // the move is undone.
        if (QFileInfo(target).isFile()) {
            if (!QFile::rename(target, replaced.filePath(name))) {
                undo();
                return Error{ErrorCode::FileFailed, QStringLiteral("無法取代 %1").arg(target)};
            }
            step.had_old = true;
        }
        if (!QFile::rename(staged.filePath(name), target)) {
            // This step is not in `done` yet, so undo() would not bring its old file back; it is
            // restored here first.
            if (step.had_old) QFile::rename(replaced.filePath(name), target);
            undo();
            return Error{ErrorCode::FileFailed, QStringLiteral("無法寫入 %1").arg(target)};
        }
        done.push_back(step);
    }
    return {};
}

}  // namespace

// Replaces one character by one, so the length stays the same: "115/12" becomes "115-12".
QString Safe_File_Name_Part(const QString& text) {
    QString safe = text;
    for (QChar& c : safe) {
        if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c)) c = u'-';
    }
    return safe;
}

QString Spreadsheet_Safe(const QString& field) {
    static const QRegularExpression whole_number(QStringLiteral("^-?[0-9]+$"));
    if (field.isEmpty() || !QStringView(u"=+-@\t\r").contains(field.front())) return field;
    if (whole_number.match(field).hasMatch()) return field;
    return QLatin1Char('\'') + field;
}

Expected<int> Export_Record_Files(const Document& doc, const RecordFilesPlan& plan,
                                  const QString& folder, const PageProgress& progress) {
    // Made absolute and cleaned so that a trailing slash is dropped; otherwise fileName() would be
    // empty and the parent would be the folder itself.
    const QFileInfo destination(QDir::cleanPath(QDir(folder).absolutePath()));
    if (destination.exists() && !destination.isDir())
        return Error{ErrorCode::FileFailed,
                     QStringLiteral("%1 不是資料夾").arg(destination.filePath())};
    const QString parent = destination.absolutePath();
    // Only the last folder of the path is made by the export; its parent has to exist already.
    if (!QFileInfo(parent).isDir())
        return Error{ErrorCode::FileFailed, QStringLiteral("找不到資料夾 %1").arg(parent)};
    // Beside the destination, so the files are moved, not copied, into it.
    QTemporaryDir work(parent + QStringLiteral("/.") + destination.fileName() +
                       QStringLiteral("-XXXXXX"));
    if (!work.isValid())
        return Error{
            ErrorCode::FileFailed,
            QStringLiteral("無法在 %1 建立暫存資料夾：%2").arg(parent, work.errorString())};
    const QDir root(work.path());
    // "new" collects the finished files and "old" takes those they replace. Both lie in `work`,
    // whose destructor removes what is left on every return.
    if (!root.mkdir(QStringLiteral("new")) || !root.mkdir(QStringLiteral("old")))
        return Error{ErrorCode::FileFailed,
                     QStringLiteral("無法在 %1 建立暫存資料夾").arg(work.path())};
    const QDir staged(root.filePath(QStringLiteral("new")));

    QStringList headings;
    for (const RecordColumn& c : plan.columns) headings << c.heading;
    // The file name is the last column; each row below appends it in the same place, so headings
    // and rows must change together.
    headings << QStringLiteral("檔名");
    QString list = Csv_Line(headings);
    UsedNames used;
    PdfFilePool pool(doc, PdfFilePool::Threads_For_This_Machine());  // ends before `work` goes
    int files = 0;
    qint64 records = 0;
    const qint64 record_count = doc.Record_Count();
    const Status written = doc.For_Each_Record([&](const RecordCursor& record) -> Status {
        // One pass per possible student: with three suffixes a record yields up to three files,
        // each from its own view.
        for (const QString& suffix : plan.student_suffixes) {
            const StudentView student(record, plan.student_suffixes, suffix);
            QStringList parts;
            for (const QString& f : plan.name_fields)
                parts << Safe_File_Name_Part(Text_Of(student, f));
            // Skips a student without a first name field before a name is taken or a page laid
            // out, so the slot leaves neither a file nor a row. Other name fields may be empty;
            // they just leave two underscores together.
            if (parts.isEmpty() || parts.front().isEmpty()) continue;
            if (!plan.name_tail.isEmpty()) parts << Safe_File_Name_Part(plan.name_tail);
            // Fields 1001 and Lin with the tail 115-12 give 1001_Lin_115-12.pdf; a second student
            // with the same parts gets 1001_Lin_115-12_2.pdf.
            const QString name = used.Unique(parts.join(QLatin1Char('_')));
            auto page = doc.Single_Record_Page(student);
            if (!page) return page.error();
            if (auto s = pool.Write(staged.filePath(name), std::move(*page)); !s) return s;
            QStringList row;
            for (const RecordColumn& c : plan.columns) row << Text_Of(student, c.field);
            row << name;
            list += Csv_Line(row);
            ++files;
        }
        // Counts records, not files, to match record_count: a record with three students advances
        // it by one.
        if (progress) progress(int(++records), int(record_count));
        return {};
    });
    if (!written) return written.error();
    // The pool has to finish, and without error, before the list is written and the files are
    // moved; a failure up to here has touched only `work`.
    if (auto s = pool.Finish(); !s) return s.error();
    if (auto s = Write_List(staged.filePath(QString::fromLatin1(kRecordListName)), list); !s)
        return s.error();

    // With no destination yet, the staged folder itself is renamed to become it, in one step. An
    // existing folder may hold other files, so there the files are moved in one by one.
    if (!destination.exists()) {
        if (!QDir().rename(staged.path(), destination.filePath()))
            return Error{ErrorCode::FileFailed,
                         QStringLiteral("無法建立資料夾 %1").arg(destination.filePath())};
        return files;
    }
    if (auto s =
            Move_Into(staged, destination.filePath(), QDir(root.filePath(QStringLiteral("old"))));
        !s)
        return s.error();
    return files;
}

}  // namespace kp::report
