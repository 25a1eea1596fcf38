// The eight printed forms, rendered from fixture notices and read back with pdftotext: the
// names, amounts, totals and formula values are on the page, amounts line up in their
// columns, nothing runs off the paper, and the margins move the whole form.

#include "pdf_reader.h"
#include "platform/report/formula.h"
#include "platform/report/page_fit.h"
#include "platform/report/report_engine.h"
#include "platform/report/template_parser.h"
#include "work_table_fixture.h"

#include <QDir>
#include <QRegularExpression>
#include <QString>

#include <QTemporaryDir>
#include <algorithm>
#include <tuple>

#include <gtest/gtest.h>

namespace kp::report {
namespace {

struct Form {
    const char* file;
    const char* table;
    bool special;  // special-edition records
    std::vector<std::pair<const char*, const char*>> formulas;
    std::vector<const char*> on_first_page;  // every one of these is printed
    std::vector<const char*> not_printed;    // none of these is
    std::vector<std::pair<const char*, const char*>> right_aligned;  // same right edge
    std::vector<std::pair<const char*, const char*>> same_line;      // on one line
    int copies_of_name;  // how often the first student's name is on page 1
};

// The fixture: the first sample students. 王小明 has 註冊費 12,000, 月費 8,500 and 餐點費
// 1,800, paid 5,000, so owes 17,300 of 22,300; 林怡君 owes 24,700 (A4: 25,200 with 代辦費).
const std::vector<Form>& Forms() {
    static const std::vector<Form> forms = {
        {"KP63370_1.Rpt",
         "WK_KP63370_2",
         false,
         {},
         {"快樂幼兒園", "王小明", "A00001", "向日葵班", "113/03", "註冊費", "12,000", "8,500",
          "1,800", "已繳", "-5,000", "22,300", "17,300", "113/03/31", "含保險費"},
         {"0"},
         {{"12,000", "8,500"}, {"8,500", "-5,000"}, {"-5,000", "17,300"}},
         {{"已繳", "-5,000"}},
         1},
        {"KP63370_2.Rpt",
         "WK_KP63370_3",
         false,
         {},
         {"王小明", "林怡君", "陳冠宇", "A00003", "12,000", "22,300", "17,300", "25,200",
          "113/03/31", "謝謝您的配合！"},
         {},
         {{"1,800", "12,000"}, {"22,300", "12,000"}, {"17,300", "12,000"}, {"25,200", "12,000"}},
         {},
         1},
        {"KP63370_3.Rpt",
         "WK_KP63370_4",
         false,
         {{"Title", "快樂幼兒園繳費通知單"}},
         {"快樂幼兒園繳費通知單", "學校存根", "銀行收執聯", "家長收執聯", "月費", "王小明",
          "A00001", "12,000", "22,300", "2,500", "17,300", "台北市私立快樂幼兒園",
          "本收據經本園蓋章後始生效力。", "113", "03"},
         {},
         {{"12,000", "1,800"}, {"22,300", "17,300"}, {"2,500", "17,300"}},
         {{"費用合計", "22,300"}, {"應繳金額", "17,300"}},
         3},
        {"KP63370_4.Rpt",
         "WK_KP63370_4",
         false,
         {},
         {"月費", "王小明", "A00001", "註冊費", "12,000", "22,300", "17,300", "113", "03"},
         {"學校存根", "台北市私立快樂幼兒園", "本收據經本園蓋章後始生效力。", "收費項目", "金額"},
         {{"12,000", "1,800"}, {"22,300", "17,300"}},
         {},
         3},
        {"KP63370_5.Rpt",
         "WK_KP63370_2",
         false,
         {},
         {"王小明", "113", "03", "含保險費", "三月份", "12,000", "-5,000", "22,300", "17,300"},
         {"謝謝您的配合！"},
         {{"12,000", "-5,000"}, {"-5,000", "17,300"}},
         {{"註冊費", "含保險費"}, {"已繳", "-5,000"}},
         1},
        {"KP63370_52.Rpt",
         "WK_KP63370_2",
         false,
         {},
         {"王小明", "113", "03", "含保險費", "12,000", "-5,000", "22,300", "17,300"},
         {"謝謝您的配合！"},
         {{"12,000", "-5,000"}, {"-5,000", "17,300"}},
         {{"已繳", "-5,000"}},
         1},
        {"KP63370_6.Rpt",
         "WK_KP63370_2",
         true,
         {{"EMP_NAME", "陳美玲"}, {"YYY", "113"}, {"MM", "03"}, {"DD", "15"}},
         {"收", "據", "王小明", "林怡君", "113", "03", "15", "陳美玲", "壹萬柒仟參佰元", "17,300",
          "22,300", "-5,000"},
         {},
         {{"12,000", "1,800"}},
         {{"已繳", "-5,000"}},
         1},
        {"KP63370_7.Rpt",
         "WK_KP63370_2",
         true,
         {{"EMP_NAME", "陳美玲"}, {"YYY", "113/03/15"}, {"TITLE", "113學年度第二學期"}},
         {"113學年度第二學期", "王小明", "陳美玲", "113/03/15", "壹萬柒仟參佰元", "17,300",
          "-5,000", "已繳", "謝謝您的配合！"},
         {},
         {{"12,000", "-5,000"}, {"-5,000", "17,300"}},
         {{"已繳", "-5,000"}},
         1},
    };
    return forms;
}

void PrintTo(const Form& f, std::ostream* os) { *os << f.file; }

class PrintedForm : public ::testing::TestWithParam<Form> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        db_ = dir_.filePath("Data.db");
        const Form& f = GetParam();
        test::Write_Work_Table(db_, f.table, test::Sample_Records(f.table, 4, f.special));
    }

