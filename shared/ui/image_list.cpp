#include "image_list.h"

#include <QApplication>
#include <QStandardPaths>

namespace kp::ui {
namespace {

// Lets the icon lookup reach the Adwaita theme behind the desktop's own. Without a desktop
// (the offscreen platform, a bare X server) Qt knows no theme and no theme folders at all.
void Reach_Adwaita() {
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList data_icons =
        QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                  QStandardPaths::LocateDirectory);
    for (const QString& dir : data_icons) {
        if (!paths.contains(dir)) paths << dir;
    }
    QIcon::setThemeSearchPaths(paths);
    if (QIcon::themeName().isEmpty()) QIcon::setThemeName(QStringLiteral("hicolor"));
    const QString fallback = QIcon::fallbackThemeName();
    if (fallback.isEmpty() || fallback == u"hicolor") {
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    }
}

}  // namespace

ImageList::ImageList(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("ImageList3"));
    Reach_Adwaita();
}

void ImageList::Add(const QString& key, const QStringList& theme_names,
                    QStyle::StandardPixmap standard) {
    icons_.insert(key, Find_Icon(theme_names, standard));
}

QIcon ImageList::Find_Icon(const QStringList& theme_names, QStyle::StandardPixmap standard) {
    Reach_Adwaita();
    for (const QString& name : theme_names) {
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull()) return icon;
    }
    return QApplication::style()->standardIcon(standard);
}

}  // namespace kp::ui
