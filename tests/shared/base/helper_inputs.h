/*
 * Holds one function for a text with a piece to look for and one for a double; both run the
 * helpers and hand the name of a broken property to the callback. If the callback returns,
 * checking goes on, so one input can report several properties. Calls whose result is dropped are
 * there to show that they return at all, without a crash or an exception.
 */
#pragma once
// Feeds one input to every text, calendar and amount helper and checks what must hold for any
// input. Shared by the seeded random test and the libFuzzer entry point; a broken property
// is reported through the callback rather than by aborting, so each runner reports it its way.

#include "shared/base/amounts.h"
#include "shared/base/roc_calendar.h"
#include "shared/base/text_helpers.h"

#include <QString>

#include <cmath>
#include <functional>

namespace kp::fuzz {

using Failure = std::function<void(const char* property)>;

inline void Exercise_Text(const QString& text, const QString& piece, const Failure& fail) {
    const QString stripped = Strip_Slash(text);
    if (stripped.contains(u'/') || stripped.size() != text.size() - text.count(u'/')) {
        fail("Strip_Slash removes exactly the slashes");
    }
    if (Trim_Blanks(text).size() > text.size()) fail("Trim_Blanks never grows");
    if (Byte_Len(text) < 0) fail("Byte_Len is not negative");
    if (Remove_Text(text, piece).size() > text.size()) fail("Remove_Text never grows");

    if (!piece.isEmpty()) {
        QString rest = text;
        const QString token = Split_Token(rest, piece);
        // Split_Token shortens rest in place, so token, delimiter and rest must add up to the text
        // again, as "a" and "b" do for "a,b". Without a delimiter in the text the whole of it is
        // the token and rest is empty, and then nothing may be added between them.
        const bool whole = token == text && rest.isEmpty();
        if (!whole && token + piece + rest != text) fail("Split_Token forward keeps every part");
        rest = text;
        const QString last = Split_Token(rest, piece, kSplitFromEnd);
        const bool whole_back = last == text && rest.isEmpty();
        if (!whole_back && rest + piece + last != text) fail("Split_Token back keeps every part");
    }

    To_Roc_YM(text);
    To_Roc_Date(text);
    To_West_YM(text);
    Format_Roc_YM(text);
    Is_Valid_YM(text);
    const QString date = Format_Roc_Date(text);
    // The flag outlives the call, so it starts from a known value and the comparison below sees
    // what this one call left.
    Date_Error() = QStringLiteral("N");
    const bool valid = Check_Roc_Date(text);
    if (valid != (Date_Error() == QStringLiteral("N"))) fail("Check_Roc_Date agrees with its flag");
    if (valid && date.isEmpty()) fail("a valid date has a display form");

    const double value = Numeric_Value(text);
    if (std::isnan(value)) fail("Numeric_Value is a number");
    Amount_Value(text);
    Format_Amount(value);
    const QString words = To_Chinese_Amount(value);
    if (!words.isEmpty() && !words.endsWith(u'元')) fail("amount words end in 元");
}

inline void Exercise_Number(double value, const Failure& fail) {
    const auto amount = Round_Amount(value);
    // Written as a negated <= so that a NaN difference counts as broken too.
    if (amount && !(std::fabs(*amount - value) <= 0.5)) fail("Round_Amount is the nearest");
    const QString text = Format_Amount(value);
    // Zero is left out because Format_Amount writes it as an empty text. The commas have to go
    // first because Numeric_Value stops at one and would read "1,500" as 1.
    if (amount && *amount != 0 &&
        Numeric_Value(QString(text).remove(u',')) != static_cast<double>(*amount)) {
        fail("Format_Amount reads back as the rounded amount");
    }
    const QString words = To_Chinese_Amount(value);
    if (!words.isEmpty() && !words.endsWith(u'元')) fail("amount words end in 元");
    // The limit is -0.5 and not 0 because -0.4 rounds to zero and does have words.
    if (value < -0.5 && !words.isEmpty()) fail("no words for a negative amount");
}

}  // namespace kp::fuzz
