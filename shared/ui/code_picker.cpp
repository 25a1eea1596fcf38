/*
 * Lets the clerk build a comma-joined list of codes by marking grid rows; the marks live only in
 * the grid's first column. Open loads the rows, turns the key box's text back into marks, and only
 * after a successful load takes hold of the two boxes and locks the criteria frame. The mouse and
 * button handlers then change marks, and cmdOk_Click reads them back in grid order. Row 0 is the
 * heading, so the walks over the data begin at row 1. The SQL builders here select the code first
 * and the description second, the order in which Load_Grid reads them.
 */
#include "code_picker.h"

#include "shared/base/messages.h"
#include "shared/base/text_helpers.h"
#include "shared/data/gateway.h"
#include "shared/ui/wait_cursor.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>

#include <algorithm>

namespace kp::ui {
namespace {

constexpr int kMarkCol = 0;
constexpr int kCodeCol = 1;
constexpr int kDescriptionCol = 2;
constexpr int kPanelHeight = 270;
constexpr int kPanelMargin = 6;

QPushButton* New_Button(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

QString Class_List_Sql(const QString& branch, std::optional<bool> on_roll) {
    QString sql = QStringLiteral("SELECT CLASS_KEY, CLASS_NAME_CHI FROM KPM02 WHERE ");
    // This tests whether a choice was given, not whether it is true: no value lists classes of
    // either status, true asks for STATUS_CODE 1 and false for STATUS_CODE 2.
    if (on_roll) {
        sql += QStringLiteral("STATUS_CODE = ") +
               Sql_Value(*on_roll ? QStringLiteral("1") : QStringLiteral("2")) +
               QStringLiteral(" AND ");
    }
    return sql + QStringLiteral("BRANCH = ") + Sql_Value(branch) +
           QStringLiteral(" ORDER BY CLASS_YEAR DESC, CLASS_NO");
}

QString Fee_Kind_List_Sql(const QString& branch) {
    return QStringLiteral("SELECT FEE_KIND, FEE_KIND_DESC FROM KPC05 WHERE BRANCH = ") +
           Sql_Value(branch) + QStringLiteral(" ORDER BY FEE_KIND");
}

QString Picker_Heading_Format(PickerVariant variant) {
    // 選擇 between ordinary blanks; the fill after 代碼 and 說明 is ideographic spaces, and
    // the trailing ordinary blanks widen the last column to the panel's width.
    const int trailing_blanks = variant == PickerVariant::Notice ? 11 : 16;
    return QStringLiteral("^  選擇  |<代碼　　　　|<說明　　　　　　") +
           QString(trailing_blanks, u' ');
}

CodePicker::CodePicker(PickerVariant variant, QWidget* criteria_frame, QWidget* parent)
    : QFrame(parent),
      criteria_frame_(criteria_frame),
      grid_(new platform::FlexGrid(this)),
      all_(New_Button(QStringLiteral("cmdAll"), QStringLiteral("全選"), this)),
      none_(New_Button(QStringLiteral("cmdNo"), QStringLiteral("全不選"), this)),
      ok_(New_Button(QStringLiteral("cmdOk"), QStringLiteral("確定"), this)),
      cancel_(New_Button(QStringLiteral("cmdCANCEL"), QStringLiteral("取消"), this)) {
    setObjectName(QStringLiteral("picBrn"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    // A child widget does not paint its own background by default, so without this the palette
    // colour set below would not show.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, variant == PickerVariant::Notice ? QColor(0xFF, 0xE0, 0xC0)
                                                                        : QColor(0xFF, 0xC0, 0xCB));
    setPalette(colours);

    grid_->setObjectName(QStringLiteral("grdBrn"));
    grid_->Set_Format_String(Picker_Heading_Format(variant));
    grid_->Set_Fixed_Cols(1);
    grid_->Set_Rows(1);
    // The bar is always present, so the width reserved for it below is right for short and long
    // lists alike.
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    // The grid and the buttons stand at fixed places, like the form's own controls, so that
    // the proportional layout scales them (and the grid's columns) with the panel.
    int columns_width = 0;
    for (int col = 0; col < grid_->Cols(); ++col) columns_width += grid_->Col_Width(col);
    const int grid_width =
        columns_width + grid_->verticalScrollBar()->sizeHint().width() + 2 * grid_->frameWidth();
    const int button_height = ok_->sizeHint().height();
    resize(grid_width + 2 * kPanelMargin, kPanelHeight);
    // The three margins taken from the height lie above the grid, between grid and buttons, and
    // below the buttons.
    grid_->setGeometry(kPanelMargin, kPanelMargin, grid_width,
                       kPanelHeight - button_height - 3 * kPanelMargin);
    const QList<QPushButton*> buttons = {all_, none_, ok_, cancel_};
    // Four buttons share the grid's width with three gaps between them: a grid 400 wide gives (400
    // - 18) / 4 = 95 each, and the remainder stays free at the right.
    const int button_width = (grid_width - 3 * kPanelMargin) / 4;
    for (int i = 0; i < buttons.size(); ++i) {
        buttons[i]->setGeometry(kPanelMargin + i * (button_width + kPanelMargin),
                                kPanelHeight - button_height - kPanelMargin, button_width,
                                button_height);
    }

    connect(grid_, &platform::FlexGrid::Mouse_Up, this, [this] { grdBrn_MouseUp(); });
    connect(all_, &QPushButton::clicked, this, [this] { cmdAll_Click(); });
    connect(none_, &QPushButton::clicked, this, [this] { cmdNo_Click(); });
    connect(ok_, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { cmdCANCEL_Click(); });
    hide();
}

bool CodePicker::Open(const QString& list_sql, QLineEdit* key_box,
                      QPlainTextEdit* description_box) {
    const QString key_text = key_box->text();
    {
        WaitCursor hourglass;
        // A failure returns before the boxes, the frame or the panel's visibility are touched,
        // though the grid has already lost its earlier rows.
        if (!Load_Grid(list_sql)) return false;
        Tick_Keys(key_text);
    }
    key_box_ = key_box;
    description_box_ = description_box;
    if (criteria_frame_) criteria_frame_->setEnabled(false);
    grid_->raise();
    raise();
    show();
    grid_->Refresh();
    grid_->setFocus();
    return true;
}

bool CodePicker::Load_Grid(const QString& list_sql) {
    // Cutting back to the heading drops the rows of the previous opening together with their
    // marks.
    grid_->Set_Rows(1);
    QString sql = list_sql;
    QueryReader reader;
    if (const Status opened = reader.Open(sql); !opened) {
        Show_Message(opened.error().message, window()->windowTitle(), MessageIcon::Exclamation);
        return false;
    }
    platform::ResultSet& rows = reader.Rows();
    grid_->Set_Redraw(false);
    for (; !rows.Eof(); rows.MoveNext()) {
        // The old row count is the index of the row about to be added: with only the heading
        // present it is 1, the first data row.
        const int row = grid_->Rows();
        grid_->Set_Rows(row + 1);
        grid_->Set_Text_Matrix(row, kCodeCol, Nz_Trim(rows.Field(0)));
        grid_->Set_Text_Matrix(row, kDescriptionCol, Nz_Trim(rows.Field(1)));
    }
    grid_->Set_Redraw(true);
    return true;
}

void CodePicker::Tick_Keys(const QString& key_text) {
    // Splitting an empty text would still give one empty piece, which would tick a row whose code
    // is blank.
    if (key_text.isEmpty()) return;
    for (const QString& piece : key_text.split(u',')) {
        const QString code = Trim_Blanks(piece);
        // Both sides are compared trimmed, so "01, 03" finds 01 and 03, and only the first
        // matching row is ticked. A code with no row leaves no mark and is therefore absent from
        // what cmdOk_Click writes.
        for (int row = 1; row < grid_->Rows(); ++row) {
            if (Trim_Blanks(grid_->Text_Matrix(row, kCodeCol)) == code) {
                grid_->Set_Text_Matrix(row, kMarkCol, QStringLiteral("v"));
                break;
            }
        }
    }
}

void CodePicker::grdBrn_MouseUp() {
    // The heading row never takes a mark, even when Row was set onto it.
    const int start = std::max(std::min(grid_->Row(), grid_->RowSel()), 1);
    // Row and RowSel are the two ends of the selection in either order, so a drag from row 5 up to
    // row 2 marks 2 to 5. With only the heading present, start is 1 and end is 0, and the loop
    // below does nothing.
    const int end = std::max(grid_->Row(), grid_->RowSel());
    if (start == end) {
        if (!grid_->Text_Matrix(start, kCodeCol).isEmpty()) {
            const bool ticked = !grid_->Text_Matrix(start, kMarkCol).isEmpty();
            grid_->Set_Text_Matrix(start, kMarkCol, ticked ? QString() : QStringLiteral("v"));
        }
    } else {
        for (int row = start; row <= end; ++row) {
            grid_->Set_Text_Matrix(row, kMarkCol, QStringLiteral("v"));
        }
    }
    grid_->Refresh();
}

// An empty mark unticks, because the other methods take a row as ticked when its mark cell is not
// empty.
void CodePicker::Mark_All(const QString& mark) {
    for (int row = 1; row < grid_->Rows(); ++row) grid_->Set_Text_Matrix(row, kMarkCol, mark);
    grid_->Refresh();
}

// Codes and descriptions are gathered in one pass, so the nth description belongs to the nth code,
// in grid order rather than the order of clicking. Ticked rows 01 and 03 put "01,03" in the key
// box; with nothing ticked both boxes become empty.
void CodePicker::cmdOk_Click() {
    QStringList codes;
    QStringList descriptions;
    for (int row = 1; row < grid_->Rows(); ++row) {
        if (Trim_Blanks(grid_->Text_Matrix(row, kMarkCol)).isEmpty()) continue;
        codes << grid_->Text_Matrix(row, kCodeCol);
        descriptions << grid_->Text_Matrix(row, kDescriptionCol);
    }
    if (key_box_) key_box_->setText(codes.join(u','));
    if (description_box_) description_box_->setPlainText(descriptions.join(QStringLiteral(" , ")));
    Close();
}

void CodePicker::Close() {
    hide();
    if (criteria_frame_) criteria_frame_->setEnabled(true);
    // These clear the panel's pointers, not the text of the boxes, so what cmdOk_Click has just
    // written stays.
    key_box_.clear();
    description_box_.clear();
}

}  // namespace kp::ui
