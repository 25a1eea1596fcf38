/*
 * Paints the sample receipt from the surround inwards with one QPainter on one RGB32 image.
 * Draw_Sample_Receipt lays down the paper, patches, heading and student line, lends its painter to
 * Draw_Item_Table, then adds the signature row and the remark lines. The table leaves its own pen
 * and font on the painter, so the caller sets both again afterwards. Later strokes cover earlier
 * ones, which makes the drawing order part of the result. Places shared with the form come from
 * ReceiptLayout; the other coordinates are literals that must be kept in step with them by hand.
 */
#include "receipt_picture.h"

#include <QFont>
#include <QLocale>
#include <QPainter>
#include <QString>

namespace kp::notice {
namespace {

const QColor kPaper(0xFD, 0xF7, 0xE8);
const QColor kInk(0x3A, 0x3A, 0x3A);
const QColor kRule(0x8A, 0x7A, 0x60);

// Sizes are in pixels, not points, so the text keeps its fit in the fixed pixel rectangles
// whatever the image's resolution.
QFont Font(int pixels, bool bold = false) {
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void Draw_Item_Table(QPainter& p) {
    const int left = 20, right = 740, top = 178, row_h = 24;
    const int columns[] = {left, 300, 448, 596, right};
    const QString headings[] = {QStringLiteral("收費項目"), QStringLiteral("應繳金額"),
                                QStringLiteral("已繳金額"), QStringLiteral("尚欠金額")};
    struct Item {
        const char16_t* name;
        int due, paid;
    };
    const Item items[] = {{u"註冊費", 3000, 3000}, {u"月費", 5200, 0},  {u"餐點費", 1500, 0},
                          {u"才藝費", 1200, 600},  {u"交通費", 800, 0}, {u"其他費用", 300, 0}};
    // Gives bottom = 178 + 8 * 24 = 370. The 6 must match the length of items and the bound of the
    // loop that draws them.
    const int rows = 1 + 6 + 1;  // heading, items, totals
    const int bottom = top + rows * row_h;

    p.fillRect(QRect(left, top, right - left, row_h), QColor(0xEF, 0xE6, 0xD0));
    p.setPen(QPen(kRule, 1));
    for (int r = 0; r <= rows; ++r) p.drawLine(left, top + r * row_h, right, top + r * row_h);
    for (int x : columns) p.drawLine(x, top, x, bottom);
    // Drawn after the thin grid so that the heavier frame and the line above the totals lie over
    // it.
    p.setPen(QPen(kRule, 2));
    p.drawRect(QRect(left, top, right - left, bottom - top));
    p.drawLine(left, bottom - row_h, right, bottom - row_h);

    p.setPen(kInk);
    p.setFont(Font(14, true));
    for (int c = 0; c < 4; ++c)
        p.drawText(QRect(columns[c], top, columns[c + 1] - columns[c], row_h), Qt::AlignCenter,
                   headings[c]);
    p.setFont(Font(14));
    const QLocale locale(QLocale::English);
    int due_total = 0, paid_total = 0;
    for (int i = 0; i < 6; ++i) {
        const int y = top + (i + 1) * row_h;
        const Item& item = items[i];
        due_total += item.due;
        paid_total += item.paid;
        p.drawText(QRect(columns[0] + 8, y, columns[1] - columns[0] - 8, row_h),
                   Qt::AlignVCenter | Qt::AlignLeft, QString::fromUtf16(item.name));
        const int values[] = {item.due, item.paid, item.due - item.paid};
        // For c = 2 the cell runs from 596 to the closing edge columns[4] = 740, less 10 pixels of
        // air on the right. A zero stays blank, as the balance of 註冊費 does (3000 - 3000).
        for (int c = 0; c < 3; ++c)
            if (values[c] != 0)
                p.drawText(QRect(columns[c + 1], y, columns[c + 2] - columns[c + 1] - 10, row_h),
                           Qt::AlignVCenter | Qt::AlignRight, locale.toString(values[c]));
    }
    p.setFont(Font(14, true));
    const int y = bottom - row_h;
    p.drawText(QRect(columns[0], y, columns[1] - columns[0], row_h), Qt::AlignCenter,
               QStringLiteral("合　　計"));
    // Comes to 12,000 due, 3,600 paid and 8,400 owed; unlike in the item rows, a zero would be
    // printed here.
    const int totals[] = {due_total, paid_total, due_total - paid_total};
    for (int c = 0; c < 3; ++c)
        p.drawText(QRect(columns[c + 1], y, columns[c + 2] - columns[c + 1] - 10, row_h),
                   Qt::AlignVCenter | Qt::AlignRight, locale.toString(totals[c]));
}

}  // namespace

QImage Draw_Sample_Receipt() {
    using L = ReceiptLayout;
    QImage image(L::kSize, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so all of it is filled before anything is drawn.
    image.fill(QColor(0xE4, 0xE0, 0xD8));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Ends at y = 556, which leaves the save button's place, from y = 560, on the darker surround.
    const QRect paper(8, 8, L::kSize.width() - 16, 548);
    p.fillRect(paper, kPaper);
    p.setPen(QPen(kRule, 1));
    p.drawRect(paper.adjusted(0, 0, -1, -1));

    // The sample's logos, then the white patches that hide them.
    p.setBrush(QColor(0xC8, 0x5A, 0x3C));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(40, 30, 60, 60));
    p.drawEllipse(QRect(660, 40, 60, 60));
    // drawRect fills with the current brush: left set, it would paint over the heading band and
    // grid in Draw_Item_Table.
    p.setBrush(Qt::NoBrush);
    p.fillRect(L::kLeftPatch, Qt::white);
    p.fillRect(L::kRightPatch, Qt::white);
    p.setPen(QColor(0xD0, 0x10, 0x10));
    p.setFont(Font(15, true));
    // Takes y 22 to 44, just above the header lines that start at 46, and shares their left edge
    // of 448.
    p.drawText(QRect(L::kRightPatch.left() + 8, L::kRightPatch.top() + 4, 280, 22),
               Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("在此輸入園所資訊："));

    p.setPen(kInk);
    p.setFont(Font(30, true));
    p.drawText(L::kTitle.adjusted(-20, 0, 20, 0), Qt::AlignCenter, QStringLiteral("繳費收據"));
    p.setPen(QPen(kInk, 1));
    p.drawLine(L::kTitle.left() + 20, L::kTitle.bottom() + 4, L::kTitle.right() - 20,
               L::kTitle.bottom() + 4);

    p.setFont(Font(15));
    p.drawText(
        QRect(20, 148, 720, 24), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral(
            "收費月份：113 年 03 月　　學生編號：A00012　　學生姓名：王小明　　班級：大象班"));
    Draw_Item_Table(p);

    p.setFont(Font(15));
    p.setPen(kInk);
    // Starts 12 pixels below the table's end at 370. One more table row would end at 394 and run
    // into this line.
    const int sign_y = 382, sign_h = 24;
    p.drawText(QRect(20, sign_y, 80, sign_h), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("經收人："));
    p.drawText(QRect(262, sign_y, 90, sign_h), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("家長簽章："));
    p.drawText(QRect(508, sign_y, 232, sign_h), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("繳費日期：　　年　　月　　日"));
    p.setPen(QPen(kRule, 1));
    p.drawLine(86, sign_y + sign_h - 2, 236, sign_y + sign_h - 2);
    p.drawLine(344, sign_y + sign_h - 2, 490, sign_y + sign_h - 2);

    p.setPen(kInk);
    p.setFont(Font(15, true));
    p.drawText(QRect(20, 412, 100, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("附註："));
    p.setFont(Font(15));
    for (int i = 0; i < 3; ++i) {
        const QRect line = L::kRemarks[i];
        // Needed on each pass: a plain colour also brings back the solid pen after the dotted one
        // of the line before.
        p.setPen(kInk);
        p.drawText(QRect(24, line.top(), 28, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(i + 1) + QLatin1Char('.'));
        p.setPen(QPen(kRule, 1, Qt::DotLine));
        p.drawLine(line.left(), line.bottom() + 2, line.right(), line.bottom() + 2);
    }
    return image;
}

}  // namespace kp::notice
