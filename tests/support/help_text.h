#pragma once
// Test helpers for the installed help documents: their text read back, by our own reader and
// by LibreOffice Writer, and what of a form's controls a document leaves unnamed.

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace kp::test {

// The text of an RTF document as make_help_doc writes it: \uN? escapes become characters,
// control words vanish, each paragraph and table cell ends a line.
QString Rtf_Text(const QByteArray& rtf);

// Rtf_Text of the file; empty text when it cannot be read.
QString Help_Document_Text(const QString& path);

// The plain text LibreOffice Writer makes of the document, or nullopt when LibreOffice is not
// installed or the conversion fails. Each call uses its own LibreOffice profile, so
// conversions may run in parallel.
std::optional<QString> Writer_Text(const QString& path);

struct ControlCoverage {
    int checked = 0;      // controls looked at
    QStringList missing;  // "name" or "name caption" for each one the text does not hold
};

// Every named control of the form (text boxes, lists, buttons, options, frames, grids,
// pictures, labels, toolbars, status bar, menus and menu entries) must be named in the text,
// and its caption must stand there too: button and label texts, frame titles, menu titles and
// entries (a fullwidth colon and the "..." of the picker buttons aside), the captions of the
// toolbar buttons the form shows, and those of its labels without a name.
ControlCoverage Controls_Missing_From(const QWidget& form, const QString& text);

}  // namespace kp::test
