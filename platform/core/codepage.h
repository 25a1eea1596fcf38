#pragma once
// Code page 950 (Big5 with the Windows extensions): the ANSI code page of the Traditional-
// Chinese Windows systems the schools run. The suite's small text files are written in it,
// byte lengths of texts are counted in it, and the remote signature is computed over it.

#include <QByteArray>
#include <QString>

#include <memory>

struct UConverter;

namespace kp::codepage {

// One conversion kept for many texts: opening one costs more than converting a line, so a
// writer of many lines converts them all through one. Converts as To_Cp950 and From_Cp950.
class Cp950Codec {
public:
    Cp950Codec();
    QByteArray Encode(const QString& text);
    // Encode(text) appended to bytes, without an array of its own: for a writer of many texts.
    void Append(QByteArray& bytes, QStringView text);
    QString Decode(const QByteArray& bytes);

private:
    struct Closer {
        void operator()(UConverter* converter) const;
    };
    std::unique_ptr<UConverter, Closer> converter_;  // null when ICU lacks the table
};

// The bytes of text in code page 950. A character that the code page cannot hold becomes "?",
// as the Windows conversion does; an unpaired surrogate counts as such a character.
QByteArray To_Cp950(const QString& text);

// The text of bytes in code page 950. A byte sequence that is not valid becomes U+FFFD.
QString From_Cp950(const QByteArray& bytes);

}  // namespace kp::codepage
