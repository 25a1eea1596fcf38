// The template reader. Lines are cut into tokens first, "repeat" blocks are expanded with
// their shifts and substitutions, and only then is each line turned into an element, so an
// error inside a block names the line where it was written.

#include "platform/report/template_parser.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdlib>
#include <optional>

namespace kp::report {
namespace {

struct Token {
    QString key;  // empty for a bare word (a flag such as "bold", or the keyword)
    QString value;
};

struct Line {
    int number = 0;
    QString keyword;
    std::vector<Token> tokens;
};

// Far beyond any printed form, and small enough that a mistyped bound such as
// 1..10000000 is an error with a line number rather than memory exhausted.
constexpr qsizetype kMaxRepeatCount = 1000;
constexpr std::size_t kMaxExpandedLines = 20000;
constexpr int kMaxRecordsPerPage = 100;

Error Line_Error(int number, const QString& what) {
    return Error{ErrorCode::BadInput, QStringLiteral("第 %1 行：%2").arg(number).arg(what)};
}

// Splits one line into the keyword and its tokens. A value in double quotes may hold blanks;
// a doubled quote inside stands for one quote.
Expected<Line> Tokenize(const QString& text, int number) {
    Line line;
    line.number = number;
    int i = 0;
    const int n = text.size();
    auto skip_blanks = [&] {
        while (i < n && text[i].isSpace()) ++i;
    };
    skip_blanks();
    while (i < n) {
        Token token;
        QString word;
        bool quoted = false;
        while (i < n && !text[i].isSpace()) {
            if (text[i] == QLatin1Char('=') && token.key.isEmpty() && !quoted) {
                token.key = word;
                word.clear();
                ++i;
                continue;
            }
            if (text[i] == QLatin1Char('"')) {
                quoted = true;
                ++i;
                bool closed = false;
                while (i < n) {
                    if (text[i] == QLatin1Char('"')) {
                        if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                            word += QLatin1Char('"');
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    word += text[i++];
                }
                if (!closed) return Line_Error(number, QStringLiteral("引號沒有結束"));
                continue;
            }
            word += text[i++];
        }
        token.value = word;
        if (line.keyword.isEmpty()) {
            if (!token.key.isEmpty()) {
                return Line_Error(number, QStringLiteral("每行要以項目名稱開頭"));
            }
            line.keyword = word.toLower();
        } else {
            line.tokens.push_back(token);
        }
        skip_blanks();
    }
    return line;
}

// The values of a repeat list; nullopt when they are more than kMaxRepeatCount.
std::optional<std::vector<QString>> Split_List(const QString& value) {
    static const QRegularExpression range(QStringLiteral("^(-?\\d+)\\.\\.(-?\\d+)$"));
    std::vector<QString> items;
    const auto m = range.match(value);
    if (m.hasMatch()) {
        bool from_ok = false, to_ok = false;
        const qlonglong from_wide = m.captured(1).toLongLong(&from_ok);
        const qlonglong to_wide = m.captured(2).toLongLong(&to_ok);
        if (!from_ok || !to_ok || std::abs(to_wide - from_wide) >= kMaxRepeatCount)
            return std::nullopt;
        const int from = static_cast<int>(from_wide);
        const int to = static_cast<int>(to_wide);
        const int step = from <= to ? 1 : -1;
        for (int v = from;; v += step) {
            items.push_back(QString::number(v));
            if (v == to) break;
        }
        return items;
    }
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() > kMaxRepeatCount) return std::nullopt;
    for (const QString& item : parts) items.push_back(item.trimmed());
    return items;
}

std::optional<std::pair<int, int>> Pair_Of(const QString& value) {
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() != 2) return std::nullopt;
    bool ok1 = false, ok2 = false;
    const int a = parts[0].trimmed().toInt(&ok1);
    const int b = parts[1].trimmed().toInt(&ok2);
    if (!ok1 || !ok2) return std::nullopt;
    return std::pair{a, b};
}

// One line after expansion: its tokens with {names} substituted and the shift of its blocks.
struct Placed {
    Line line;
    int dx = 0;
    int dy = 0;
};

QString Substitute(QString value, const std::map<QString, QString>& vars) {
    for (const auto& [name, text] : vars) {
        value.replace(QLatin1Char('{') + name + QLatin1Char('}'), text);
    }
    return value;
}

// Expands lines[from, to) into out; returns the index after the block or an error.
Expected<size_t> Expand(const std::vector<Line>& lines, size_t from, bool in_block,
                        std::map<QString, QString> vars, int dx, int dy, std::vector<Placed>& out) {
    size_t i = from;
    while (i < lines.size()) {
        const Line& line = lines[i];
        if (line.keyword == QLatin1String("end")) {
            if (!in_block) return Line_Error(line.number, QStringLiteral("多出的 end"));
            return i + 1;
        }
        if (line.keyword != QLatin1String("repeat")) {
            if (out.size() >= kMaxExpandedLines) {
                return Line_Error(line.number,
                                  QStringLiteral("repeat 展開後超過 %1 行").arg(kMaxExpandedLines));
            }
            Placed placed{line, dx, dy};
            for (Token& t : placed.line.tokens) t.value = Substitute(t.value, vars);
            out.push_back(std::move(placed));
            ++i;
            continue;
        }
        int step_x = 0, step_y = 0;
        std::vector<std::pair<QString, std::vector<QString>>> lists;
        for (const Token& t : line.tokens) {
            if (t.key == QLatin1String("step")) {
                const auto p = Pair_Of(Substitute(t.value, vars));
                if (!p) return Line_Error(line.number, QStringLiteral("step 要寫成 x,y"));
                step_x = p->first;
                step_y = p->second;
            } else if (!t.key.isEmpty()) {
                auto items = Split_List(Substitute(t.value, vars));
                if (!items) {
                    return Line_Error(
                        line.number,
                        QStringLiteral("repeat 的清單最多 %1 項").arg(kMaxRepeatCount));
                }
                lists.emplace_back(t.key, std::move(*items));
            } else {
                return Line_Error(line.number,
                                  QStringLiteral("repeat 的「%1」要寫成 名稱=值").arg(t.value));
            }
        }
        if (lists.empty()) {
            return Line_Error(line.number, QStringLiteral("repeat 至少要有一個 名稱=清單"));
        }
        const size_t count = lists.front().second.size();
        for (const auto& [name, items] : lists) {
            if (items.size() != count) {
                return Line_Error(line.number, QStringLiteral("repeat 的清單長度不一致"));
            }
        }
        size_t after = i + 1;
        for (size_t k = 0; k < count; ++k) {
            auto inner = vars;
            for (const auto& [name, items] : lists) inner[name] = items[k];
            auto end =
                Expand(lines, i + 1, true, inner, dx + int(k) * step_x, dy + int(k) * step_y, out);
            if (!end) return end.error();
            after = *end;
        }
        i = after;
    }
    if (in_block) {
        return Line_Error(lines[from - 1].number, QStringLiteral("repeat 缺少 end"));
    }
    return i;
}

std::optional<std::pair<int, int>> Paper_Size(const QString& name) {
    const QString key = name.toUpper();
    if (key == QLatin1String("A4")) return std::pair{11906, 16838};
    if (key == QLatin1String("A5")) return std::pair{8391, 11906};
    if (key == QLatin1String("B5")) return std::pair{10319, 14570};
    if (key == QLatin1String("C5")) return std::pair{9185, 12983};
    if (key == QLatin1String("LETTER")) return std::pair{12240, 15840};
    const QStringList parts = key.split(QLatin1Char('X'));
    if (parts.size() == 2) {
        bool ok1 = false, ok2 = false;
        const int w = parts[0].toInt(&ok1);
        const int h = parts[1].toInt(&ok2);
        if (ok1 && ok2 && w > 0 && h > 0) return std::pair{w, h};
    }
    return std::nullopt;
}

// The fonts that every template falls back to, so Chinese text always finds glyphs: the
// Traditional-Chinese faces of Linux first, then those of Windows.
const QStringList& Fallback_Families() {
    static const QStringList families{
        QStringLiteral("Noto Serif CJK TC"), QStringLiteral("Noto Sans CJK TC"),
        QStringLiteral("PMingLiU"), QStringLiteral("Microsoft JhengHei")};
    return families;
}

class LineReader {
public:
    explicit LineReader(const Placed& p) : p_(p) {}

