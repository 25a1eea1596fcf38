// Record bands onto pages.

#include "platform/report/layout.h"

#include <cmath>
#include <optional>

namespace kp::report {

namespace {
std::optional<qlonglong> Number_Of(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return value.toLongLong();
        case QMetaType::Double:
            // Rounds halves to the even number in the default rounding mode: 2.5 gives 2, 3.5
            // gives 4.
            return static_cast<qlonglong>(std::nearbyint(value.toDouble()));
        case QMetaType::QString: {
            bool ok = false;
            const double d = value.toString().trimmed().toDouble(&ok);
            if (ok) return static_cast<qlonglong>(std::nearbyint(d));
            return std::nullopt;
        }
        default:
            return std::nullopt;
    }
}

QString Thousands(qlonglong n) {
    const bool negative = n < 0;
    QString digits = QString::number(negative ? -n : n);
    // Goes from right to left so an inserted comma does not shift the places still to come:
    // 1234567 gets one at 4, then at 1, giving 1,234,567. The sign is kept out of the count, or
    // -123 would become -,123.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return negative ? QLatin1Char('-') + digits : digits;
}
}  // namespace

QString Format_Value(const QVariant& value, NumberFormat format) {
    if (value.isNull()) return {};
    if (format == NumberFormat::Text) return value.toString();
    const auto n = Number_Of(value);
    if (!n) return value.toString();
    // The test comes after rounding, so 0.4 is blank as an amount too.
    if (*n == 0 && format == NumberFormat::Amount) return {};
    return Thousands(*n);
}

// Formulas and columns are checked before the record count, so a wrong field name is reported even
// for an empty table. A formula the template has but the caller does not give stays blank.
Expected<Document> Lay_Out(ReportTemplate layout, const QString& title,
                           std::unique_ptr<RecordCursor> records,
                           const std::vector<Formula>& formulas, const Margins& margins) {
    const QStringList known_formulas = layout.Formula_Names();
    for (const Formula& f : formulas) {
        if (!known_formulas.contains(f.name, Qt::CaseInsensitive)) {
            return Error{ErrorCode::BadInput,
                         QStringLiteral("報表範本 %1 沒有公式 %2").arg(title, f.name)};
        }
    }
    // Every column is looked up once, before any record is read, so a template that names
    // a field the table lacks fails at once instead of printing blanks.
    std::vector<BandColumns> columns;
    for (const Element& e : layout.elements) {
        BandColumns c;
        // A Field needs a column for its value and any element may need one for its condition; an
        // empty name leaves its slot unset.
        for (const auto& [name, slot] :
             {std::pair{e.kind == ElementKind::Field ? e.name : QString(), &c.value},
              std::pair{e.when, &c.when}}) {
            if (name.isEmpty()) continue;
            *slot = records->Field_Index(name);
            if (!*slot) {
                return Error{ErrorCode::BadInput,
                             QStringLiteral("報表範本 %1 第 %2 行的欄位 %3 不在資料表 %4 中")
                                 .arg(title)
                                 .arg(e.source_line)
                                 .arg(name, layout.table)};
            }
        }
        if (e.kind == ElementKind::Formula) {
            for (const Formula& f : formulas) {
                // The loop runs on after a match, so of two formulas with one name the last
                // counts.
                if (f.name.compare(e.name, Qt::CaseInsensitive) == 0) c.formula = f.value;
            }
        }
        // Added for every element, also those without columns, since Lay_Out_Records finds it by
        // the element's index.
        columns.push_back(c);
    }
    if (records->Count() == 0) {
        return Error{ErrorCode::NothingToDo,
                     QStringLiteral("資料表 %1 沒有資料，沒有通知單可列印。").arg(layout.table)};
    }
    return Document(title, std::move(layout), margins, std::move(records), std::move(columns));
}

// Members are initialised in the order the class declares them, so layout is in place before the
// page size and records_ before the page count. The count rounds up: 7 records at 3 a page give (7
// + 2) / 3 = 3. The cursor must stand on its first record, as next_page_ starts at 0.
Document::Document(QString report_title, ReportTemplate report_layout,
                   const Margins& margins_in_effect, std::unique_ptr<RecordCursor> records,
                   std::vector<BandColumns> columns)
    : title(std::move(report_title)),
      layout(std::move(report_layout)),
      page_width(layout.Printed_Width()),
      page_height(layout.Printed_Height()),
      margins(margins_in_effect),
      records_(std::move(records)),
      columns_(std::move(columns)),
      page_count_(
          int((records_->Count() + layout.records_per_page - 1) / layout.records_per_page)) {}

