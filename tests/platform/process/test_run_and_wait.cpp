// Run_And_Wait starts a real program and returns only once it has ended; it returns false
// for a program that cannot start; windows keep painting meanwhile.

#include "platform/process/run_and_wait.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using kp::platform::Run_And_Wait;

namespace {

class CountingWidget : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

QStringList Lines_Of(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace

class TestRunAndWait : public QObject {
    Q_OBJECT
private slots:
    void waits_for_the_end_and_passes_the_arguments_data();
    void waits_for_the_end_and_passes_the_arguments();
    void false_when_the_program_cannot_start();
    void windows_keep_painting_while_waiting();
};

void TestRunAndWait::waits_for_the_end_and_passes_the_arguments_data() {
    QTest::addColumn<QString>("words");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("the four start-up tokens")
        << QStringLiteral("U01 王小明 A 禾穗幼稚園")
        << QStringList{QStringLiteral("U01"), QStringLiteral("王小明"), QStringLiteral("A"),
                       QStringLiteral("禾穗幼稚園")};
    QTest::newRow("no arguments") << QString() << QStringList{};
    QTest::newRow("quotes group, no shell")
        << QStringLiteral("\"a b\" $(id) ;")
        << QStringList{QStringLiteral("a b"), QStringLiteral("$(id)"), QStringLiteral(";")};
}

void TestRunAndWait::waits_for_the_end_and_passes_the_arguments() {
    QFETCH(QString, words);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("ended.txt"));
    // The helper writes the file only after its sleep, just before it ends.
    QString arguments = marker + QStringLiteral(" 300");
    if (!words.isEmpty()) arguments += u' ' + words;
    QVERIFY(Run_And_Wait(QStringLiteral(KP_HELPER_PROGRAM), arguments));
    QVERIFY(QFile::exists(marker));
    QCOMPARE(Lines_Of(marker), expected);
}

void TestRunAndWait::false_when_the_program_cannot_start() {
    QTemporaryDir dir;
    QFile not_a_program(dir.filePath(QStringLiteral("notes.txt")));
    QVERIFY(not_a_program.open(QIODevice::WriteOnly));
    not_a_program.write("just text\n");
    not_a_program.close();
    QVERIFY(!Run_And_Wait(dir.filePath(QStringLiteral("missing.exe")), QStringLiteral("a b")));
    QVERIFY(!Run_And_Wait(not_a_program.fileName(), QString()));
}

void TestRunAndWait::windows_keep_painting_while_waiting() {
    CountingWidget window;
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    window.paints = 0;
    window.update();
    QTemporaryDir dir;
    QVERIFY(Run_And_Wait(QStringLiteral(KP_HELPER_PROGRAM),
                         dir.filePath(QStringLiteral("ended.txt")) + QStringLiteral(" 400")));
    // Painted before the wait returned, while the helper was still running.
    QVERIFY(window.paints > 0);
}

QTEST_MAIN(TestRunAndWait)
#include "test_run_and_wait.moc"