    int Number() const { return p_.line.number; }

    // Checks that every token is one this keyword knows.
    Status Only(std::initializer_list<const char*> keys) const {
        for (const Token& t : p_.line.tokens) {
            const QString key = t.key.isEmpty() ? t.value : t.key;
            bool known = false;
            for (const char* k : keys) known = known || key == QLatin1String(k);
            if (!known) {
                return Line_Error(Number(),
                                  QStringLiteral("%1 不認識「%2」").arg(p_.line.keyword, key));
            }
        }
        return {};
    }
    std::optional<QString> Value(const char* key) const {
        for (const Token& t : p_.line.tokens) {
            if (t.key == QLatin1String(key)) return t.value;
        }
        return std::nullopt;
    }
    bool Flag(const char* key) const {
        for (const Token& t : p_.line.tokens) {
            if (t.key.isEmpty() && t.value == QLatin1String(key)) return true;
            if (t.key == QLatin1String(key)) {
                return t.value == QLatin1String("yes") || t.value == QLatin1String("true");
            }
        }
        return false;
    }
    Expected<QString> Required(const char* key) const {
        auto v = Value(key);
        if (!v) {
            return Line_Error(
                Number(), QStringLiteral("%1 缺少 %2=").arg(p_.line.keyword, QLatin1String(key)));
        }
        return *v;
    }
    Expected<std::pair<int, int>> Point(const char* key, int dx, int dy) const {
        auto v = Required(key);
        if (!v) return v.error();
        auto p = Pair_Of(*v);
        if (!p) {
            return Line_Error(Number(),
                              QStringLiteral("%1= 要寫成 兩個整數，以逗號分開（單位 twips）")
                                  .arg(QLatin1String(key)));
        }
        return std::pair{p->first + dx, p->second + dy};
    }
    Expected<int> Integer(const char* key, int fallback) const {
        auto v = Value(key);
        if (!v) return fallback;
        bool ok = false;
        const int n = v->toInt(&ok);
        if (!ok) {
            return Line_Error(Number(), QStringLiteral("%1= 要是整數").arg(QLatin1String(key)));
        }
        return n;
    }

private:
    const Placed& p_;
};

Status Read_Report_Line(const LineReader& r, ReportTemplate& t) {
    if (auto s = r.Only({"table", "paper", "orientation", "margins"}); !s) return s;
    auto table = r.Required("table");
    if (!table) return table.error();
    t.table = *table;
    if (auto paper = r.Value("paper")) {
        auto size = Paper_Size(*paper);
        if (!size) {
            return Line_Error(
                r.Number(), QStringLiteral("不認識的紙張「%1」（A4、A5、B5、C5、LETTER 或 寬x高）")
                                .arg(*paper));
        }
        t.page_width = size->first;
        t.page_height = size->second;
    }
    if (auto o = r.Value("orientation")) {
        if (*o == QLatin1String("portrait")) {
            t.orientation = Orientation::Portrait;
        } else if (*o == QLatin1String("landscape")) {
            t.orientation = Orientation::Landscape;
        } else {
            return Line_Error(r.Number(), QStringLiteral("orientation 要是 portrait 或 landscape"));
        }
    }
    if (auto m = r.Value("margins")) {
        const QStringList parts = m->split(QLatin1Char(','));
        std::vector<int> values;
        for (const QString& part : parts) {
            bool ok = false;
            values.push_back(part.trimmed().toInt(&ok));
            if (!ok) values.clear();
            if (!ok) break;
        }
        if (values.size() != 4) {
            return Line_Error(r.Number(), QStringLiteral("margins 要寫成 上,左,右,下（twips）"));
        }
        t.margins = Margins{values[0], values[1], values[2], values[3]};
    }
    return {};
}

Status Read_Records_Line(const LineReader& r, ReportTemplate& t) {
    if (auto s = r.Only({"per-page", "step"}); !s) return s;
    auto per_page = r.Integer("per-page", 1);
    if (!per_page) return per_page.error();
    if (*per_page < 1) return Line_Error(r.Number(), QStringLiteral("per-page 至少是 1"));
    if (*per_page > kMaxRecordsPerPage) {
        return Line_Error(r.Number(), QStringLiteral("per-page 最多是 %1").arg(kMaxRecordsPerPage));
    }
    t.records_per_page = *per_page;
    if (r.Value("step")) {
        auto step = r.Point("step", 0, 0);
        if (!step) return step.error();
        t.record_dx = step->first;
        t.record_dy = step->second;
    }
    return {};
}

Status Read_Font_Line(const LineReader& r, ReportTemplate& t) {
    if (auto s = r.Only({"name", "families", "size", "bold"}); !s) return s;
    auto name = r.Required("name");
    if (!name) return name.error();
    FontSpec font;
    if (auto families = r.Value("families")) {
        for (const QString& f : families->split(QLatin1Char(','))) {
            if (!f.trimmed().isEmpty()) font.families << f.trimmed();
        }
    }
    for (const QString& f : Fallback_Families()) {
        if (!font.families.contains(f)) font.families << f;
    }
    if (auto size = r.Value("size")) {
        bool ok = false;
        font.points = size->toDouble(&ok);
        if (!ok || font.points <= 0) {
            return Line_Error(r.Number(), QStringLiteral("size 要是正數（點）"));
        }
    }
    font.bold = r.Flag("bold");
    t.fonts[*name] = font;
    return {};
}

Expected<Element> Read_Element(const LineReader& r, const QString& keyword, int dx, int dy) {
    Element e;
    e.source_line = r.Number();
    if (keyword == QLatin1String("line")) {
        if (auto s = r.Only({"from", "to", "width", "style", "when"}); !s) return s.error();
        auto from = r.Point("from", dx, dy);
        if (!from) return from.error();
        auto to = r.Point("to", dx, dy);
        if (!to) return to.error();
        e.kind = ElementKind::Line;
        e.x = from->first;
        e.y = from->second;
        e.width = to->first - from->first;
        e.height = to->second - from->second;
    } else {
        if (keyword == QLatin1String("box")) {
            if (auto s = r.Only({"at", "size", "width", "style", "fill", "when"}); !s)
                return s.error();
            e.kind = ElementKind::Box;
            e.fill = r.Value("fill").value_or(QString());
        } else {
            if (auto s = r.Only(
                    {"at", "size", "font", "align", "wrap", "text", "name", "format", "when"});
                !s) {
                return s.error();
            }
            if (keyword == QLatin1String("text")) {
                e.kind = ElementKind::Text;
                auto text = r.Required("text");
                if (!text) return text.error();
                e.text = *text;
            } else {
                e.kind =
                    keyword == QLatin1String("field") ? ElementKind::Field : ElementKind::Formula;
                auto name = r.Required("name");
                if (!name) return name.error();
                e.name = *name;
            }
            e.font = r.Value("font").value_or(QString());
            const QString align = r.Value("align").value_or(QStringLiteral("left"));
            if (align == QLatin1String("left")) {
                e.align = Align::Left;
            } else if (align == QLatin1String("center")) {
                e.align = Align::Center;
            } else if (align == QLatin1String("right")) {
                e.align = Align::Right;
            } else {
                return Line_Error(r.Number(), QStringLiteral("align 要是 left、center 或 right"));
            }
            e.wrap = r.Flag("wrap");
            const QString format = r.Value("format").value_or(QStringLiteral("text"));
            if (format == QLatin1String("text")) {
                e.format = NumberFormat::Text;
            } else if (format == QLatin1String("#,###")) {
                e.format = NumberFormat::Amount;
            } else if (format == QLatin1String("#,##0")) {
                e.format = NumberFormat::AmountWithZero;
            } else {
                return Line_Error(r.Number(), QStringLiteral("format 要是 text、#,### 或 #,##0"));
            }
        }
        auto at = r.Point("at", dx, dy);
        if (!at) return at.error();
        auto size = r.Point("size", 0, 0);
        if (!size) return size.error();
        if (size->first <= 0 || size->second <= 0) {
            return Line_Error(r.Number(), QStringLiteral("size 的寬和高要大於 0"));
        }
        e.x = at->first;
        e.y = at->second;
        e.width = size->first;
        e.height = size->second;
    }
    e.when = r.Value("when").value_or(QString());
    if (e.kind == ElementKind::Line || e.kind == ElementKind::Box) {
        auto width = r.Integer("width", 15);
        if (!width) return width.error();
        e.line_width = *width;
        const QString style = r.Value("style").value_or(QStringLiteral("solid"));
        if (style == QLatin1String("solid")) {
            e.line_style = LineStyle::Solid;
        } else if (style == QLatin1String("dash")) {
            e.line_style = LineStyle::Dash;
        } else {
            return Line_Error(r.Number(), QStringLiteral("style 要是 solid 或 dash"));
        }
    }
    return e;
}

}  // namespace

