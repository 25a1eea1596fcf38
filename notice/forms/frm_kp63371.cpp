#include "frm_kp63371.h"

#include "platform/widgets/typing_limit.h"
#include "receipt_picture.h"
#include "shared/base/messages.h"
#include "shared/ui/button_keys.h"
#include "shared/ui/field_conventions.h"
#include "shared/ui/window_placement.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace kp::notice {
namespace {

QLineEdit* Box(QWidget* parent, const QString& name, const QRect& place, double points) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    // REMK.TXT's lines are loaded and saved whole, hidden ones too; only typing stops at 50.
    platform::Limit_Typing(box, 50);
    box->setGeometry(place);
    QFont font = box->font();
    font.setPointSizeF(points);
    box->setFont(font);
    return box;
}

}  // namespace

FrmKP63371::FrmKP63371(const QString& app_dir, bool show_title, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      app_dir_(app_dir) {
    using L = ReceiptLayout;
    setObjectName(QStringLiteral("frmKP63371"));
    setWindowTitle(QStringLiteral("設定校園資訊"));
    setModal(true);
    setFixedSize(L::kSize);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picReceipt"));
    picture->setPixmap(QPixmap::fromImage(Draw_Sample_Receipt()));
    picture->setGeometry(QRect(QPoint(0, 0), L::kSize));

    // Created in tab order: the remarks first, as the clerk fills them most.
    for (int i = 0; i < 3; ++i)
        remarks_[i] = Box(this, QStringLiteral("txtREMK_%1").arg(i + 1), L::kRemarks[i], 9.75);
    for (int i = 0; i < 4; ++i)
        heads_[i] =
            Box(this, QStringLiteral("txtHEAD_%1").arg(i + 1), L::kHeads[i], i == 3 ? 8.25 : 9.75);
    heads_[0]->setVisible(false);
    title_ = Box(this, QStringLiteral("txtTitle"), L::kTitle, 14.25);
    title_->setAlignment(Qt::AlignCenter);
    title_->setVisible(show_title);

    auto* save = new QPushButton(QStringLiteral("存檔離開"), this);
    save->setObjectName(QStringLiteral("Command4"));
    save->setGeometry(L::kSaveButton);
    // Not the dialog's default, so that Enter in a box does not save and close; Enter on the
    // focused button presses it all the same.
    save->setAutoDefault(false);
    ui::Enter_Presses_Focused_Button(this);
    connect(save, &QPushButton::clicked, this, &FrmKP63371::Command4_Click);

    // The remark lines move with Enter, Up and Down; there is no status bar to clear.
    auto* conventions = new ui::FieldConventions([] {}, this);
    for (QLineEdit* remark : remarks_) conventions->Watch(remark);

    ui::Center_Form(this);
    // A file that cannot be read leaves the boxes empty, as a missing one does.
    if (const Expected<CampusLines> campus = Read_Campus_Lines(app_dir_)) {
        for (int i = 0; i < 3; ++i) remarks_[i]->setText(campus->remarks[i]);
        for (int i = 0; i < 4; ++i) heads_[i]->setText(campus->headers[i]);
        title_->setText(campus->title.value_or(QString()));
    }
}

CampusLines FrmKP63371::Boxes() const {
    CampusLines campus;
    for (int i = 0; i < 3; ++i) campus.remarks[i] = remarks_[i]->text();
    for (int i = 0; i < 4; ++i) campus.headers[i] = heads_[i]->text();
    campus.title = title_->text();
    return campus;
}

Status FrmKP63371::Save_Campus_Info() { return Save_Campus_Lines(app_dir_, Boxes()); }

void FrmKP63371::Command4_Click() {
    if (const Status saved = Save_Campus_Info(); !saved) {
        // The texts are kept only in an existing REMK.TXT: without it, say so rather than let
        // "存檔離開" look as if it had saved them. After a failed write, closing would lose
        // what the clerk typed; stay open so it can be retried.
        const bool retry = saved.error().code != ErrorCode::NothingToDo;
        Show_Message(saved.error().message, windowTitle(),
                     retry ? MessageIcon::Exclamation : MessageIcon::Information);
        if (retry) return;
    }
    accept();
}

// No close box and no Escape: "存檔離開" is the only way back.
void FrmKP63371::closeEvent(QCloseEvent* event) {
    if (result() == QDialog::Accepted)
        event->accept();
    else
        event->ignore();
}

void FrmKP63371::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kp::notice
