#pragma once
// Reads the protocol's JSON messages in place, without first building a document: the members
// of an object and the elements of an array are walked one by one, and only the values asked
// for become texts. Any value not asked for is still read whole, so that a message is accepted
// only when all of it is JSON. What it accepts is what QJsonDocument accepts (JSON, well-formed
// UTF-8, at most 1024 levels deep, and Qt's few leniencies: control characters inside texts,
// "\x" for "x", ".5" and "1."). Names are compared after their escapes are undone; of a name
// given twice, the caller keeps the last, as QJsonObject does.

#include <QByteArrayView>
#include <QString>

#include <string>
#include <string_view>

namespace kp::platform {

class JsonReader {
public:
    enum class Kind { Object, Array, String, Number, Literal, End, Bad };

    explicit JsonReader(QByteArrayView json);  // a leading UTF-8 byte order mark is skipped

    // The kind of the value that comes next (Literal: true, false or null), without reading it.
    Kind Next();

    // Each reads the value that comes next, false when it is not of that kind or not JSON.
    // member(name) and element() must read (or Skip) the value they are called at, and return
    // false to stop at malformed input.
    template <typename Member>
    bool Object(Member&& member);
    template <typename Element>
    bool Array(Element&& element);
    bool String(QString& text);
    bool Number(double& value);
    bool Null();    // false for true, false and anything else
    bool Skip();    // any value
    bool At_End();  // nothing but blanks left

private:
    // Past the open bracket; more tells whether an item follows (else it is closed at once).
    bool Enter(char open, char close, bool& more);
    // Past the comma after an item (more) or the close bracket.
    bool After_Item(char close, bool& more);
    // A member's name and its colon; name views the text or storage.
    bool Name(std::string& storage, std::string_view& name);
    bool Skip_At(int depth);
    void Skip_Blanks();

    const char* at_;
    const char* end_;
};

template <typename Member>
bool JsonReader::Object(Member&& member) {
    bool more = false;
    if (!Enter('{', '}', more)) return false;
    while (more) {
        std::string storage;
        std::string_view name;
        if (!Name(storage, name) || !member(name) || !After_Item('}', more)) return false;
    }
    return true;
}

template <typename Element>
bool JsonReader::Array(Element&& element) {
    bool more = false;
    if (!Enter('[', ']', more)) return false;
    while (more) {
        if (!element() || !After_Item(']', more)) return false;
    }
    return true;
}

}  // namespace kp::platform
