#include "help_document.h"

#include "shared/base/messages.h"
#include "shared/ui/desktop_open.h"

#include <QDir>
#include <QFileInfo>

namespace kp::ui {

bool Open_Help_Document(const QString& path, const QString& title) {
    // The full path, so that the clerk can find the file and open it by hand.
    const QString shown =
        QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (!QFileInfo(path).isFile()) {
        Show_Message(QStringLiteral("找不到說明文件：\r\n") + shown, title,
                     MessageIcon::Exclamation);
        return false;
    }
    if (!Open_With_Desktop(path)) {
        Show_Message(QStringLiteral("無法開啟說明文件：\r\n") + shown +
                         QStringLiteral("\r\n請確認電腦上已安裝可開啟此文件的程式。"),
                     title, MessageIcon::Exclamation);
        return false;
    }
    return true;
}

}  // namespace kp::ui
