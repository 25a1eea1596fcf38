// The export folder under the folder that stands for drive C, and Ensure_Folder.

#include "query/engine/export_folder.h"
#include "shared/base/text_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kp;
using namespace kp::query;

namespace {

// Creates an empty file, or empties an existing one; the folder must already be there. A failed
// ASSERT leaves only this helper, so the calling test still runs on.
void Touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(EnsureFolder, MakesMissingParentsAndFailsOnlyWhenItCannot) {
    QTemporaryDir root;
    const QString deep = root.filePath(QStringLiteral("a/b/c"));
    // The trailing slash must not count as one more, nameless folder level.
    EXPECT_TRUE(Ensure_Folder(deep + QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(Ensure_Folder(deep)) << "an existing folder";
    EXPECT_TRUE(Ensure_Folder(QDir::toNativeSeparators(root.filePath(QStringLiteral("x\\y")))));
    EXPECT_FALSE(Ensure_Folder(QString()));

    // A plain file blocks both its own name and any path beneath it, so neither call can succeed.
    Touch(root.filePath(QStringLiteral("file")));
    EXPECT_FALSE(Ensure_Folder(root.filePath(QStringLiteral("file"))));
    EXPECT_FALSE(Ensure_Folder(root.filePath(QStringLiteral("file/under"))));
}

TEST(ExportFolder, IsQovWkUnderDriveCElseDriveC) {
    QTemporaryDir drive;
    // The variable is changed twice within one process and each result must follow it, so
    // Export_Folder() cannot keep the first answer.
    qputenv("KP_DRIVE_C", drive.path().toUtf8());
    EXPECT_EQ(Export_Folder(), drive.filePath(QStringLiteral("QOV_wk")));
    EXPECT_TRUE(QFileInfo(drive.filePath(QStringLiteral("QOV_wk"))).isDir());

    QTemporaryDir blocked;
    qputenv("KP_DRIVE_C", blocked.path().toUtf8());
    // With a file in the place of the folder, QOV_wk cannot be made and the drive folder itself is
    // the answer.
    Touch(blocked.filePath(QStringLiteral("QOV_wk")));
    EXPECT_EQ(Export_Folder(), blocked.path());
    // Unset because both temporary folders vanish at the end of this test, and later tests in the
    // process would inherit a dead path.
    qunsetenv("KP_DRIVE_C");
}

TEST(ChooseWorkbookName, SkipsNamesHeldOpenAndDeletesTheRest) {
    QTemporaryDir dir;
    EXPECT_EQ(Choose_Workbook_Name(dir.path()), QStringLiteral("KP64480.xls"));
    Touch(dir.filePath(QStringLiteral("KP64480.xls")));
    EXPECT_EQ(Choose_Workbook_Name(dir.path()), QStringLiteral("KP64480.xls"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("KP64480.xls")))) << "deleted";

    // KP64480.xls is held by the first form of lock file and KP64480_1.xls by the second.
    // KP64480_2.xls exists without a lock, so it is deleted and its name returned.
    Touch(dir.filePath(QStringLiteral("KP64480.xls")));
    Touch(dir.filePath(QStringLiteral(".~lock.KP64480.xls#")));
    Touch(dir.filePath(QStringLiteral("KP64480_1.xls")));
    Touch(dir.filePath(QStringLiteral("~$KP64480_1.xls")));
    Touch(dir.filePath(QStringLiteral("KP64480_2.xls")));
    EXPECT_TRUE(Is_Held_Open(dir.filePath(QStringLiteral("KP64480.xls"))));
    EXPECT_FALSE(Is_Held_Open(dir.filePath(QStringLiteral("KP64480_2.xls"))));
    EXPECT_EQ(Choose_Workbook_Name(dir.path()), QStringLiteral("KP64480_2.xls"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("KP64480.xls"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("KP64480_2.xls"))));
}

}  // namespace
