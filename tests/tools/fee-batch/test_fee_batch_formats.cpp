// fee-batch receivables in both workbook formats on the demo data: the .xlsx holds the cells,
// merged title, number formats and widths of the .xls (openpyxl against xlrd, LibreOffice
// against itself), KP64480.ini chooses the format, and a wrong choice says so.

#include "demo_server.h"
#include "tests/support/installed_tree.h"
#include "xls_reader.h"

#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using kp::test::InstalledTree;

namespace {

// The demo data of 2024/03, 300 students on campus A.
const kp::demo::DemoOptions kDemo{300, 1, QDate(2024, 3, 15)};

// What one run left behind; a status of -1 stands for a crash, which no expected exit code equals.
struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

// Writing 300 students takes time, so the server database is made once for the suite and the tests
// just read it. The installed tree and the output folder are members and therefore new for every
// test, so no workbook or KP64480.ini of one test reaches another.
class FeeBatchFormats : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Server() dereferences this pointer, so the folder must exist before the first call. It
        // is deleted in TearDownTestSuite, which removes the files while the test program still
        // runs in order.
        server_dir_ = new QTemporaryDir;
        const kp::Status written = kp::test::Write_Demo_Server(Server(), kDemo);
        ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    }
    static void TearDownTestSuite() {
        delete server_dir_;
        server_dir_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(tree_.ok());
        ASSERT_TRUE(tree_.Write_Connect(QStringLiteral("DRIVER=SQLite3;Database=") + Server()));
    }
    static QString Server() { return server_dir_->filePath(QStringLiteral("server.db")); }

    Outcome Receivables(const QStringList& more) const {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Gives the run the tree's own C folder as its drive C, so the test does not depend on or
        // alter what lies there on the machine.
        env.insert(QStringLiteral("KP_DRIVE_C"), tree_.Root() + QStringLiteral("/C"));
        process.setProcessEnvironment(env);
        // The month is written in the Republic of China calendar: 113 + 1911 = 2024, so 113/03 is
        // the month of kDemo. A test's own options follow the common ones.
        process.start(QStringLiteral(KP_FEE_BATCH),
                      QStringList{"receivables", "--user", "ADMIN", "--branch", "A", "--month",
                                  "113/03", "--app-dir", tree_.Exe_Dir(), "--out", out_.path()} +
                          more);
        EXPECT_TRUE(process.waitForFinished(120000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
                QString::fromUtf8(process.readAllStandardError())};
    }
    QString Out(const char* name) const {
        return QDir(out_.path()).filePath(QString::fromUtf8(name));
    }

    static QTemporaryDir* server_dir_;
    InstalledTree tree_;
    QTemporaryDir out_;
};

QTemporaryDir* FeeBatchFormats::server_dir_ = nullptr;

// The caller must have checked that the book was read, because an empty optional is dereferenced
// here.
QJsonObject First_Sheet(const std::optional<QJsonObject>& book) {
    return (*book)[QStringLiteral("sheets")].toArray()[0].toObject();
}

