#include "image_list.h"

#include <QApplication>

namespace kp::ui {

ImageList::ImageList(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("ImageList3"));
    if (QIcon::fallbackThemeName().isEmpty()) QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
}

void ImageList::Add(const QString& key, const QStringList& theme_names,
                    QStyle::StandardPixmap standard) {
    for (const QString& name : theme_names) {
        const QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull()) {
            icons_.insert(key, icon);
            return;
        }
    }
    icons_.insert(key, QApplication::style()->standardIcon(standard));
}

}  // namespace kp::ui
