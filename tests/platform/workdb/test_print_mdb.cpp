// Creating the work database and recreating its tables: first run, older layouts, a missing
// table, files that are not databases, and the message of a failed recreation.

#include "platform/workdb/print_mdb.h"
#include "tests/platform/workdb/sqlite_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kp;
using kp::test::SqliteReader;

namespace {

// ASSERT_TRUE needs a function returning void, and its failure leaves this helper but not the
// calling test. The bytes reach the file when f is destroyed, before the caller goes on.
void Write_Bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so compare the result with non-empty bytes.
QByteArray Read_Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The names come back as they are stored, case included, and sorted. The temporary reader is
// closed when the statement ends, so it does not stay open on the file.
QStringList Tables(const QString& path) {
    return SqliteReader(path).Column(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
}

// Stops at the first failure and hands that status back; the remaining tables are then not
// attempted.
Status Make_All(const QString& path) {
    if (auto s = workdb::Make_Print_Work_Table(path); !s) return s;
    if (auto s = workdb::Make_Print_Work_Table_x(path); !s) return s;
    return workdb::Make_Print_Work_Table_Y(path);
}

// Kept in name order, since Tables sorts its answer and lists compare by position.
const QStringList kAllTables = {QStringLiteral("WK_KP63370_2"), QStringLiteral("WK_KP63370_3"),
                                QStringLiteral("WK_KP63370_4")};

}  // namespace

TEST(PrintMdb, FirstRunCreatesFolderFileAndTables) {
    QTemporaryDir root;
    // The subfolder is not there yet, so success depends on the folder being created along with
    // the file.
    const QString path = root.filePath(QStringLiteral("dururuvad/Data.Mdb"));
    ASSERT_TRUE(Make_All(path));
    EXPECT_EQ(workdb::File_Exists(path), QStringLiteral("Y"));
    EXPECT_EQ(Tables(path), kAllTables);
}

TEST(PrintMdb, OlderLayoutsAreReplacedAndOtherTablesKept) {
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("Data.Mdb"));
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // The old table has a lower-case name. SQLite matches table names without regard to case, so
    // it occupies the name of the new one and has to go before that can be created.
    sqlite3_exec(db,
                 "CREATE TABLE wk_kp63370_2 (SORT_NO INTEGER, OLD_FIELD TEXT);"
                 "INSERT INTO wk_kp63370_2 VALUES (1, 'old');"
                 "CREATE TABLE KEEP_ME (A);",
                 nullptr, nullptr, nullptr);
    // The connection is closed before the tables are remade, so that it holds no lock on the file.
    sqlite3_close(db);

    ASSERT_TRUE(Make_All(path));
    SqliteReader reader(path);
    // Column 1 of table_info is the field name.
    const QStringList fields = reader.Column(QStringLiteral("PRAGMA table_info(WK_KP63370_2)"), 1);
    EXPECT_EQ(fields.size(), 48);
    EXPECT_FALSE(fields.contains(QStringLiteral("OLD_FIELD")));
    EXPECT_EQ(reader.Column(QStringLiteral("SELECT count(*) FROM WK_KP63370_2")),
              QStringList{QStringLiteral("0")});
    // KEEP_ME sorts before the WK_ names, so putting it in front keeps the expected list in order.
    // The upper-case WK_KP63370_2 also shows that the lower-case table is gone.
    EXPECT_EQ(Tables(path), QStringList{QStringLiteral("KEEP_ME")} + kAllTables);
}

TEST(PrintMdb, RecreatingTwiceIsSilentAndEmptiesTheTable) {
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("Data.Mdb"));
    ASSERT_TRUE(workdb::Make_Print_Work_Table_x(path));  // the other two are missing
    // This row is what the later count looks for: after Make_All the table must hold 0 rows, not
    // 1.
    SqliteReader(path).Exec(QStringLiteral("INSERT INTO WK_KP63370_3 (SORT_NO) VALUES (3)"));
    ASSERT_TRUE(Make_All(path));
    EXPECT_EQ(SqliteReader(path).Column(QStringLiteral("SELECT count(*) FROM WK_KP63370_3")),
              QStringList{QStringLiteral("0")});
}

// A visible file that is not a database is not repaired: every table reports the engine's
// words, and the file stays as it was.
TEST(PrintMdb, AFileThatIsNotADatabaseIsReportedAndLeftAlone) {
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("Data.Mdb"));
    // SQLite recognises a database by its header, and a run of 'x' does not have one.
    const QByteArray junk(8192, 'x');
    Write_Bytes(path, junk);
    // The three functions share one signature, which lets the list deduce a single pointer type.
    // The file must survive all three calls, so its bytes are compared after the loop.
    for (auto make : {workdb::Make_Print_Work_Table, workdb::Make_Print_Work_Table_x,
                      workdb::Make_Print_Work_Table_Y}) {
        const Status made = make(path);
        ASSERT_FALSE(made);
        EXPECT_EQ(made.error().message,
                  QStringLiteral("起始暫存檔時發生錯誤：\r\nfile is not a database"));
    }
    EXPECT_EQ(Read_Bytes(path), junk);
}

TEST(PrintMdb, AFolderInThePlaceOfTheFileIsReported) {
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("Data.Mdb"));
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("Data.Mdb")));
    const Status made = workdb::Make_Print_Work_Table(path);
    ASSERT_FALSE(made);
    // Only the fixed beginning is compared; the engine's words after it are left open here.
    EXPECT_TRUE(made.error().message.startsWith(QStringLiteral("起始暫存檔時發生錯誤：\r\n")));
    // Ensure_Print_Mdb answers the same situation with "N" instead of an error message.
    EXPECT_EQ(workdb::Ensure_Print_Mdb(path), QStringLiteral("N"));
}

TEST(PrintMdb, EnsurePrintMdbCreatesReplacesOrKeeps) {
    QTemporaryDir root;
    const QString missing = root.filePath(QStringLiteral("new.Mdb"));
    EXPECT_EQ(workdb::File_Exists(missing), QStringLiteral("N"));
    EXPECT_EQ(workdb::Ensure_Print_Mdb(missing), QStringLiteral("Y"));
    // The reader cannot create a file, so this succeeds only if the call above left a usable one.
    // Table T is also the content that the last part of the test expects to find again.
    EXPECT_TRUE(SqliteReader(missing).Exec(QStringLiteral("CREATE TABLE T (A)")));

    const QString broken = root.filePath(QStringLiteral("broken.Mdb"));
    Write_Bytes(broken, QByteArray(100, 'x'));
    // Unlike the table-making functions, which leave a file of junk alone, this call replaces it
    // and answers "Y".
    EXPECT_EQ(workdb::Ensure_Print_Mdb(broken), QStringLiteral("Y"));
    SqliteReader replaced(broken);
    EXPECT_TRUE(replaced.Exec(QStringLiteral("CREATE TABLE T (A)")))
        << replaced.error().toStdString();

    // A usable database keeps its contents.
    EXPECT_EQ(workdb::Ensure_Print_Mdb(missing), QStringLiteral("Y"));
    // T would be missing if the second call had replaced the file.
    EXPECT_EQ(Tables(missing), QStringList{QStringLiteral("T")});

    EXPECT_EQ(workdb::File_Exists(root.path()), QStringLiteral("Y"));  // folders count too
}
