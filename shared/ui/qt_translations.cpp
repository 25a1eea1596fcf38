/*
 * Looks for Qt's translation file in two folders in turn and installs the first that loads.
 */
#include "qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kp::ui {

bool Install_Qt_Translations(QCoreApplication& app) {
    const QLocale taiwan(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    // Beside the program first: where an installation on Windows ships them.
    const QString folders[] = {
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations")),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    // The application owns the translator because installing does not take ownership, and it must
    // live as long as its texts are used.
    auto* translator = new QTranslator(&app);
    for (const QString& folder : folders) {
        // A file that loads but cannot be installed does not end the search; the next folder is
        // tried.
        if (translator->load(taiwan, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator))
            return true;
    }
    delete translator;
    return false;
}

}  // namespace kp::ui
