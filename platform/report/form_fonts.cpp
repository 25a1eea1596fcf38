// The derived faces and where they sit in a family list.

#include "platform/report/form_fonts.h"

#include <QFontDatabase>

namespace kp::report {

namespace {
struct FormFont {
    QString source_family;  // the face it is derived from
    QString family;
    QString style;
    QString resource;
};

// One entry per style, so each source family and each form family appears twice.
const FormFont kFormFonts[] = {
    {QStringLiteral("Noto Serif CJK TC"), QStringLiteral("KP Form Serif TC"),
     QStringLiteral("Regular"), QStringLiteral(":/kp/report/fonts/KPFormSerifTC-Regular.otf")},
    {QStringLiteral("Noto Serif CJK TC"), QStringLiteral("KP Form Serif TC"),
     QStringLiteral("Bold"), QStringLiteral(":/kp/report/fonts/KPFormSerifTC-Bold.otf")},
    {QStringLiteral("Noto Sans CJK TC"), QStringLiteral("KP Form Sans TC"),
     QStringLiteral("Regular"), QStringLiteral(":/kp/report/fonts/KPFormSansTC-Regular.otf")},
    {QStringLiteral("Noto Sans CJK TC"), QStringLiteral("KP Form Sans TC"), QStringLiteral("Bold"),
     QStringLiteral(":/kp/report/fonts/KPFormSansTC-Bold.otf")},
};
}  // namespace

void Register_Form_Fonts() {
    for (const FormFont& f : kFormFonts) {
        // Looks for the style, not only the family: with Regular loaded the family exists while
        // Bold may still be missing.
        if (!QFontDatabase::styles(f.family).contains(f.style)) {
            QFontDatabase::addApplicationFont(f.resource);
        }
    }
}

QStringList With_Form_Fonts(const QStringList& families) {
    QStringList placed;
    for (const QString& family : families) {
        for (const FormFont& f : kFormFonts) {
            // The contains test keeps the second entry of a family from adding its name again, and
            // leaves a list that went through here before unchanged. Noto Serif CJK TC alone
            // becomes KP Form Serif TC, Noto Serif CJK TC; names match with regard to case.
            if (family == f.source_family && !placed.contains(f.family)) placed << f.family;
        }
        placed << family;
    }
    return placed;
}

}  // namespace kp::report
