// How much ReportStatus costs per step of a long run: a main form of typical size (criteria
// fields, option buttons, a student grid of 500 rows) shows "資料查詢中... n/N" for every
// student, and each text is painted at once. Prints the time per call.

#include "platform/widgets/flex_grid.h"
#include "shared/ui/main_shell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QRadioButton>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    kp::ui::MainShell shell(kp::ui::Notice_Shell_Settings());
    QWidget* area = shell.Central_Area();
    for (int i = 0; i < 30; ++i) {
        (new QLineEdit(QStringLiteral("欄位%1").arg(i), area))
            ->setGeometry(10 + (i % 3) * 150, 10 + (i / 3) * 28, 140, 24);
        (new QRadioButton(QStringLiteral("選項%1").arg(i), area))
            ->setGeometry(470, 10 + i * 14, 120, 14);
    }
    auto* grid = new kp::platform::FlexGrid(area);
    grid->Set_Format_String(QStringLiteral(
        "^序號|^選擇|<班級編號    |<班級名稱               |<學生編號  |<學生姓名  "));
    grid->Set_Rows(501);
    for (int row = 1; row <= 500; ++row) {
        grid->Set_Text_Matrix(row, 0, QString::number(row));
        grid->Set_Text_Matrix(row, 5, QStringLiteral("王小明"));
    }
    grid->setGeometry(10, 300, 580, 260);
    shell.resize(1024, 700);
    shell.show();
    app.processEvents();

    const int steps = 2000;
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i <= steps; ++i) {
        shell.ReportStatus(QStringLiteral("資料查詢中... %1/%2").arg(i).arg(steps));
    }
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    std::printf("ReportStatus on a form of typical size: %d steps in %.0f ms, %.3f ms a step\n",
                steps, ms, ms / steps);
    return 0;
}
