#pragma once
// ImageList3: the toolbar pictures of a main form, by button key. The pictures come from the
// desktop's icon theme, else from the Adwaita theme (Debian's adwaita-icon-theme), else from
// the style's standard icons, so a button never goes without a picture.

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QStyle>

namespace kp::ui {

class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(QObject* parent = nullptr);

    // The picture of a key; a null icon for a key without one.
    QIcon Icon(const QString& key) const { return icons_.value(key); }
    int Count() const { return static_cast<int>(icons_.size()); }

    // Adds the picture for key: the first theme icon found among theme_names, else the
    // style's standard icon.
    void Add(const QString& key, const QStringList& theme_names, QStyle::StandardPixmap standard);

    // The first theme icon found among theme_names (the desktop's theme, then Adwaita), else
    // the style's standard icon; the list is left as it is.
    static QIcon Find_Icon(const QStringList& theme_names, QStyle::StandardPixmap standard);

private:
    QHash<QString, QIcon> icons_;
};

}  // namespace kp::ui
