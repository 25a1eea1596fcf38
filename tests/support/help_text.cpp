/*
 * Turns help documents into plain text and checks that text against the widgets of a form. The
 * text comes either from a small RTF tokenizer or from a LibreOffice conversion run in a temporary
 * folder; both give a plain QString. The coverage check then walks the form's children and
 * searches that string for object names and captions by exact, case-sensitive substring.
 */
#include "help_text.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWidget>

#include <cstdint>

namespace kp::test {
namespace {

// An empty result means there is no caption to look for, which is also the answer for other kinds
// of object. The fullwidth colon goes before the comparison, so a label "姓名：" is searched for as
// "姓名".
QString Caption_Of(const QObject& control) {
    QString caption;
    if (auto* button = qobject_cast<const QAbstractButton*>(&control)) caption = button->text();
    if (auto* box = qobject_cast<const QGroupBox*>(&control)) caption = box->title().trimmed();
    if (auto* label = qobject_cast<const QLabel*>(&control)) caption = label->text();
    if (auto* menu = qobject_cast<const QMenu*>(&control)) caption = menu->title();
    if (auto* action = qobject_cast<const QAction*>(&control)) caption = action->text();
    caption.remove(QStringLiteral("："));
    return caption == u"..." ? QString() : caption;
}

}  // namespace

QString Rtf_Text(const QByteArray& rtf) {
    QString text;
    static const QRegularExpression token(
        QStringLiteral(R"(\\u(-?\d+)\?|\\([\\{}])|\\[a-z]+-?\d* ?|[{}]|([^\\{}]))"));
    // The font table names fonts, not text of the document.
    static const QRegularExpression font_table(
        QStringLiteral(R"(\{\\fonttbl(\{[^{}]*\}|[^{}])*\})"));
    auto it = token.globalMatch(QString::fromLatin1(rtf).remove(font_table));
    while (it.hasNext()) {
        const auto m = it.next();
        // RTF writes N as a signed 16-bit number, so codes above 32767 come out negative: -28779
        // becomes 36757 (0x8F95). A character outside the BMP arrives as two escapes, whose
        // surrogates are appended one after the other.
        if (m.hasCaptured(1))
            text += QChar(static_cast<char16_t>(static_cast<std::int16_t>(m.captured(1).toInt())));
        else if (m.hasCaptured(2))
            text += m.captured(2);
        else if (m.hasCaptured(3))
            text += m.captured(3);
        else if (m.captured(0).startsWith(QLatin1String("\\par")) ||
                 m.captured(0).startsWith(QLatin1String("\\cell")))
            text += QLatin1Char('\n');
    }
    return text;
}

QString Help_Document_Text(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? Rtf_Text(file.readAll()) : QString();
}

std::optional<QString> Writer_Text(const QString& path) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) return std::nullopt;
    QTemporaryDir work;
    QProcess office;
    office.start(
        soffice,
        {QStringLiteral("-env:UserInstallation=file://") + work.filePath(QStringLiteral("profile")),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"),
         QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), work.path(), path});
    // The wait is at most five minutes, and it also returns false when the process could not
    // start.
    if (!office.waitForFinished(300000) || office.exitCode() != 0) return std::nullopt;
    // The converter names its output after the source without the last suffix: "a.b.rtf" gives
    // "a.b.txt".
    QFile text(
        QDir(work.path()).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".txt")));
    if (!text.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromUtf8(text.readAll());
}

// The size of missing is not bounded by checked: one control can add both its name and its
// caption, and the loops over unnamed labels and toolbar buttons add entries without counting.
ControlCoverage Controls_Missing_From(const QWidget& form, const QString& text) {
    // Only names starting with one of these prefixes count, so unnamed children and Qt's own
    // internal widgets such as "qt_..." are passed over.
    static const QRegularExpression kinds(QStringLiteral(
        "^(txt|cbo|cmd|opt|chk|grd|frm|pic|lab|Label|Frame|Command|Toolbar|stb|mnu)"));
    ControlCoverage coverage;
    const auto check = [&](const QObject& control) {
        const QString name = control.objectName();
        if (!kinds.match(name).hasMatch()) return;
        ++coverage.checked;
        if (!text.contains(name)) coverage.missing << name;
        const QString caption = Caption_Of(control);
        if (!caption.isEmpty() && !text.contains(caption))
            coverage.missing << name + u' ' + caption;
    };
    for (const QWidget* control : form.findChildren<QWidget*>()) check(*control);
    // A label without a name still tells the clerk what a field is; the status bar's panels
    // show changing texts, not captions.
    for (const QLabel* label : form.findChildren<QLabel*>()) {
        const QString caption = Caption_Of(*label);
        bool in_status_bar = false;
        for (const QWidget* up = label->parentWidget(); up; up = up->parentWidget())
            in_status_bar = in_status_bar || qobject_cast<const QStatusBar*>(up);
        if (label->objectName().isEmpty() && !in_status_bar && !caption.isEmpty() &&
            !text.contains(caption))
            coverage.missing << caption;
    }
    for (const QAction* entry : form.findChildren<QAction*>()) check(*entry);
    for (const QToolBar* bar : form.findChildren<QToolBar*>()) {
        for (const QAction* button : bar->actions()) {
            const QString caption = Caption_Of(*button);
            // This is the action's own flag, so it holds even for a form that was never shown on
            // screen.
            if (button->isVisible() && !caption.isEmpty() && !text.contains(caption))
                coverage.missing << bar->objectName() + u' ' + caption;
        }
    }
    return coverage;
}

}  // namespace kp::test
