// The form fonts read back: every character they draw is in the PDF's text as itself, on
// each of their faces; and they sit right before the face they come from.

#include "pdf_reader.h"
#include "platform/report/form_fonts.h"
#include "platform/report/layout.h"
#include "platform/report/pdf_exporter.h"
#include "platform/report/sqlite_table_cursor.h"
#include "work_table_fixture.h"

#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kp::report {
namespace {

struct Face {
    const char* source_family;
    const char* form_family;
    bool bold;
};

class FormFontFace : public ::testing::TestWithParam<Face> {};

// pdftotext reads blanks as the ends of words, and Qt paints no glyph for a soft hyphen or a
// Hangul filler: none of these can come back.
bool Readable(QChar c) {
    return !c.isSpace() && c.category() != QChar::Other_Format &&
           !QStringView(u"\u115F\u1160\u3164\uFFA0").contains(c);
}

// One page of `lines` in the families, each line a text box of its own, written to a PDF
// and read back as pdftotext reads it, blanks removed.
QString Read_Back(const QStringList& families, bool bold, const QStringList& lines) {
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Data.db"));
    test::Write_Work_Table(db, QStringLiteral("WK_KP63370_2"), {{{"SORT_NO", 1}}});
    ReportTemplate layout;
    layout.table = QStringLiteral("WK_KP63370_2");
    layout.fonts[QStringLiteral("body")] = FontSpec{families, 10, bold};
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Element text;
        text.x = 300;
        text.y = 300 + int(i) * 280;
        text.width = 11000;
        text.height = 260;
        text.text = lines[i];
        layout.elements.push_back(text);
    }
    auto records = SqliteTableCursor::Open(db, layout.table);
    EXPECT_TRUE(records) << records.error().message.toStdString();
    if (!records) return {};
    const auto doc = Lay_Out(std::move(layout), QStringLiteral("characters"), std::move(*records),
                             {}, Margins{});
    EXPECT_TRUE(doc) << doc.error().message.toStdString();
    const QString pdf = dir.filePath(QStringLiteral("characters.pdf"));
    EXPECT_TRUE(doc && PdfExporter().Export(*doc, pdf, {}));
    const QStringList pages = test::Pdf_Page_Texts(pdf);
    EXPECT_EQ(pages.size(), 1);
    QString read = pages.value(0);
    read.remove(QRegularExpression(QStringLiteral("\\s+")));
    return read;
}

TEST_P(FormFontFace, EveryCharacterItDrawsIsInThePdfAsItself) {
    const Face& face = GetParam();
    Register_Form_Fonts();
    QFont font(QString::fromLatin1(face.form_family));
    font.setBold(face.bold);
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_EQ(raw.familyName(), QString::fromLatin1(face.form_family));
    QString characters;
    for (char16_t c = 0x20; c < 0xFFFF; ++c) {
        if (!QChar::isSurrogate(c) && raw.supportsCharacter(QChar(c)) && Readable(QChar(c))) {
            characters += QChar(c);
        }
    }
    ASSERT_GT(characters.size(), 400);  // the radicals and their ideographs at least

    QStringList lines;  // 40 to a line
    for (qsizetype at = 0; at < characters.size(); at += 40) lines << characters.mid(at, 40);
    const QString read = Read_Back({QString::fromLatin1(face.source_family)}, face.bold, lines);
    ASSERT_EQ(read.size(), characters.size());
    auto hex = [](QChar c) { return "U+" + QString::number(c.unicode(), 16).toStdString(); };
    for (qsizetype i = 0; i < characters.size(); ++i) {
        EXPECT_EQ(read[i], characters[i]) << hex(characters[i]) << " read as " << hex(read[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faces, FormFontFace,
    ::testing::Values(Face{"Noto Serif CJK TC", "KP Form Serif TC", false},
                      Face{"Noto Serif CJK TC", "KP Form Serif TC", true},
                      Face{"Noto Sans CJK TC", "KP Form Sans TC", false},
                      Face{"Noto Sans CJK TC", "KP Form Sans TC", true}),
    [](const auto& info) {
        return QString::fromLatin1(info.param.form_family).remove(' ').toStdString() +
               (info.param.bold ? "_Bold" : "_Regular");
    });

// Texts a shaping engine would draw with glyphs that no character maps to (ligatures, the
// digits after a letter, which the CJK faces' Latin forms swap, a fraction) read back from
// the PDF as themselves: in the families the forms name, and in a CJK face alone.
TEST(FormText, TextsShapingWouldChangeReadBackAsThemselves) {
    const QStringList texts = {"A00001",         "S01王小明", "王小明A1",  "Sofia office official",
                               "Jeffrey Ruffin", "Wi-Fi",     "ffi fl ff", "No.5 1/2",
                               "NT$3,000元",     "113/03/05"};
    QString expected = texts.join(QString());
    expected.remove(QRegularExpression(QStringLiteral("\\s+")));
    for (const QStringList& families :
         {QStringList{"DejaVu Serif", "PMingLiU", "新細明體", "Noto Serif CJK TC"},
          QStringList{"DejaVu Sans", "Microsoft JhengHei", "微軟正黑體", "Noto Sans CJK TC"},
          QStringList{"Noto Serif CJK TC"}, QStringList{"Noto Sans CJK TC"}}) {
        for (bool bold : {false, true}) {
            EXPECT_EQ(Read_Back(families, bold, texts).toStdString(), expected.toStdString())
                << families.join(',').toStdString() << (bold ? " bold" : "");
        }
    }
}

TEST(FormFonts, StandRightBeforeTheFaceTheyComeFrom) {
    EXPECT_EQ(
        With_Form_Fonts({"DejaVu Serif", "PMingLiU", "Noto Serif CJK TC", "Noto Sans CJK TC"}),
        QStringList({"DejaVu Serif", "PMingLiU", "KP Form Serif TC", "Noto Serif CJK TC",
                     "KP Form Sans TC", "Noto Sans CJK TC"}));
    EXPECT_EQ(With_Form_Fonts({"DejaVu Sans", "Microsoft JhengHei"}),
              QStringList({"DejaVu Sans", "Microsoft JhengHei"}));
}

}  // namespace
}  // namespace kp::report
