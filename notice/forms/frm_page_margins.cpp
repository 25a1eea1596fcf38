// The page-margins dialog.

#include "notice/forms/frm_page_margins.h"

#include "platform/widgets/typing_limit.h"
#include "shared/base/messages.h"
#include "shared/ui/field_conventions.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kp::notice {

// Starts in the default state: the box ticked, the four margins at 0.00 and disabled.
FrmPageMargins::FrmPageMargins(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("邊界設定"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    auto* grid = new QGridLayout;
    // The order top, left, right, bottom fixes the indexes of boxes_. Texts and the refusal
    // handling in cmdOK_Click rely on it, so both arrays and those two must change together.
    const char16_t* labels[] = {u"上邊界：", u"左邊界：", u"右邊界：", u"下邊界："};
    const char* names[] = {"txtTop", "txtLeft", "txtRight", "txtBottom"};
    for (int i = 0; i < 4; ++i) {
        auto* box = new QLineEdit(QStringLiteral("0.00"));
        box->setObjectName(QLatin1String(names[i]));
        box->setAlignment(Qt::AlignRight);
        platform::Limit_Typing(box, 5);
        box->setEnabled(false);
        // Lets eventFilter see the focus entering and leaving each box.
        box->installEventFilter(this);
        boxes_[i] = box;
        auto* label = new QLabel(QString::fromUtf16(labels[i]));
        label->setBuddy(box);
        grid->addWidget(label, i, 0);
        grid->addWidget(box, i, 1);
        grid->addWidget(new QLabel(QStringLiteral("cm")), i, 2);
    }
    chkDefault_ = new QCheckBox(QStringLiteral("使用預設邊界"));
    chkDefault_->setObjectName(QStringLiteral("chkDefault"));
    chkDefault_->setChecked(true);
    // clicked fires for the user's action only; setChecked in code would not run the handler.
    connect(chkDefault_, &QCheckBox::clicked, this, &FrmPageMargins::chkDefault_Click);

    cmdOK_ = new QPushButton(QStringLiteral("確定"));
    cmdOK_->setObjectName(QStringLiteral("cmdOK"));
    cmdOK_->setDefault(true);
    cmdCancel_ = new QPushButton(QStringLiteral("取消"));
    cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK_, &QPushButton::clicked, this, &FrmPageMargins::cmdOK_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(chkDefault_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Acts on the focus change and then passes the event on, so the box still handles it itself.
bool FrmPageMargins::eventFilter(QObject* watched, QEvent* event) {
    if (auto* box = qobject_cast<QLineEdit*>(watched)) {
        // Typing replaces the text, as in the forms' other boxes: with the caret before
        // "0.00", "1.5" would read 10.00.
        if (event->type() == QEvent::FocusIn) ui::Select_All_On_Entry(box);
        if (event->type() == QEvent::FocusOut) box->setText(Margin_Text(box->text()));
    }
    return QDialog::eventFilter(watched, event);
}

// Ticking discards typed margins and locks the boxes; clearing the tick unlocks them with their
// texts unchanged, so they start from 0.00.
void FrmPageMargins::chkDefault_Click() {
    const bool use_default = chkDefault_->isChecked();
    for (QLineEdit* box : boxes_) {
        if (use_default) box->setText(QStringLiteral("0.00"));
        box->setEnabled(!use_default);
    }
}

MarginTexts FrmPageMargins::Texts() const {
    return MarginTexts{boxes_[0]->text(), boxes_[1]->text(), boxes_[2]->text(), boxes_[3]->text()};
}

void FrmPageMargins::cmdOK_Click() {
    // Enter in a box accepts without the box losing the focus: format it as leaving would.
    for (QLineEdit* box : boxes_) {
        if (box->hasFocus()) box->setText(Margin_Text(box->text()));
    }
    // A refusal keeps the dialog open and leaves result_ untouched. The refused box gets the focus
    // after the message is closed, with its text selected so that typing replaces it.
    if (const auto refusal = Check_Margins(Texts())) {
        Show_Message(refusal->message, QStringLiteral("檢查"), MessageIcon::Information);
        QLineEdit* box = boxes_[static_cast<int>(refusal->box)];
        box->setFocus();
        box->selectAll();
        return;
    }
    // Must be stored before accept, which ends exec and lets Show_Page_Margins read it.
    result_ = Accepted_Margins(chkDefault_->isChecked(), Texts());
    accept();
}

// The return code of exec is not needed: only cmdOK_Click stores a new result, so after a cancel
// the caller gets the one the dialog started with.
MarginResult Show_Page_Margins(QWidget* parent) {
    FrmPageMargins dialog(parent);
    dialog.exec();
    return dialog.Margin_Result();
}

}  // namespace kp::notice