    // The engine set up for the form, with margins when given.
    void Set_Up(ReportEngine& engine, std::optional<Margins> margins = std::nullopt) {
        const Form& f = GetParam();
        engine.Set_Report_File_Name(Template());
        int slot = 0;
        for (const auto& [name, value] : f.formulas) {
            EXPECT_TRUE(engine.Set_Formula(slot++, Formula_Text(name, QString::fromUtf8(value))));
        }
        if (margins) {
            engine.Set_Top_Margin(std::int16_t(margins->top));
            engine.Set_Left_Margin(std::int16_t(margins->left));
            engine.Set_Right_Margin(std::int16_t(margins->right));
            engine.Set_Bottom_Margin(std::int16_t(margins->bottom));
        }
    }

    // Renders the form to PDF, with margins when given; returns the PDF path.
    QString Render(std::optional<Margins> margins = std::nullopt) {
        ReportEngine engine(db_);
        Set_Up(engine, margins);
        const QString pdf = dir_.filePath(margins ? "moved.pdf" : "form.pdf");
        EXPECT_TRUE(engine.Set_Export("pdf", pdf));
        auto status = engine.Run();
        EXPECT_TRUE(status) << status.error().message.toStdString();
        return pdf;
    }
    QString Template() const { return QDir(KP_REPORT_DIR).filePath(GetParam().file); }

    QTemporaryDir dir_;
    QString db_;
};

TEST_P(PrintedForm, PrintsEveryValueOfTheNotice) {
    const Form& f = GetParam();
    const auto words = test::Pdf_Words(Render());
    for (const char* text : f.on_first_page) {
        EXPECT_FALSE(test::Find_Words(words, QString::fromUtf8(text), 0).empty())
            << text << " is missing from page 1";
    }
    for (const char* text : f.not_printed) {
        EXPECT_TRUE(test::Find_Words(words, QString::fromUtf8(text), 0).empty())
            << text << " should not be printed";
    }
    EXPECT_EQ(test::Find_Words(words, "王小明", 0).size(), size_t(f.copies_of_name));
}

TEST_P(PrintedForm, AmountsLineUpAndRowsStayTogether) {
    const Form& f = GetParam();
    const auto words = test::Pdf_Words(Render());
    for (const auto& [a, b] : f.right_aligned) {
        const auto as = test::Find_Words(words, QString::fromUtf8(a), 0);
        const auto bs = test::Find_Words(words, QString::fromUtf8(b), 0);
        ASSERT_FALSE(as.empty()) << a;
        ASSERT_FALSE(bs.empty()) << b;
        for (const auto& wa : as) {
            bool aligned = false;
            for (const auto& wb : bs) aligned = aligned || std::abs(wa.x_max - wb.x_max) < 0.6;
            EXPECT_TRUE(aligned) << a << " and " << b << " do not share a right edge";
        }
    }
    for (const auto& [a, b] : f.same_line) {
        const auto as = test::Find_Words(words, QString::fromUtf8(a), 0);
        const auto bs = test::Find_Words(words, QString::fromUtf8(b), 0);
        ASSERT_FALSE(as.empty()) << a;
        ASSERT_FALSE(bs.empty()) << b;
        const double centre = (as[0].y_min + as[0].y_max) / 2;
        EXPECT_TRUE(centre > bs[0].y_min && centre < bs[0].y_max)
            << a << " and " << b << " are not on one line";
        EXPECT_LT(as[0].x_max, bs[0].x_min) << a << " should stand left of " << b;
    }
}

TEST_P(PrintedForm, NothingRunsOffThePaperEvenWithLongTexts) {
    const Form& f = GetParam();
    auto records = test::Sample_Records(f.table, 3, f.special);
    const QString long_class = QString("大班 向日葵班,").repeated(12);
    for (auto& r : records) {
        for (const QString s : {"", "X", "Y"}) {
            if (r.contains("CLASS_NAME_CHI" + s)) r["CLASS_NAME_CHI" + s] = long_class;
            if (r.contains("NAME_CHI" + s)) r["NAME_CHI" + s] = QString("歐陽").repeated(15);
        }
    }
    test::Write_Work_Table(db_, f.table, records);
    const QString pdf = Render();
    const auto pages = test::Pdf_Pages(pdf);
    ASSERT_FALSE(pages.empty());
    const auto words = test::Pdf_Words(pdf);
    ASSERT_FALSE(words.empty());
    for (const auto& w : words) {
        const auto& page = pages.at(size_t(w.page));
        EXPECT_GE(w.x_min, 0) << w.text.toStdString();
        EXPECT_LE(w.x_max, page.width) << w.text.toStdString();
        EXPECT_GE(w.y_min, 0) << w.text.toStdString();
        EXPECT_LE(w.y_max, page.height) << w.text.toStdString();
    }
}

