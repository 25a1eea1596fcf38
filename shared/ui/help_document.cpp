#include "help_document.h"

#include "shared/base/messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace kp::ui {

bool Open_Help_Document(const QString& path, const QString& title) {
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile()) {
        Show_Message(QStringLiteral("找不到說明文件：\r\n") + shown, title,
                     MessageIcon::Exclamation);
        return false;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()))) {
        Show_Message(QStringLiteral("無法開啟說明文件：\r\n") + shown +
                         QStringLiteral("\r\n請確認電腦上已安裝可開啟此文件的程式。"),
                     title, MessageIcon::Exclamation);
        return false;
    }
    return true;
}

}  // namespace kp::ui
