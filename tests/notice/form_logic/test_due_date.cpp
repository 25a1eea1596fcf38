// DUE_DATE.TXT and the date boxes' check on leaving them.

#include "notice/form_logic/due_date.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using kp::notice::Checked_Roc_Date;
using kp::notice::Read_Due_Date;
using kp::notice::Save_Due_Date;

namespace {

// A table of typed texts goes through the date check, and saved dates make a round trip through
// files in a temporary folder that is fresh for each case. The two helpers read and write raw
// bytes, so that line ends and file contents are judged without the functions under test. A file
// that cannot be opened reads as a marker text, which shows up in a failed comparison.
QByteArray Read_Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Replaces any earlier content. The file is closed when the function returns, so the bytes are on
// disk before the next read.
void Write_Bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

// Qt Test runs each slot once per row of the slot with the same name and the ending _data; slots
// without one run once.
class TestDueDate : public QObject {
    Q_OBJECT
private slots:
    void check_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");  // "<refused>" when the check refuses it
        QTest::newRow("empty stays empty") << ""
                                           << "";
        QTest::newRow("seven digits") << "1130331"
                                      << "113/03/31";
        QTest::newRow("already formatted") << "113/03/31"
                                           << "113/03/31";
        // The last four digits are month and day and the rest is the year, so 930115 splits into
        // 93, 01 and 15.
        QTest::newRow("six digits") << "930115"
                                    << "93/01/15";
        // ROC 113 is 2024, a leap year, so 29 February exists and the 30th in the next row does
        // not.
        QTest::newRow("leap day") << "1130229"
                                  << "113/02/29";
        QTest::newRow("no such day") << "1130230"
                                     << "<refused>";
        QTest::newRow("month 13") << "1131301"
                                  << "<refused>";
        QTest::newRow("hyphens") << "113-03-31"
                                 << "<refused>";
        QTest::newRow("too short") << "11303"
                                   << "<refused>";
        QTest::newRow("letters") << "abc"
                                 << "<refused>";
        QTest::newRow("a blank is no empty box") << " "
                                                 << "<refused>";
    }
    void check() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        const std::optional<QString> checked = Checked_Roc_Date(typed);
        // The marker keeps a refusal, which is no value, apart from an empty text that was
        // accepted.
        QCOMPARE(checked.value_or(QStringLiteral("<refused>")), shown);
    }

    void save_writes_one_formatted_line_data() {
        QTest::addColumn<QString>("due_date");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("digits formatted") << "1130331" << QByteArray("113/03/31\r\n");
        QTest::newRow("formatted kept") << "113/04/30" << QByteArray("113/04/30\r\n");
        QTest::newRow("empty gives an empty line") << "" << QByteArray("\r\n");
    }
    void save_writes_one_formatted_line() {
        QFETCH(QString, due_date);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString app_dir = dir.path() + "/";
        QVERIFY(Save_Due_Date(app_dir, due_date).ok());
        // With no file there yet, the new one gets exactly this name, capitals and small letters
        // included.
        QCOMPARE(Read_Bytes(app_dir + "DUE_DATE.txt"), bytes);
        // Trimming takes off the CRLF. For the empty date this expects a value that is empty, not
        // a missing one.
        QCOMPARE(Read_Due_Date(app_dir).value(), QString::fromLatin1(bytes).trimmed());
    }

    void an_existing_file_is_replaced_under_its_own_name() {
        QTemporaryDir dir;
        const QString app_dir = dir.path() + "/";
        Write_Bytes(app_dir + "DUE_DATE.TXT", "112/12/31\r\nignored\r\n");
        QCOMPARE(Read_Due_Date(app_dir).value(), QStringLiteral("112/12/31"));
        QVERIFY(Save_Due_Date(app_dir, "1130105").ok());
        // Where file names are case-sensitive, saving under the default name DUE_DATE.txt would
        // leave two files here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"DUE_DATE.TXT"});
        QCOMPARE(Read_Bytes(app_dir + "DUE_DATE.TXT"), QByteArray("113/01/05\r\n"));
    }

    void missing_file_reads_as_nothing() {
        QTemporaryDir dir;
        QVERIFY(!Read_Due_Date(dir.path() + "/").has_value());
        // A file of zero bytes still counts as present, so it gives an empty text where the absent
        // file gave no value.
        Write_Bytes(dir.path() + "/DUE_DATE.TXT", "");
        QCOMPARE(Read_Due_Date(dir.path() + "/").value(), QString());
    }
};

QTEST_APPLESS_MAIN(TestDueDate)
#include "test_due_date.moc"
