#include "text_helpers.h"

#include "platform/core/codepage.h"
#include "shared/base/messages.h"

#include <QCoreApplication>

#include <utility>
#include <vector>

namespace kp {
namespace {

// Exact search for one pattern by its border table (Knuth-Morris-Pratt): linear in the text
// scanned plus the pattern, where the library's search can turn quadratic on texts like
// "aaaa…" searched for "baaa…".
class Finder {
public:
    explicit Finder(QStringView pattern, bool from_end = false)
        : pattern_(from_end ? Reversed(pattern) : pattern.toString()),
          borders_(Borders(pattern_)) {}

    // Start of the first occurrence at or after from, or -1.
    qsizetype First(QStringView text, qsizetype from) const {
        const qsizetype m = pattern_.size();
        qsizetype k = 0;
        for (qsizetype i = from; i < text.size(); ++i) {
            k = Step(k, text[i]);
            if (k == m) return i - m + 1;
        }
        return -1;
    }

    // Start of the last occurrence, or -1; needs a Finder made with from_end. Scans back from
    // the end, so a token taken off the back costs its own length, not the text's.
    qsizetype Last(QStringView text) const {
        const qsizetype m = pattern_.size();
        qsizetype k = 0;
        for (qsizetype i = text.size() - 1; i >= 0; --i) {
            k = Step(k, text[i]);
            if (k == m) return i;
        }
        return -1;
    }

private:
    static QString Reversed(QStringView s) {
        QString r(s.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < s.size(); ++i) r[i] = s[s.size() - 1 - i];
        return r;
    }

    static std::vector<qsizetype> Borders(const QString& p) {
        std::vector<qsizetype> b(static_cast<size_t>(p.size()), 0);
        qsizetype k = 0;
        for (qsizetype i = 1; i < p.size(); ++i) {
            while (k > 0 && p[i] != p[k]) k = b[static_cast<size_t>(k - 1)];
            if (p[i] == p[k]) ++k;
            b[static_cast<size_t>(i)] = k;
        }
        return b;
    }

    // The matched length after reading c with k characters matched.
    qsizetype Step(qsizetype k, QChar c) const {
        if (k == pattern_.size()) k = borders_[static_cast<size_t>(k - 1)];
        while (k > 0 && c != pattern_[k]) k = borders_[static_cast<size_t>(k - 1)];
        return c == pattern_[k] ? k + 1 : 0;
    }

    QString pattern_;
    std::vector<qsizetype> borders_;
};

}  // namespace

QString Strip_Slash(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c != u'/') out.append(c);
    }
    return out;
}

QString Trim_Blanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ') ++begin;
    while (end > begin && text[end - 1] == u' ') --end;
    return text.mid(begin, end - begin);
}

qsizetype Byte_Len(const QString& value) { return codepage::To_Cp950(value).size(); }

QString Remove_Text(const QString& text, const QString& piece) {
    if (piece.isEmpty()) return text;
    const Finder finder(piece);
    QString out;
    qsizetype from = 0;
    for (qsizetype at = finder.First(text, 0); at >= 0; at = finder.First(text, from)) {
        out.append(QStringView(text).mid(from, at - from));
        from = at + piece.size();
    }
    out.append(QStringView(text).mid(from));
    return out;
}

QString Split_Token(QString& text, const QString& delimiter, int options) {
    if (delimiter.isEmpty()) {
        Show_Message(QStringLiteral("參考字串不可以空白！"), QCoreApplication::applicationName(),
                     MessageIcon::Critical);
        return {};
    }
    QString token;
    if (options & kSplitFromEnd) {
        const qsizetype at = Finder(delimiter, true).Last(text);
        if (at < 0) return std::exchange(text, QString());
        token = text.mid(at + delimiter.size());
        text.truncate(at);
    } else {
        const qsizetype at = Finder(delimiter).First(text, 0);
        if (at < 0) return std::exchange(text, QString());
        token = text.left(at);
        // Removing from the front only moves the start of Qt's buffer: a loop that takes
        // every token of a long text stays linear.
        text.remove(0, at + delimiter.size());
    }
    return token;
}

}  // namespace kp
