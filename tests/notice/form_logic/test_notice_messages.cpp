// The notice messages of KPC09 through the gateway, on a fixture database over ODBC, and the
// path and command line of the message-maintenance program.

#include "notice/form_logic/message_maintenance.h"
#include "notice/form_logic/remark_codes.h"
#include "tests/support/test_program.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using kp::notice::Load_Remark_Codes;
using kp::notice::Load_Remark_Texts;
using kp::notice::RemarkLines;
using kp::notice::RemarkList;
using kp::test::Backend;
using kp::test::TestProgram;

// Each database case starts a test program on one backend with its own KPC09 rows, then calls the
// loaders, which take no connection and so depend on the program still being in scope. The code
// list carries an empty entry before and after the real codes; the items shown leave out the
// first, so item n belongs to entry n + 1. The remaining cases need no database: they check that
// shift on hand-made lists, and the program lookup on empty files in a temporary folder.
Q_DECLARE_METATYPE(Backend)

namespace {

// PostgreSQL is skipped where no test server runs; SQLite must always start.
#define START_OR_SKIP(program, backend, rows)                                                 \
    auto program = TestProgram::Start(backend, rows);                                         \
    if (!program && backend == Backend::Postgres) QSKIP(qPrintable(program.error().message)); \
    QVERIFY2(program.ok(), program.ok() ? "" : qPrintable(program.error().message))

// B02 is stored before A01 so that sorting by code shows. The other rows bring a Null text, a text
// with blanks around it, and a code with a quote, doubled here because it stands inside an SQL
// literal.
QString Message_Rows() {
    return QStringLiteral(
        "INSERT INTO KPC09 VALUES ('B02', '月費通知', 1, '請於五日前繳清');"
        "INSERT INTO KPC09 VALUES ('A01', '註冊通知', 1, '第一行');"
        "INSERT INTO KPC09 VALUES ('A01', '註冊通知', 2, NULL);"
        "INSERT INTO KPC09 VALUES ('A01', '註冊通知', 3, '  第三行  ');"
        "INSERT INTO KPC09 VALUES ('O''K', '引號', 1, '引號代碼');");
}

// Twelve lines are two more than a message can hold. They also tell numeric order from text order,
// in which 10 would come before 2.
QString Twelve_Lines() {
    QString rows;
    for (int seq = 12; seq >= 1; --seq)  // stored out of order: DATA_SEQ decides
        rows +=
            QStringLiteral("INSERT INTO KPC09 VALUES ('L12', '十二行', %1, '第%1行');").arg(seq);
    return rows;
}

// Fills the lines from the front and leaves the rest empty. The index is not checked, so there
// must not be more texts than the array has lines.
RemarkLines Lines(std::initializer_list<const char*> texts) {
    RemarkLines lines;
    std::size_t i = 0;
    for (const char* text : texts) lines[i++] = QString::fromUtf8(text);
    return lines;
}

}  // namespace

class TestNoticeMessages : public QObject {
    Q_OBJECT
private slots:
    // Shared by the cases that vary only in backend. Because of its ending, Qt Test does not run
    // it as a test of its own.
    void backends_data() {
        QTest::addColumn<Backend>("backend");
        QTest::newRow("sqlite") << Backend::Sqlite;
        QTest::newRow("postgres") << Backend::Postgres;
    }

    void empty_table_gives_only_the_empty_item_data() { backends_data(); }
    void empty_table_gives_only_the_empty_item() {
        QFETCH(Backend, backend);
        START_OR_SKIP(program, backend, QString());
        const auto list = Load_Remark_Codes();
        QVERIFY(list.ok());
        // Even without rows both empty entries are there, and dropping the first leaves the single
        // empty item.
        QCOMPARE(list->Remark_Codes, QStringList({"", ""}));
        QCOMPARE(list->Items(), QStringList{""});
        // Item 0 is here the empty last entry, and its empty code gives lines that are all empty.
        const auto lines = Load_Remark_Texts(list->Code_Of_Item(0));
        QVERIFY(lines.ok());
        QVERIFY(*lines == RemarkLines{});
    }

    void codes_in_order_with_an_empty_last_entry_data() { backends_data(); }
    void codes_in_order_with_an_empty_last_entry() {
        QFETCH(Backend, backend);
        START_OR_SKIP(program, backend, Message_Rows());
        const auto list = Load_Remark_Codes();
        QVERIFY(list.ok());
        // A01 has three rows in the table but appears once.
        QCOMPARE(list->Remark_Codes, QStringList({"", "A01", "B02", "O'K", ""}));
        QCOMPARE(list->Remark_Names, QStringList({"", "註冊通知", "月費通知", "引號", ""}));
        QCOMPARE(list->Items(), QStringList({"註冊通知", "月費通知", "引號", ""}));
        // Item 1 is entry 2 of Remark_Codes, because entry 0 is not shown.
        QCOMPARE(list->Code_Of_Item(1), QStringLiteral("B02"));
        // −1 stands for no selection and gives an empty code instead of reading outside the list.
        QCOMPARE(list->Code_Of_Item(-1), QString());
    }

