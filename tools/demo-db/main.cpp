// demo-db [--students N] [--seed S] TARGET
// Writes the server schema and the demo data set into TARGET: an SQLite file (replaced when it
// exists) or an ODBC connection string ("DRIVER=...;..." or "DSN=...") of an empty database.
#include "demo_data.h"
#include "platform/db/secret_mask.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>

#include <cstdio>

namespace {

// Driver errors and targets can quote a connection string, which may carry a password, so the text
// is masked before it reaches the terminal or a log.
void Fail(const QString& text) {
    std::fprintf(stderr, "demo-db: %s\n",
                 kp::platform::Mask_Secrets(text).toLocal8Bit().constData());
}

// Returns the exit status: 2 when the arguments are wrong, 1 when the work fails, 0 when the data
// is written. The options are checked first, so a mistyped number ends the run before an existing
// file is removed.
int Run(const QCommandLineParser& parser) {
    const QStringList targets = parser.positionalArguments();
    if (targets.size() != 1) {
        Fail(QStringLiteral("give one TARGET: an SQLite file path or an ODBC connection string"));
        return 2;
    }
    bool ok = false;
    kp::demo::DemoOptions options;
    options.students = parser.value(QStringLiteral("students")).toInt(&ok);
    if (!ok || options.students < 1 || options.students > 100000) {
        Fail(QStringLiteral("--students must be a number from 1 to 100000"));
        return 2;
    }
    options.seed = parser.value(QStringLiteral("seed")).toULongLong(&ok);
    if (!ok) {
        Fail(QStringLiteral("--seed must be a whole number"));
        return 2;
    }
    options.today = QDate::currentDate();

    QString target = targets.first();
    QString connect_string = target;
    // An equals sign marks a connection string: "DSN=demo" is used as given, while "demo.db" is a
    // file. A file path must therefore not contain one.
    if (!target.contains(QLatin1Char('='))) {
        // Made absolute first, so that the check below also covers the folders above the file.
        target = QFileInfo(target).absoluteFilePath();
        // The Unicode entry of Debian's SQLite ODBC driver garbles such a path into another
        // file name; refuse rather than write the data somewhere else.
        for (const QChar c : target) {
            if (c.unicode() > 127) {
                Fail(QStringLiteral("the SQLite ODBC driver cannot open a path with non-ASCII "
                                    "characters: %1")
                         .arg(target));
                return 1;
            }
        }
        // A rollback journal left by a broken run goes too, since SQLite could play it back into
        // the new database of the same name. An ODBC target never comes here, so nothing clears
        // it.
        for (const QString& file : {target, target + QStringLiteral("-journal")}) {
            if (QFile::exists(file) && !QFile::remove(file)) {
                Fail(QStringLiteral("cannot replace %1").arg(file));
                return 1;
            }
        }
        connect_string = QStringLiteral("DRIVER=SQLite3;Database=") + target;
    }

    const QString name = QStringLiteral("demo-db");
    int status = 0;
    {
        // Lives in a block of its own: Qt wants every handle of a connection gone before
        // removeDatabase, or it warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(connect_string);
        if (!db.open()) {
            Fail(db.lastError().text());
            status = 1;
        } else if (auto counts = kp::demo::Write_Demo_Database(db, options); !counts) {
            Fail(counts.error().message);
            status = 1;
        } else {
            std::printf("demo-db: %lld students, %lld fee items, %lld payments\n",
                        static_cast<long long>(counts->students),
                        static_cast<long long>(counts->fee_items),
                        static_cast<long long>(counts->payments));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes the server schema and a deterministic demo data set into TARGET, an SQLite file "
        "path (replaced) or the ODBC connection string of an empty database."));
    parser.addHelpOption();
    // The defaults are texts, so an option left out passes through the same checks in Run as a
    // typed one.
    parser.addOption({QStringLiteral("students"),
                      QStringLiteral("students of campus A (1 to 100000)"), QStringLiteral("N"),
                      QStringLiteral("300")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("seed of the data"),
                      QStringLiteral("S"), QStringLiteral("1")});
    parser.addPositionalArgument(QStringLiteral("TARGET"),
                                 QStringLiteral("SQLite file or ODBC connection string"));
    // Ends the process itself for --help and for unknown options, so Run sees only a command line
    // that parsed.
    parser.process(app);
    return Run(parser);
}
