// The controls of frmKP63370 at design size: names, kinds, captions and design states.
// Positions are design pixels (15 twips each) inside their frames.

#include "frm_kp63370.h"

#include "platform/widgets/flex_grid.h"
#include "platform/widgets/typing_limit.h"
#include "shared/ui/code_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <initializer_list>

namespace kp::notice {
namespace {

// The central area at design size.
constexpr QSize kDesignArea{900, 480};

// Builds any of the form's controls in one call. The extra arguments, such as a caption, go before
// the parent because Qt's widget constructors take them in that order. The place is relative to
// the parent, and the parent owns the widget, so nothing here is deleted by hand.
template <class Widget, class... Args>
Widget* Make(QWidget* parent, const QString& name, const QRect& place, Args&&... args) {
    auto* widget = new Widget(std::forward<Args>(args)..., parent);
    widget->setObjectName(name);
    widget->setGeometry(place);
    return widget;
}

// Right alignment sets the caption against the field beside it: Label1 spans 6 to 50, and its
// combo box starts at 50.
QLabel* Label(QWidget* parent, const QString& name, const QString& caption, const QRect& place) {
    auto* label = Make<QLabel>(parent, name, place, caption);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// max_length limits typing only: the message lines, the due date and the clerk's name come
// from the program and are kept whole.
QLineEdit* Text_Box(QWidget* parent, const QString& name, const QRect& place, int max_length) {
    auto* box = Make<QLineEdit>(parent, name, place);
    platform::Limit_Typing(box, max_length);
    return box;
}

}  // namespace

// The order of the steps matters: Frame1 must exist before its contents, and the criteria and
// messages must be built before the tab order, which uses the pointers they fill.
void FrmKP63370::Build_Controls() {
    QWidget* area = Central_Area();
    // The children are placed by setGeometry, so no layout here reports how much room they need;
    // the minimum keeps the area from shrinking below what the positions assume.
    area->setMinimumSize(kDesignArea);
    Frame1_ = Make<QFrame>(area, QStringLiteral("Frame1"), QRect(QPoint(0, 0), kDesignArea));
    Frame1_->setFrameShape(QFrame::NoFrame);
    Build_Criteria(Frame1_);
    Build_Messages(Frame1_);

    grid_ =
        Make<platform::FlexGrid>(Frame1_, QStringLiteral("grdKP63370"), QRect(6, 180, 556, 264));
    // The bars separate six columns; ^ centres a column and < aligns it left. The trailing spaces
    // count as heading text and so widen their columns.
    grid_->Set_Format_String(QStringLiteral(
        "^序號|^選擇|<班級編號    |<班級名稱               |<學生編號  |<學生姓名  "));
    // The heading row 0 and one empty row below it.
    grid_->Set_Rows(2);
    // The heading texts give the columns' proportions; together they fill the grid's width.
    int heading_width = 0;
    for (int c = 0; c < grid_->Cols(); ++c) heading_width += grid_->Col_Width(c);
    // The width left for columns once the frame, a vertical scroll bar and 2 spare pixels are
    // taken off, so that the columns still fit when the scroll bar appears. With a 1-pixel frame
    // and a 16-pixel bar: 556 - 2 - 16 - 2 = 536.
    const int room = grid_->width() - 2 * grid_->frameWidth() -
                     grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 2;
    // Columns are only widened, never squeezed, and a zero sum is kept out of the division.
    // Multiplying first keeps the fraction: with room 536 and headings totalling 400, a column of
    // 100 becomes 100 * 536 / 400 = 134. Rounding down leaves the six columns at most 5 pixels
    // short and never too wide.
    if (heading_width > 0 && room > heading_width)
        for (int c = 0; c < grid_->Cols(); ++c)
            grid_->Set_Col_Width(c, grid_->Col_Width(c) * room / heading_width);
    cmdSel_All_ = Make<QPushButton>(Frame1_, QStringLiteral("cmdSel_All"), QRect(6, 450, 80, 26),
                                    QStringLiteral("全選"));
    cmdSel_None_ = Make<QPushButton>(Frame1_, QStringLiteral("cmdSel_None"), QRect(92, 450, 80, 26),
                                     QStringLiteral("全不選"));

    // The code picker lies over the grid, outside Frame1, which it disables while open.
    picBrn_ = new ui::CodePicker(ui::PickerVariant::Notice, Frame1_, area);
    picBrn_->setObjectName(QStringLiteral("picBrn"));
    // At the size the panel gives itself, which its grid and buttons fill.
    picBrn_->move(70, 150);
    // Without this the picker would appear together with the form, as child widgets do.
    picBrn_->setVisible(false);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("prgBuild"));
    progress_->setMaximumWidth(220);
    // Shows the step and the total, such as 12/40, instead of a percentage.
    progress_->setFormat(QStringLiteral("%v/%m"));
    // Hidden before it is inserted, so that it does not turn up in the status bar until it is made
    // visible.
    progress_->setVisible(false);
    // Index 1 puts the bar directly after the first panel. The status bar becomes its parent.
    stbStatus()->insertWidget(1, progress_);