    void lines_of_a_code_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("code");
        QTest::addColumn<RemarkLines>("lines");
        // Builds the same six rows for each backend; the backend's name goes into the row title to
        // keep the titles distinct.
        for (const auto& [name, backend] :
             {std::pair{"sqlite", Backend::Sqlite}, std::pair{"postgres", Backend::Postgres}}) {
            QTest::addRow("%s: three lines, a Null in the middle, trimmed", name)
                << backend << "A01" << Lines({"第一行", "", "第三行"});
            QTest::addRow("%s: one line", name) << backend << "B02" << Lines({"請於五日前繳清"});
            QTest::addRow("%s: a quote in the code", name)
                << backend << "O'K" << Lines({"引號代碼"});
            QTest::addRow("%s: first ten of twelve by DATA_SEQ", name)
                << backend << "L12"
                << Lines({"第1行", "第2行", "第3行", "第4行", "第5行", "第6行", "第7行", "第8行",
                          "第9行", "第10行"});
            QTest::addRow("%s: the empty code", name) << backend << "" << RemarkLines{};
            QTest::addRow("%s: an unknown code", name) << backend << "ZZZ" << RemarkLines{};
        }
    }
    void lines_of_a_code() {
        QFETCH(Backend, backend);
        QFETCH(QString, code);
        QFETCH(RemarkLines, lines);
        // All messages are loaded for each row, so lines of another code would be noticed.
        START_OR_SKIP(program, backend, Message_Rows() + Twelve_Lines());
        const auto loaded = Load_Remark_Texts(code);
        QVERIFY(loaded.ok());
        // Compared line by line, so a failure stops at the first line that differs. Lines beyond
        // those given in the table are expected to be empty.
        for (std::size_t i = 0; i < lines.size(); ++i) QCOMPARE((*loaded)[i], lines[i]);
    }

    // Finds the item to select again from a remembered code. The item is the index of the last
    // matching entry minus one: with "", A, A, B, "" the last A is entry 2 and so item 1.
    void reselection_data() {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<int>("item");  // -1: nothing to select
        QTest::newRow("same code") << QStringList{"", "A", "B", ""} << "B" << 1;
        QTest::newRow("the last match wins") << QStringList{"", "A", "A", "B", ""} << "A" << 1;
        // Both ends of the list match the empty code. Taking the last match gives entry 2, item 1;
        // the first match would give −1, which is no item.
        QTest::newRow("empty code: the empty last item") << QStringList{"", "A", ""} << "" << 1;
        QTest::newRow("a code that is gone") << QStringList{"", "A", ""} << "B" << -1;
        QTest::newRow("empty table, empty code") << QStringList{"", ""} << "" << 0;
    }
    void reselection() {
        QFETCH(QStringList, codes);
        QFETCH(QString, remembered);
        QFETCH(int, item);
        RemarkList list;
        list.Remark_Codes = codes;
        // The names play no part in the search; they are filled so that both lists have the same
        // length.
        list.Remark_Names = codes;
        QCOMPARE(list.Item_Of_Code(remembered).value_or(-1), item);
    }

    void maintenance_program_path_data() {
        QTest::addColumn<QStringList>("files");  // in <root>/EXEFILE
        QTest::addColumn<QString>("found");
        QTest::newRow("the Windows name") << QStringList{"kp69930.EXE"} << "EXEFILE/kp69930.EXE";
        // The path must come back with the file's actual spelling, which matters where names are
        // case-sensitive.
        QTest::newRow("another case") << QStringList{"KP69930.exe"} << "EXEFILE/KP69930.exe";
#ifndef Q_OS_WIN
        QTest::newRow("without .EXE") << QStringList{"kp69930"} << "EXEFILE/kp69930";
        QTest::newRow("both: the Windows name")
            << QStringList{"kp69930", "kp69930.EXE"} << "EXEFILE/kp69930.EXE";
#endif
        // With nothing found the answer is still a full path, so that starting it fails on a
        // definite name.
        QTest::newRow("neither: the Windows name, to fail on")
            << QStringList{} << "EXEFILE/kp69930.EXE";
    }
    void maintenance_program_path() {
        QFETCH(QStringList, files);
        QFETCH(QString, found);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir("EXEFILE"));
        for (const QString& name : files) {
            // Opening for writing creates an empty file, which is enough because the lookup goes
            // by name.
            QFile file(root.path() + "/EXEFILE/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(kp::notice::Maintenance_Program(root.path() + "/EXEFILE/"),
                 root.path() + "/" + found);
    }

    void maintenance_arguments() {
        // The four values are joined by single spaces, in this order and without quotes.
        QCOMPARE(kp::notice::Maintenance_Arguments("U01", "王小明", "A", "快樂幼兒園"),
                 QStringLiteral("U01 王小明 A 快樂幼兒園"));
    }
};

QTEST_MAIN(TestNoticeMessages)
#include "test_notice_messages.moc"
