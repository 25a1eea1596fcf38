/*
 * Each public function keeps one static table of finished names for its stem, filled on that
 * function's first call and only read afterwards. A request inside the table returns a stored
 * name, and one outside it is assembled by the same Make that filled the table, so both ways give
 * the same spelling.
 */
#include "field_names.h"

#include <QStringBuilder>

#include <array>

namespace kp::notice {
namespace {

constexpr int kMade = 12;  // item slots and message lines of the widest table

// The names stem + n (two digits when asked) + suffix for n from 1 to kMade, with no suffix
// and with each of the A4 table's.
class NumberedNames {
public:
    NumberedNames(const char* stem, bool two_digits)
        : stem_(QString::fromLatin1(stem)), two_digits_(two_digits) {
        // Make reads stem_ and two_digits_, so both must be set before this loop; the initializer
        // list does that.
        for (std::size_t s = 0; s < kSuffixes.size(); ++s)
            for (int n = 1; n <= kMade; ++n)
                names_[s][static_cast<std::size_t>(n - 1)] = Make(n, kSuffixes[s]);
    }

    QString Name(int n, QStringView suffix) const {
        if (n >= 1 && n <= kMade) {
            for (std::size_t s = 0; s < kSuffixes.size(); ++s)
                if (suffix == kSuffixes[s]) return names_[s][static_cast<std::size_t>(n - 1)];
        }
        // A number or suffix outside the table still gets a name: n = 13 with the stem "AMT_"
        // gives "AMT_13".
        return Make(n, suffix);
    }

private:
    static constexpr std::array<QStringView, 3> kSuffixes{u"", u"X", u"Y"};

    QString Make(int n, QStringView suffix) const {
        // Two is a minimum width: 3 becomes "03", while 12 stays as it is.
        const QString number =
            two_digits_ ? QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) : QString::number(n);
        return stem_ % number % suffix;
    }

    QString stem_;
    bool two_digits_;
    std::array<std::array<QString, kMade>, kSuffixes.size()> names_;
};

}  // namespace

QString Amount_Field(int n, const QString& suffix) {
    static const NumberedNames names("AMT_", false);
    return names.Name(n, suffix);
}

QString Description_Field(int n, const QString& suffix) {
    static const NumberedNames names("AMT_DESC_", false);
    return names.Name(n, suffix);
}

QString Message_Field(int n, const QString& suffix) {
    static const NumberedNames names("FEE_REMK_", true);
    return names.Name(n, suffix);
}

QString Remark_Field(int n) {
    static const NumberedNames names("REMK_", true);
    return names.Name(n, {});
}

QString Head_Field(int n) {
    static const NumberedNames names("HEAD_", true);
    return names.Name(n, {});
}

}  // namespace kp::notice