Expected<Page> Document::Page_At(int index) const {
    // Pages asked for in turn need no Seek. Otherwise page 4 at 3 records a page starts at record
    // 12; the cast comes first so the product is made in 64 bits.
    if (index != next_page_) {
        if (auto s = records_->Seek(qint64(index) * layout.records_per_page); !s) return s.error();
    }
    next_page_ = -1;  // until this page is complete
    auto page = Lay_Out_Records(*records_, layout.records_per_page);
    if (page) next_page_ = index + 1;
    return page;
}

Status Document::For_Each_Record(const std::function<Status(const RecordCursor&)>& visit) const {
    // Set before the cursor moves, so Page_At seeks again even after a failed visit. visit must
    // not call Page_At, which would move the same cursor.
    next_page_ = -1;
    if (auto s = records_->Seek(0); !s) return s;
    while (!records_->End()) {
        if (auto s = visit(*records_); !s) return s;
        if (auto s = records_->Next(); !s) return s;
    }
    return {};
}

Expected<Page> Document::Single_Record_Page(const RecordCursor& record) const {
    // Only the current record is read; Next is what a cursor of one record does at its end.
    class OneRecord final : public RecordCursor {
    public:
        explicit OneRecord(const RecordCursor& r) : r_(r) {}
        const QStringList& Field_Names() const override { return r_.Field_Names(); }
        bool End() const override { return done_; }
        Status Next() override {
            done_ = true;
            return {};
        }
        qint64 Count() const override { return 1; }
        Status Seek(qint64 position) override {
            done_ = position != 0;
            return {};
        }
        QVariant Value(int index) const override { return r_.Value(index); }

    private:
        const RecordCursor& r_;
        bool done_ = false;
    };
    OneRecord one(record);
    // Leaves records_ and next_page_ alone, so it can be called between pages.
    return Lay_Out_Records(one, 1);
}

Expected<Page> Document::Lay_Out_Records(RecordCursor& records, int bands) const {
    const ReportTemplate& t = layout;
    // Every template needs a font named body, even if each element names its own.
    const FontSpec* body = &t.fonts.at(QStringLiteral("body"));
    Page page;
    // bands is a limit: the last page stops early when the records run out.
    for (int slot = 0; slot < bands && !records.End(); ++slot) {
        const int dx = margins.left + slot * t.record_dx;
        const int dy = margins.top + slot * t.record_dy;
        for (size_t i = 0; i < t.elements.size(); ++i) {
            const Element& e = t.elements[i];
            const BandColumns& c = columns_[i];
            // Null, empty and blank hide the element; 0 does not.
            if (c.when && records.Value(*c.when).toString().trimmed().isEmpty()) continue;
            PageItem item;
            item.kind = e.kind == ElementKind::Line || e.kind == ElementKind::Box
                            ? e.kind
                            : ElementKind::Text;
            item.x = e.x + dx;
            item.y = e.y + dy;
            item.width = e.width;
            item.height = e.height;
            item.font = e.font.isEmpty() ? body : &t.fonts.at(e.font);
            item.align = e.align;
            item.wrap = e.wrap;
            item.line_width = e.line_width;
            item.line_style = e.line_style;
            item.fill = e.fill;
            switch (e.kind) {
                case ElementKind::Text:
                    item.text = e.text;
                    break;
                case ElementKind::Field:
                    item.text = Format_Value(records.Value(*c.value), e.format);
                    break;
                case ElementKind::Formula:
                    item.text = c.formula;
                    break;
                case ElementKind::Line:
                case ElementKind::Box:
                    break;
            }
            // Empty text is dropped, lines and boxes stay.
            if (item.kind == ElementKind::Text && item.text.isEmpty()) continue;
            page.items.push_back(std::move(item));
        }
        // Moves on after the last band too, leaving the cursor on the next page's first record,
        // which Page_At relies on. A failure here gives up the page.
        if (auto s = records.Next(); !s) return s.error();
    }
    return page;
}

}  // namespace kp::report