    // The keyboard walks the form as the eye reads it: the criteria top to bottom, the grid
    // and its two buttons, then the frame 列印訊息 at the right.
    const std::initializer_list<QWidget*> tab_order = {
        optTYPE_4_,        optTYPE_3_,         optTYPE_1_,    optTYPE_5_,    chkTYPE_5_,
        optTYPE_2_,        chkFEE_WAY_1_,      chkFEE_WAY_2_, chkPREPAY_,    optTOGETHER_Y_,
        optTOGETHER_N_,    chkON_DUTY_,        chkOFF_DUTY_,  cboFEE_YM_ST_, txtNAME_CHI_,
        txtSTUD_NO_,       txtCLASS_NAME_CHI_, cmdSELECT_0_,  cmdQuery_,     grid_,
        cmdSel_All_,       cmdSel_None_,       cmdLOGO_,      cboHEAD_,      txtFEE_DUE_DATE_,
        cboFEE_REMK_CODE_, optTYPE_II_1_,      optTYPE_II_2_, txtEMP_NAME_,  txtTitle_,
        txtPrintDate_};
    // Each call links one pair, so the pairs must run from front to back; the loop stops when no
    // successor is left. Controls that start hidden are in the list too: focus skips them while
    // hidden, and they have their place once shown. A new control needs an entry here.
    for (auto it = tab_order.begin(); it + 1 != tab_order.end(); ++it) setTabOrder(*it, *(it + 1));