// The PDF's text layer holds exactly the characters painted, page by page in the order
// painted: 大 not the radical ⼤ that shares its glyph, ～ not 〜, ／ not ∕; so a clerk finds
// a name or a class by searching the PDF.
TEST_P(PrintedForm, TheTextLayerIsThePrintedText) {
    const Form& f = GetParam();
    auto records = test::Sample_Records(f.table, 3, f.special);
    for (auto& r : records) {
        for (const QString s : {"", "X", "Y"}) {
            if (r.contains("NAME_CHI" + s)) r["NAME_CHI" + s] = QStringLiteral("林子月");
            if (r.contains("CLASS_NAME_CHI" + s)) {
                r["CLASS_NAME_CHI" + s] = QStringLiteral("大象班　一二八十～／〈日行〉‧");
            }
        }
        r["BRANCH_DESC"] = QStringLiteral("手足生示戶幼兒園ＡＢ１２");
    }
    test::Write_Work_Table(db_, f.table, records);
    ReportEngine engine(db_);
    Set_Up(engine);
    auto doc = engine.Render();
    ASSERT_TRUE(doc) << doc.error().message.toStdString();
    const QString pdf = dir_.filePath("form.pdf");
    ASSERT_TRUE(engine.Set_Export("pdf", pdf));
    ASSERT_TRUE(engine.Run());

    // pdftotext puts blanks and line breaks between the texts, and reads a blank of a text,
    // the ideographic space too, as the end of a word: blanks are no characters here.
    auto without_blanks = [](QString text) {
        static const QRegularExpression blanks(QStringLiteral("[ \\t\\n\\x{3000}]+"));
        return text.remove(blanks);
    };
    const QStringList pdf_pages = test::Pdf_Page_Texts(pdf);
    ASSERT_EQ(pdf_pages.size(), qsizetype(doc->Page_Count()));
    for (int i = 0; i < doc->Page_Count(); ++i) {
        const auto page = doc->Page_At(i);
        ASSERT_TRUE(page) << page.error().message.toStdString();
        QString painted;
        for (const PageItem& item : page->items) painted += item.text;
        EXPECT_EQ(without_blanks(pdf_pages[i]).toStdString(), without_blanks(painted).toStdString())
            << "page " << i + 1;
    }
}

// At its own margins every form stays on its sheet, so the print run has nothing to say;
// 1.5, 2, 2, 1.5 cm push the plain three-part form off on the right and at the bottom.
TEST_P(PrintedForm, StaysOnThePaperAtItsOwnMargins) {
    auto layout = Load_Template(Template());
    ASSERT_TRUE(layout) << layout.error().message.toStdString();
    const PageOverflow own = Page_Overflow(*layout, layout->margins);
    EXPECT_FALSE(own.Any()) << own.top << " " << own.left << " " << own.right << " " << own.bottom;
    if (QLatin1String(GetParam().file) == QLatin1String("KP63370_3.Rpt")) {
        const PageOverflow moved = Page_Overflow(*layout, Margins{850, 1134, 1134, 850});
        EXPECT_EQ(moved.top, 0);
        EXPECT_EQ(moved.left, 0);
        EXPECT_EQ(moved.right, 1134 + 11306 - 11906);  // the cut lines' ends, past the slips
        EXPECT_EQ(moved.bottom, 850 + 4990 + 2 * 5613 - 16838);  // the third slip's 收款章
        // A left margin smaller than the cut lines' overhang puts them off on the left.
        EXPECT_EQ(Page_Overflow(*layout, Margins{300, 100, 0, 0}).left, 300);
    }
}

TEST_P(PrintedForm, MarginsMoveTheWholeForm) {
    auto layout = Load_Template(Template());
    ASSERT_TRUE(layout) << layout.error().message.toStdString();
    const Margins own = layout->margins;
    // The reader may order words differently once they moved; compare them sorted.
    auto sorted = [](std::vector<test::PdfWord> words) {
        std::sort(words.begin(), words.end(), [](const auto& a, const auto& b) {
            return std::tie(a.page, a.text, a.y_min, a.x_min) <
                   std::tie(b.page, b.text, b.y_min, b.x_min);
        });
        return words;
    };
    const auto before = sorted(test::Pdf_Words(Render()));
    const auto after = sorted(
        test::Pdf_Words(Render(Margins{own.top + 283, own.left + 170, own.right, own.bottom})));
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(after[i].text, before[i].text);
        EXPECT_NEAR(after[i].x_min - before[i].x_min, 170 / 20.0, 0.2)
            << before[i].text.toStdString();
        EXPECT_NEAR(after[i].y_min - before[i].y_min, 283 / 20.0, 0.2)
            << before[i].text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Eight, PrintedForm, ::testing::ValuesIn(Forms()), [](const auto& info) {
    return QString::fromLatin1(info.param.file).section('.', 0, 0).toStdString();
});

}  // namespace
}  // namespace kp::report
