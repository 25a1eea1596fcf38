// pdftotext and pdfinfo through QProcess; -bbox writes XHTML with one <word> element per word.

#include "pdf_reader.h"

#include <QProcess>
#include <QRegularExpression>

namespace kp::test {

namespace {
// Waits up to 60 seconds for the program. If it does not start, does not finish in time or exits
// with a code other than 0, the text is empty, and the callers turn that into empty results.
QString Run_Pdftotext(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString Unescape(QString s) {
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&apos;"), QLatin1String("'"));
    s.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // Comes last: &amp;lt; stands for the text &lt;, and replacing the ampersand first would turn
    // it into <.
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}
}  // namespace

QString Pdf_Layout_Text(const QString& pdf) {
    return Run_Pdftotext({QStringLiteral("-layout"), QStringLiteral("-enc"),
                          QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
}

QStringList Pdf_Page_Texts(const QString& pdf) {
    QStringList pages = Run_Pdftotext({QStringLiteral("-raw"), QStringLiteral("-enc"),
                                       QStringLiteral("UTF-8"), pdf, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    // The output "a\fb\f" splits into "a", "b" and an empty text. A failed run splits into one
    // empty text, which goes here too and leaves an empty list.
    if (!pages.isEmpty() && pages.last().isEmpty()) pages.removeLast();  // after the last \f
    return pages;
}

std::vector<PdfWord> Pdf_Words(const QString& pdf) {
    const QString html = Run_Pdftotext({QStringLiteral("-bbox"), QStringLiteral("-enc"),
                                        QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // One pattern finds both page and word tags, so matches come in document order and a word
    // belongs to the page tag last seen. Captures 1 to 4 are the box, 5 the text.
    static const QRegularExpression tag(QStringLiteral(
        "<page [^>]*>|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
        "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    // The first page tag raises this to 0, before any of that page's words.
    int page = -1;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        words.push_back(PdfWord{page, Unescape(m.captured(5)), m.captured(1).toDouble(),
                                m.captured(2).toDouble(), m.captured(3).toDouble(),
                                m.captured(4).toDouble()});
    }
    return words;
}

std::vector<PdfPageSize> Pdf_Pages(const QString& pdf) {
    const QString html = Run_Pdftotext({QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression tag(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    std::vector<PdfPageSize> pages;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        pages.push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return pages;
}

QString Pdf_Creator(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    // The multiline option lets ^ and $ match at each line, as pdfinfo prints one property to a
    // line.
    static const QRegularExpression creator(QStringLiteral("^Creator:\\s*(.*)$"),
                                            QRegularExpression::MultilineOption);
    return creator.match(QString::fromUtf8(p.readAllStandardOutput())).captured(1).trimmed();
}

std::vector<PdfWord> Find_Words(const std::vector<PdfWord>& words, const QString& text, int page) {
    std::vector<PdfWord> found;
    for (const PdfWord& w : words) {
        // A negative page, the default, takes words from all pages. Whole words are compared, case
        // included.
        if (w.text == text && (page < 0 || w.page == page)) found.push_back(w);
    }
    return found;
}

}  // namespace kp::test