    // The design size: the central area at its design size plus the shell around it.
    resize(sizeHint().expandedTo(minimumSizeHint()));
}

// Radio buttons exclude one another within one parent, so each group box holds an independent
// choice: picking a form in Frame2 leaves the choices in Frame5 and Frame7 alone. Positions inside
// a group box count from that box, the others from the frame.
void FrmKP63370::Build_Criteria(QWidget* frame) {
    auto* Frame2 = Make<QGroupBox>(frame, QStringLiteral("Frame2"), QRect(6, 2, 556, 48),
                                   QStringLiteral("收費袋類別"));
    optTYPE_4_ = Make<QRadioButton>(Frame2, QStringLiteral("optTYPE_4"), QRect(10, 20, 100, 22),
                                    QStringLiteral("三聯單(套)"));
    optTYPE_4_->setChecked(true);
    optTYPE_3_ = Make<QRadioButton>(Frame2, QStringLiteral("optTYPE_3"), QRect(112, 20, 110, 22),
                                    QStringLiteral("三聯單(不套)"));
    optTYPE_1_ = Make<QRadioButton>(Frame2, QStringLiteral("optTYPE_1"), QRect(224, 20, 100, 22),
                                    QStringLiteral("套收費袋-1"));
    optTYPE_5_ = Make<QRadioButton>(Frame2, QStringLiteral("optTYPE_5"), QRect(326, 20, 100, 22),
                                    QStringLiteral("套收費袋-2"));
    chkTYPE_5_ = Make<QCheckBox>(Frame2, QStringLiteral("chkTYPE_5"), QRect(426, 20, 40, 22),
                                 QStringLiteral("直"));
    // Its place is kept free between the neighbours, from 426 to 466 with optTYPE_2 starting at
    // 468, so showing it moves nothing.
    chkTYPE_5_->setVisible(false);
    optTYPE_2_ = Make<QRadioButton>(Frame2, QStringLiteral("optTYPE_2"), QRect(468, 20, 84, 22),
                                    QStringLiteral("A4(左右)"));

    auto* Frame3 = Make<QGroupBox>(frame, QStringLiteral("Frame3"), QRect(6, 52, 184, 48),
                                   QStringLiteral(" 列印_期/月收"));
    // Check boxes, not radio buttons: the two ways of payment can be ticked together, and both
    // start ticked.
    chkFEE_WAY_1_ = Make<QCheckBox>(Frame3, QStringLiteral("chkFEE_WAY_1"), QRect(10, 20, 86, 22),
                                    QStringLiteral("每學期收"));
    chkFEE_WAY_1_->setChecked(true);
    chkFEE_WAY_2_ = Make<QCheckBox>(Frame3, QStringLiteral("chkFEE_WAY_2"), QRect(98, 20, 82, 22),
                                    QStringLiteral("每月/期收"));
    chkFEE_WAY_2_->setChecked(true);
    chkPREPAY_ = Make<QCheckBox>(Frame3, QStringLiteral("chkPREPAY"), QRect(150, 20, 44, 22),
                                 QStringLiteral("預收"));
    chkPREPAY_->setVisible(false);

    auto* Frame5 = Make<QGroupBox>(frame, QStringLiteral("Frame5"), QRect(194, 52, 240, 48),
                                   QStringLiteral("列印_費用方式"));
    optTOGETHER_Y_ =
        Make<QRadioButton>(Frame5, QStringLiteral("optTOGETHER_Y"), QRect(10, 20, 158, 22),
                           QStringLiteral("合併收費(幼園+才藝)"));
    optTOGETHER_Y_->setChecked(true);
    optTOGETHER_N_ = Make<QRadioButton>(Frame5, QStringLiteral("optTOGETHER_N"),
                                        QRect(170, 20, 66, 22), QStringLiteral("不合併"));

    auto* Frame7 = Make<QGroupBox>(frame, QStringLiteral("Frame7"), QRect(438, 52, 124, 48),
                                   QStringLiteral("學籍"));
    // Radio buttons in spite of their chk names: one of the two is chosen, never both.
    chkON_DUTY_ = Make<QRadioButton>(Frame7, QStringLiteral("chkON_DUTY"), QRect(8, 20, 50, 22),
                                     QStringLiteral("在籍"));
    chkON_DUTY_->setChecked(true);
    chkOFF_DUTY_ = Make<QRadioButton>(Frame7, QStringLiteral("chkOFF_DUTY"), QRect(62, 20, 56, 22),
                                      QStringLiteral("未在籍"));

    Label(frame, QStringLiteral("Label1"), QStringLiteral("月份："), QRect(6, 106, 44, 22));
    cboFEE_YM_ST_ = Make<QComboBox>(frame, QStringLiteral("cboFEE_YM_ST"), QRect(50, 105, 86, 24));
    cboFEE_YM_ST_->setEditable(true);
    // A month typed by hand stays in the edit field only; by default Enter would add it to the
    // list.
    cboFEE_YM_ST_->setInsertPolicy(QComboBox::NoInsert);
    // A hidden box on the same rectangle as the month combo box. 32767 is QLineEdit's own default
    // maximum, so it sets no tighter limit.
    txtFEE_YM_ST_ = Text_Box(frame, QStringLiteral("txtFEE_YM_ST"), QRect(50, 105, 86, 24), 32767);
    txtFEE_YM_ST_->setVisible(false);
    Label(frame, QStringLiteral("Label5"), QStringLiteral("姓名："), QRect(144, 106, 44, 22));
    txtNAME_CHI_ = Text_Box(frame, QStringLiteral("txtNAME_CHI"), QRect(188, 105, 136, 24), 20);
    Label(frame, QStringLiteral("Label6"), QStringLiteral("學生編號："), QRect(330, 106, 72, 22));
    txtSTUD_NO_ = Text_Box(frame, QStringLiteral("txtSTUD_NO"), QRect(402, 105, 100, 24), 20);

    Label(frame, QStringLiteral("Label2"), QStringLiteral("班級："), QRect(6, 136, 44, 22));
    // Hidden, and on the same rectangle as the read-only class box that the clerk sees.
    txtCLASS_KEY_ = Text_Box(frame, QStringLiteral("txtCLASS_KEY"), QRect(50, 134, 418, 40), 32767);
    txtCLASS_KEY_->setVisible(false);
    txtCLASS_NAME_CHI_ =
        Make<QPlainTextEdit>(frame, QStringLiteral("txtCLASS_NAME_CHI"), QRect(50, 134, 418, 40));
    txtCLASS_NAME_CHI_->setReadOnly(true);
    txtCLASS_NAME_CHI_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the box and follows the tab order instead of counting as text.
    txtCLASS_NAME_CHI_->setTabChangesFocus(true);
    // The index is part of the object name, so a lookup by name must include the "(0)".
    cmdSELECT_0_ = Make<QPushButton>(frame, QStringLiteral("cmdSELECT(0)"), QRect(472, 134, 30, 24),
                                     QStringLiteral("..."));
    cmdQuery_ = Make<QPushButton>(frame, QStringLiteral("cmdQuery"), QRect(508, 105, 54, 69),
                                  QStringLiteral("查詢"));

    // The telephone criterion lies beyond the frame's right edge, out of sight, as drawn.
    const int parked = kDesignArea.width() + 20;
    // parked is 900 + 20 = 920, so the label covers 920 to 964 and the box 964 to 1084, all
    // clipped by Frame1. Qt still counts both as visible, unlike the controls hidden with
    // setVisible.
    Label(frame, QStringLiteral("Label7"), QStringLiteral("電話："), QRect(parked, 106, 44, 22));
    txtCONT_TEL_H_1_ =
        Text_Box(frame, QStringLiteral("txtCONT_TEL_H_1"), QRect(parked + 44, 105, 120, 24), 20);
    // Out of sight, so the keyboard must not wander into it either.
    txtCONT_TEL_H_1_->setFocusPolicy(Qt::NoFocus);
}

// Sets the starting state only; Arrange_Print_Options later shows the message controls that the
// chosen printed form uses.
void FrmKP63370::Build_Messages(QWidget* frame) {
    Frame4_ = Make<QGroupBox>(frame, QStringLiteral("Frame4"), QRect(568, 2, 326, 474),
                              QStringLiteral("列印訊息"));
    cmdLOGO_ = Make<QPushButton>(Frame4_, QStringLiteral("cmdLOGO"), QRect(10, 20, 140, 26),
                                 QStringLiteral("☆設定校園資訊"));
    labhead_ = Label(Frame4_, QStringLiteral("labhead"), QStringLiteral("收費類別："),
                     QRect(6, 52, 80, 22));
    // Hidden together with cboHEAD; their row stays empty, so the rows below keep their places.
    labhead_->setVisible(false);
    cboHEAD_ = Make<QComboBox>(Frame4_, QStringLiteral("cboHEAD"), QRect(86, 51, 150, 24));
    cboHEAD_->setEditable(true);
    cboHEAD_->setInsertPolicy(QComboBox::NoInsert);
    cboHEAD_->setVisible(false);
    Label3_ = Label(Frame4_, QStringLiteral("Label3"), QStringLiteral("繳費期限："),
                    QRect(6, 80, 80, 22));
    txtFEE_DUE_DATE_ =
        Text_Box(Frame4_, QStringLiteral("txtFEE_DUE_DATE"), QRect(86, 79, 100, 24), 10);
    Label4_ = Label(Frame4_, QStringLiteral("Label4"), QStringLiteral("☆通知訊息："),
                    QRect(6, 108, 80, 22));
    // QLabel has no clicked signal, so a click has to be picked up from its mouse events; the hand
    // cursor and the tip tell the clerk that the caption can be pressed.
    Label4_->setCursor(Qt::PointingHandCursor);
    Label4_->setToolTip(QStringLiteral("按此維護通知訊息"));
    // Not editable, unlike the month and heading combo boxes: the clerk can only pick a listed
    // code.
    cboFEE_REMK_CODE_ =
        Make<QComboBox>(Frame4_, QStringLiteral("cboFEE_REMK_CODE"), QRect(86, 107, 230, 24));

    Frame6_ = Make<QGroupBox>(Frame4_, QStringLiteral("Frame6"), QRect(8, 134, 310, 234),
                              QStringLiteral("訊息備註顯示內容"));
    // Lines are 20 high at steps of 21, so the last one (i = 9) starts at 20 + 189 = 209 and ends
    // at 229, inside the frame's 234. The count must match the size of txtFEE_REMK_DESC_.
    for (int i = 0; i < 10; ++i) {
        QLineEdit* line = Text_Box(Frame6_, QStringLiteral("txtFEE_REMK_DESC(%1)").arg(i),
                                   QRect(8, 20 + i * 21, 294, 20), 20);
        line->setFrame(false);
        // Disabled boxes take neither typing nor focus, which is why they are missing from the tab
        // order.
        line->setEnabled(false);
        // Display boxes: readable although disabled.
        QPalette palette = line->palette();
        palette.setColor(QPalette::Disabled, QPalette::Text,
                         palette.color(QPalette::Active, QPalette::Text));
        line->setPalette(palette);
        txtFEE_REMK_DESC_[i] = line;
    }
    Build_Special_Edition(Frame4_);
}

void FrmKP63370::Build_Special_Edition(QWidget* frame) {
    frmII_ = Make<QGroupBox>(frame, QStringLiteral("frmII"), QRect(8, 370, 310, 98),
                             kSpecialCampus + QStringLiteral("專用"));
    // Hides everything inside as well. Label9 and txtTitle are also hidden on their own, so
    // showing this frame does not bring them back; they must be shown separately.
    frmII_->setVisible(false);
    optTYPE_II_1_ = Make<QRadioButton>(frmII_, QStringLiteral("optTYPE_II_1"),
                                       QRect(10, 20, 76, 22), QStringLiteral("收費袋"));
    optTYPE_II_2_ = Make<QRadioButton>(frmII_, QStringLiteral("optTYPE_II_2"),
                                       QRect(92, 20, 64, 22), QStringLiteral("收據"));
    // Exclusive with optTYPE_II_1 only; the choice in Frame2 is not affected.
    optTYPE_II_2_->setChecked(true);
    Label(frmII_, QStringLiteral("Label8"), QStringLiteral("經收人姓名："), QRect(4, 45, 88, 22));
    txtEMP_NAME_ = Text_Box(frmII_, QStringLiteral("txtEMP_NAME"), QRect(92, 44, 96, 24), 10);
    Label9_ =
        Label(frmII_, QStringLiteral("Label9"), QStringLiteral("抬頭："), QRect(190, 45, 44, 22));
    Label9_->setVisible(false);
    txtTitle_ = Text_Box(frmII_, QStringLiteral("txtTitle"), QRect(234, 44, 68, 24), 10);
    txtTitle_->setVisible(false);
    Label(frmII_, QStringLiteral("Label10"), QStringLiteral("列印日期："), QRect(4, 70, 88, 22));
    txtPrintDate_ = Text_Box(frmII_, QStringLiteral("txtPrintDate"), QRect(92, 69, 96, 24), 10);
}

}  // namespace kp::notice
