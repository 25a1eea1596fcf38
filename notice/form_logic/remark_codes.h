#pragma once
// The notice messages of the server's table KPC09: a code with a name and lines ordered by
// DATA_SEQ. The notice form lists the names; choosing one shows its first ten lines, which
// the notices print.

#include "platform/core/expected.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace kp::notice {

// Remark_Codes and Remark_Names: entries 0 to n + 1 for n (code, name) pairs. Entry 0 and
// entry n + 1 are empty; entries 1 to n hold the pairs ordered by code, then name.
struct RemarkList {
    QStringList Remark_Codes{QString()};
    QStringList Remark_Names{QString()};

    // The items of cboFEE_REMK_CODE: the names of entries 1 to the last (the last item empty,
    // standing for no message).
    QStringList Items() const { return Remark_Names.mid(1); }
    // The code that combo item (counted from 0) stands for; -1, no selection, gives entry 0.
    QString Code_Of_Item(int item) const {
        const int entry = item + 1;
        return entry >= 0 && entry < Remark_Codes.size() ? Remark_Codes[entry] : QString();
    }
    // The item to select again for a code after the list was reloaded: the last entry from 1
    // on that equals it, so an empty code selects the empty last item; nullopt when the code
    // is gone.
    std::optional<int> Item_Of_Code(const QString& code) const;
};

using RemarkLines = std::array<QString, 10>;

// Every (code, name) pair of KPC09 through the data gateway. Fails with the gateway's words.
Expected<RemarkList> Load_Remark_Codes();

// The first ten lines of a code in DATA_SEQ order, Null lines empty, missing lines empty.
// Fails with the gateway's words.
Expected<RemarkLines> Load_Remark_Texts(const QString& code);

}  // namespace kp::notice