Expected<ReportTemplate> Parse_Template(const QString& text) {
    std::vector<Line> lines;
    const QStringList raw = text.split(QLatin1Char('\n'));
    for (int i = 0; i < raw.size(); ++i) {
        const QString trimmed = raw[i].trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
        auto line = Tokenize(trimmed, i + 1);
        if (!line) return line.error();
        lines.push_back(std::move(*line));
    }
    std::vector<Placed> placed;
    if (auto end = Expand(lines, 0, false, {}, 0, 0, placed); !end) return end.error();

    ReportTemplate t;
    bool have_report = false;
    for (const Placed& p : placed) {
        const LineReader r(p);
        const QString& keyword = p.line.keyword;
        Status status;
        if (keyword == QLatin1String("report")) {
            status = Read_Report_Line(r, t);
            have_report = true;
        } else if (keyword == QLatin1String("records")) {
            status = Read_Records_Line(r, t);
        } else if (keyword == QLatin1String("font")) {
            status = Read_Font_Line(r, t);
        } else if (keyword == QLatin1String("text") || keyword == QLatin1String("field") ||
                   keyword == QLatin1String("formula") || keyword == QLatin1String("line") ||
                   keyword == QLatin1String("box")) {
            auto element = Read_Element(r, keyword, p.dx, p.dy);
            if (!element) return element.error();
            t.elements.push_back(std::move(*element));
        } else {
            return Line_Error(p.line.number, QStringLiteral("不認識的項目「%1」").arg(keyword));
        }
        if (!status) return status.error();
    }
    if (!have_report || t.table.isEmpty()) {
        return Error{ErrorCode::BadInput,
                     QStringLiteral("缺少 report table=...（範本要列印的資料表）")};
    }
    if (!t.fonts.contains(QStringLiteral("body"))) {
        t.fonts[QStringLiteral("body")] = FontSpec{Fallback_Families(), 10, false};
    }
    for (const Element& e : t.elements) {
        if (!e.font.isEmpty() && !t.fonts.contains(e.font)) {
            return Line_Error(e.source_line, QStringLiteral("沒有定義字型「%1」").arg(e.font));
        }
    }
    return t;
}

Expected<ReportTemplate> Load_Template(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.exists())
        return Error{ErrorCode::FileFailed, QStringLiteral("找不到報表範本：%1").arg(path)};
    if (!file.open(QIODevice::ReadOnly)) {
        return Error{ErrorCode::FileFailed,
                     QStringLiteral("無法讀取報表範本：%1（%2）").arg(path, file.errorString())};
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);
    if (text.contains(QChar::ReplacementCharacter)) {
        return Error{ErrorCode::BadInput,
                     QStringLiteral("報表範本 %1 不是 UTF-8 文字檔，請以 UTF-8 存檔").arg(name)};
    }
    auto parsed = Parse_Template(text);
    if (!parsed) {
        return Error{ErrorCode::BadInput,
                     QStringLiteral("報表範本 %1 有錯誤：%2").arg(name, parsed.error().message)};
    }
    return parsed;
}

}  // namespace kp::report
