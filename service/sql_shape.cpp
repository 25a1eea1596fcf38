#include "sql_shape.h"

namespace kp::service {
namespace {

// The engine's characters of names and numbers: letters, digits, "_", "$" and every byte of a
// character outside ASCII.
bool Is_Name_Byte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') ||
           (u >= 'a' && u <= 'z') || u == '_' || u == '$';
}

// The end of a quoted run opened at sql[start], where a doubled quote stands for itself;
// npos when it is not closed.
std::size_t Quoted_End(std::string_view sql, std::size_t start, char close) {
    for (std::size_t i = start + 1; i < sql.size(); ++i) {
        if (sql[i] != close) continue;
        if (close != ']' && i + 1 < sql.size() && sql[i + 1] == close) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return std::string_view::npos;
}

// Whether c may begin a literal, a quoted name, a comment or a parameter.
bool May_Begin_A_Piece(char c) {
    switch (c) {
        case '\'':
        case '"':
        case '`':
        case '[':
        case '-':
        case '/':
        case '?':
        case ':':
        case '@':
        case '#':
        case '$':
            return true;
        default:
            return false;
    }
}

}  // namespace

std::optional<SqlShape> Sql_Shape(std::string_view sql) {
    SqlShape shape;
    shape.text.reserve(sql.size());
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
        std::size_t end = i + 1;  // of the piece copied as it is
        if (c == '\'') {
            if (i > 0 && Is_Name_Byte(sql[i - 1])) return std::nullopt;
            end = Quoted_End(sql, i, '\'');
            if (end == std::string_view::npos) return std::nullopt;
            std::string value;
            value.reserve(end - i - 2);
            for (std::size_t j = i + 1; j + 1 < end; ++j) {
                value += sql[j];
                if (sql[j] == '\'') ++j;  // the second of a doubled quote
            }
            shape.literals.push_back(std::move(value));
            shape.text += '?';
            i = end;
            continue;
        }
        if (c == '"' || c == '`' || c == '[') {
            end = Quoted_End(sql, i, c == '[' ? ']' : c);
            if (end == std::string_view::npos) return std::nullopt;
        } else if (c == '-' && next == '-') {
            end = sql.find('\n', i + 2);
            if (end == std::string_view::npos) end = sql.size();
        } else if (c == '/' && next == '*') {
            end = sql.find("*/", i + 2);
            end = end == std::string_view::npos ? sql.size() : end + 2;
        } else if (c == '?' || c == ':' || c == '@' || c == '#' || c == '$') {
            return std::nullopt;  // a parameter (or "$" in a name): left to the engine
        } else {
            while (end < sql.size() && !May_Begin_A_Piece(sql[end])) ++end;  // plain text
        }
        shape.text.append(sql.substr(i, end - i));
        i = end;
    }
    return shape;
}

}  // namespace kp::service
