#pragma once
// Code page 950 (Big5 with the Windows extensions): the ANSI code page of the Traditional-
// Chinese Windows systems the schools run. The suite's small text files are written in it,
// byte lengths of texts are counted in it, and the remote signature is computed over it.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

struct UConverter;

namespace kp::codepage {

// One conversion kept for many texts: opening one costs more than converting a line, so a
// writer of many lines converts them all through one. Converts as To_Cp950 and From_Cp950.
// What a character becomes is asked of the converter the first time the codec meets it and
// looked up after that, as a call of the converter costs more than a short text's conversion
// character by character.
class Cp950Codec {
public:
    Cp950Codec();
    ~Cp950Codec();
    Cp950Codec(const Cp950Codec&) = delete;
    Cp950Codec& operator=(const Cp950Codec&) = delete;

    QByteArray Encode(const QString& text);
    // The same bytes from the converter's own conversion of the whole text, learning nothing:
    // for a codec that converts one text only.
    QByteArray Encode_Whole(const QString& text);
    // Encode(text) appended to bytes, without an array of its own: for a writer of many texts.
    void Append(QByteArray& bytes, QStringView text);
    // Encode(text).size(), without the bytes.
    qsizetype Encoded_Size(QStringView text);
    QString Decode(const QByteArray& bytes);
    // Decode(Encode(text)): the text as a file in the code page gives it back, a character
    // that the code page cannot hold as "?".
    QString Round_Trip(const QString& text);

private:
    struct Closer {
        void operator()(UConverter* converter) const;
    };
    // A character of the Basic Multilingual Plane in the code page: its one or two bytes and
    // the character they give back. A surrogate, or a character the converter treats in any
    // other way, sends the whole text to the converter.
    struct Learnt {
        std::array<char, 2> bytes{};
        char16_t back = 0;
        std::uint8_t size = 0;  // 0 until learnt
        bool by_converter = false;
    };
    const Learnt& Learn(char16_t c);

    std::unique_ptr<UConverter, Closer> converter_;  // null when ICU lacks the table
    std::unique_ptr<Learnt[]> learnt_;  // by character, from the first one beyond ASCII
};

// The bytes of text in code page 950. A character that the code page cannot hold becomes "?",
// as the Windows conversion does; an unpaired surrogate counts as such a character.
QByteArray To_Cp950(const QString& text);

// The text of bytes in code page 950. A byte sequence that is not valid becomes U+FFFD.
QString From_Cp950(const QByteArray& bytes);

}  // namespace kp::codepage