TEST_F(FeeBatchFormats, XlsxHoldsWhatTheXlsHolds) {
    const Outcome xls = Receivables({"--format", "xls"});
    ASSERT_EQ(xls.status, 0) << xls.err.toStdString();
    const Outcome xlsx = Receivables({"--format", "xlsx"});
    ASSERT_EQ(xlsx.status, 0) << xlsx.err.toStdString();
    EXPECT_EQ(xlsx.out, QDir::toNativeSeparators(Out("KP64480.xlsx")));
    // Hidden files are listed too, so a temporary file left beside the two workbooks would fail
    // the comparison.
    EXPECT_EQ(QDir(out_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral("KP64480.xls"), QStringLiteral("KP64480.xlsx")}));

    QString warnings;
    const auto old_book = kp::test::Read_Xls(Out("KP64480.xls"), &warnings);
    ASSERT_TRUE(old_book) << warnings.toStdString();
    const auto new_book = kp::test::Read_Xlsx(Out("KP64480.xlsx"), &warnings);
    ASSERT_TRUE(new_book) << warnings.toStdString();
    const QJsonObject old_sheet = First_Sheet(old_book);
    const QJsonObject new_sheet = First_Sheet(new_book);
    // Without a floor, two workbooks that both lost their data would agree and pass.
    ASSERT_GT(old_sheet[QStringLiteral("nrows")].toInt(), 100) << "the demo month has its students";
    // Takes the .xls as the reference and walks its properties. The cells are treated apart so
    // that a difference is reported with its row instead of as one whole sheet.
    for (const QString& key : old_sheet.keys()) {
        if (key != QStringLiteral("cells")) {
            EXPECT_EQ(new_sheet[key], old_sheet[key]) << key.toStdString();
            continue;
        }
        const QJsonArray old_rows = old_sheet[key].toArray();
        const QJsonArray new_rows = new_sheet[key].toArray();
        // The sizes must agree before the rows are compared by index; the loop then stops at the
        // first row that differs, as later ones would often repeat the same fault.
        ASSERT_EQ(new_rows.size(), old_rows.size());
        for (qsizetype r = 0; r < old_rows.size(); ++r)
            ASSERT_EQ(new_rows[r], old_rows[r]) << "row " << r;
    }

    if (kp::test::Soffice().isEmpty()) return;  // LibreOffice is optional
    const auto old_csv = kp::test::Soffice_Csv(Out("KP64480.xls"));
    const auto new_csv = kp::test::Soffice_Csv(Out("KP64480.xlsx"));
    ASSERT_TRUE(old_csv && new_csv);
    EXPECT_EQ(*new_csv, *old_csv);
}

TEST_F(FeeBatchFormats, KP64480IniChoosesTheFormatAndTheOptionOverridesIt) {
    // The file name is written here in another case than KP64480.ini, so the program has to find
    // it without regard to case even on a file system that distinguishes them.
    ASSERT_TRUE(
        tree_.Write_Lines(QStringLiteral("EXEFILE/kp64480.INI"),
                          {QStringLiteral("# 活頁簿格式"), QStringLiteral("format = xlsx")}));
    const Outcome chosen = Receivables({});
    ASSERT_EQ(chosen.status, 0) << chosen.err.toStdString();
    EXPECT_EQ(chosen.out, QDir::toNativeSeparators(Out("KP64480.xlsx")));
    // The setting file still says xlsx, so an .xls here proves that the command line wins.
    const Outcome overridden = Receivables({"--format", "xls"});
    ASSERT_EQ(overridden.status, 0) << overridden.err.toStdString();
    EXPECT_EQ(overridden.out, QDir::toNativeSeparators(Out("KP64480.xls")));
}

TEST_F(FeeBatchFormats, AWrongFormatSaysSoAndWritesNothing) {
    // A bad option is a usage error with status 2, whereas the same word in the setting file below
    // ends with 1 and must name both the file and the value, because the clerk did not type it.
    const Outcome option = Receivables({"--format", "ods"});
    EXPECT_EQ(option.status, 2);
    EXPECT_TRUE(option.err.contains(QStringLiteral("--format must be xls or xlsx")))
        << option.err.toStdString();

    ASSERT_TRUE(
        tree_.Write_Lines(QStringLiteral("EXEFILE/KP64480.ini"), {QStringLiteral("format = ods")}));
    const Outcome setting = Receivables({});
    EXPECT_EQ(setting.status, 1);
    EXPECT_TRUE(setting.err.contains(QStringLiteral("KP64480.ini"))) << setting.err.toStdString();
    EXPECT_TRUE(setting.err.contains(QStringLiteral("「ods」"))) << setting.err.toStdString();
    EXPECT_TRUE(setting.out.isEmpty());
    // Checked after both runs, so neither may have left a workbook or a part of one.
    EXPECT_TRUE(QDir(out_.path()).isEmpty());
}

}  // namespace
