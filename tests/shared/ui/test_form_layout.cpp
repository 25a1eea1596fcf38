// The proportional layout on real widgets under the offscreen platform (96 dpi: 15 twips to
// the pixel). The design form is 11880 × 6930 twips (792 × 462 pixels) with controls at
// whole-pixel twips, so doubling and halving are exact.

#include "shared/ui/form_layout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>

#include <map>

using kp::ui::FormLayout;

namespace {

constexpr int kDesignWidth = 792;    // 11880 twips
constexpr int kDesignHeight = 462;   // 6930 twips
constexpr int kParkedLeft = -74400;  // 600 twips right of the parking place

QRect Pixels(const QRect& twips) {
    return {twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15};
}

template <typename W>
W* Place(QWidget* parent, const char* name, const QRect& twips) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(Pixels(twips));
    return w;
}

// A main form drawn the way the programs' forms are: controls at fixed places, a frame with a
// control inside, a grid, a combo box, a parked control, and what the layout must leave alone.
class DesignForm : public QWidget {
public:
    explicit DesignForm(FormLayout layout = FormLayout()) : layout_(layout) {
        resize(kDesignWidth, kDesignHeight);
        Place<QLineEdit>(this, "txtFEE_YM", {1200, 600, 1500, 300});
        Place<QComboBox>(this, "cboClass", {3000, 600, 1800, 300});
        auto* grid = Place<QTableWidget>(this, "grdData", {240, 1200, 9000, 3000});
        grid->setColumnCount(3);
        grid->setRowCount(4);
        grid->setColumnWidth(0, 100);  // 1500 twips
        grid->setColumnWidth(1, 200);  // 3000 twips
        grid->setColumnWidth(2, 50);   // 750 twips
        auto* frame = Place<QGroupBox>(this, "fraOption", {9600, 1200, 1800, 1800});
        Place<QCheckBox>(frame, "chkAll", {120, 300, 1200, 300});
        Place<QPushButton>(this, "cmdHidden", {kParkedLeft, 4500, 1200, 450});

        auto* line = Place<QFrame>(this, "linTop", {0, 4800, 11880, 30});
        line->setFrameShape(QFrame::HLine);
        Place<QStatusBar>(this, "stbStatus", {0, 6570, 11880, 360});
        Place<QWidget>(this, "ImageList3", {0, 0, 480, 480});
        auto* dialog = new QDialog(this);
        dialog->setObjectName(QStringLiteral("dlgCommon"));
        dialog->setGeometry(10, 10, 100, 80);
    }

    FormLayout& Layout() { return layout_; }

    template <typename W = QWidget>
    W* Control(const char* name) {
        return findChild<W*>(QString::fromLatin1(name));
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        layout_.Resize_Form(*this);
    }

private:
    FormLayout layout_;
};

// Every named control's pixel geometry (Qt's inner parts of controls left out).
std::map<QString, QRect> Geometries(const QWidget& form) {
    std::map<QString, QRect> all;
    for (const QWidget* w : form.findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) all[name] = w->geometry();
    }
    return all;
}

QList<int> Column_Widths(QTableWidget* grid) {
    QList<int> widths;
    for (int i = 0; i < grid->columnCount(); ++i) widths << grid->columnWidth(i);
    return widths;
}

bool Resize_To(QWidget& form, int width, int height) {
    form.resize(width, height);
    QCoreApplication::processEvents();
    return form.size() == QSize(width, height);
}

// The form loaded and shown at its design size, its first rescale done.
void Load_And_Show(DesignForm& form) {
    form.Layout().Save_Form_Layout(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!form.Layout().First_Rescale_Pending());
}

}  // namespace

class TestFormLayout : public QObject {
    Q_OBJECT
private slots:
    void savesDesignSize() {
        DesignForm form;
        form.Layout().Resize_Form(form);  // before Save_Form_Layout: nothing
        QCOMPARE(form.Control("txtFEE_YM")->geometry(), QRect(80, 40, 100, 20));
        form.Layout().Save_Form_Layout(form);
        QCOMPARE(form.Layout().Minimum_Width(), 11880);
        QCOMPARE(form.Layout().Minimum_Height(), 6930);
        QCOMPARE(form.Layout().Last_Width(), 11880);
        QCOMPARE(form.Layout().Last_Height(), 6930);
        QVERIFY(form.Layout().First_Rescale_Pending());
    }

    void scalesAndScalesBack_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("maximised to twice the size") << 2 * kDesignWidth << 2 * kDesignHeight;
        QTest::newRow("half again as wide") << kDesignWidth * 3 / 2 << kDesignHeight;
        QTest::newRow("twice as high") << kDesignWidth << 2 * kDesignHeight;
    }

    void scalesAndScalesBack() {
        QFETCH(int, width);
        QFETCH(int, height);
        const double fx = double(width) / kDesignWidth;
        const double fy = double(height) / kDesignHeight;
        DesignForm form;
        Load_And_Show(form);
        const auto design = Geometries(form);
        auto* grid = form.Control<QTableWidget>("grdData");
        const int combo_height = form.Control("cboClass")->height();

        QVERIFY(Resize_To(form, width, height));
        QCOMPARE(form.Layout().Last_Width(), width * 15);
        QCOMPARE(form.Layout().Last_Height(), height * 15);
        const auto scaled = [&](const QRect& twips) {
            return QRect(qRound(fx * twips.x()), qRound(fy * twips.y()), qRound(fx * twips.width()),
                         qRound(fy * twips.height()));
        };
        auto& layout = form.Layout();
        // A one-line text box keeps its height, as the combo boxes do.
        const auto keeping_height = [&](const QRect& twips) {
            return QRect(scaled(twips).topLeft(), QSize(scaled(twips).width(), twips.height()));
        };
        QCOMPARE(layout.Twips_Of(*form.Control("txtFEE_YM")),
                 keeping_height({1200, 600, 1500, 300}));
        QCOMPARE(layout.Twips_Of(*form.Control("grdData")), scaled({240, 1200, 9000, 3000}));
        QCOMPARE(layout.Twips_Of(*form.Control("fraOption")), scaled({9600, 1200, 1800, 1800}));
        // Inside the frame, relative to it.
        QCOMPARE(layout.Twips_Of(*form.Control("chkAll")), scaled({120, 300, 1200, 300}));
        QCOMPARE(form.Control("txtFEE_YM")->geometry(),
                 Pixels(keeping_height({1200, 600, 1500, 300})));
        QCOMPARE(layout.Column_Twips_Of(*grid),
                 (std::vector<int>{qRound(fx * 1500), qRound(fx * 3000), qRound(fx * 750)}));
        QCOMPARE(Column_Widths(grid),
                 (QList<int>{qRound(fx * 100), qRound(fx * 200), qRound(fx * 50)}));

        // The combo box grows in width only.
        const QRect combo = layout.Twips_Of(*form.Control("cboClass"));
        QCOMPARE(combo.width(), qRound(fx * 1800));
        QCOMPARE(combo.y(), qRound(fy * 600));
        QCOMPARE(form.Control("cboClass")->height(), combo_height);

        // Parked: the same distance from −75000 twips, scaled.
        const QRect parked = layout.Twips_Of(*form.Control("cmdHidden"));
        QCOMPARE(parked.x(), qRound(fx * 600) - 75000);
        QVERIFY(form.Control("cmdHidden")->geometry().right() < 0);

        QVERIFY(Resize_To(form, kDesignWidth, kDesignHeight));
        QCOMPARE(Geometries(form), design);
        QCOMPARE(Column_Widths(grid), (QList<int>{100, 200, 50}));
    }

    void leavesSkippedWidgetsAlone() {
        DesignForm form;
        Load_And_Show(form);
        const auto design = Geometries(form);
        QVERIFY(Resize_To(form, 2 * kDesignWidth, 2 * kDesignHeight));
        const auto grown = Geometries(form);
        for (const char* name : {"stbStatus", "ImageList3", "linTop", "dlgCommon"}) {
            QCOMPARE(grown.at(QString::fromLatin1(name)), design.at(QString::fromLatin1(name)));
        }
        QVERIFY(grown.at(QStringLiteral("txtFEE_YM")) != design.at(QStringLiteral("txtFEE_YM")));
    }

    void ignoresSizesBelowDesign() {
        DesignForm form;
        Load_And_Show(form);
        const auto design = Geometries(form);
        QVERIFY(Resize_To(form, 600, 400));
        QCOMPARE(Geometries(form), design);
        QVERIFY(Resize_To(form, 2 * kDesignWidth, 400));  // one side below is enough
        QCOMPARE(Geometries(form), design);
        QCOMPARE(form.Layout().Last_Width(), 11880);
        QCOMPARE(form.Layout().Last_Height(), 6930);

        // Growing again scales from the size before the shrink.
        QVERIFY(Resize_To(form, 2 * kDesignWidth, 2 * kDesignHeight));
        QCOMPARE(form.Control("txtFEE_YM")->geometry(), QRect(160, 80, 200, 20));
        QCOMPARE(Column_Widths(form.Control<QTableWidget>("grdData")), (QList<int>{200, 400, 100}));
    }

    void minimiseAndRestoreChangeNothing() {
        DesignForm form;
        Load_And_Show(form);
        const auto design = Geometries(form);
        form.showMinimized();
        QCoreApplication::processEvents();
        QVERIFY(form.isMinimized());
        // A size change while minimised is no rescale, whatever the size.
        QVERIFY(Resize_To(form, 2 * kDesignWidth, 2 * kDesignHeight));
        QCOMPARE(Geometries(form), design);
        form.showNormal();
        QVERIFY(Resize_To(form, kDesignWidth, kDesignHeight));
        QCOMPARE(Geometries(form), design);
        QCOMPARE(form.Layout().Last_Width(), 11880);
    }

    void firstRescaleAdaptsToTheScreen() {
        // A screen of 120 dpi has 12 twips to the pixel: the design shrinks to four fifths
        // once, at the first rescale, and later rescales follow the window only.
        DesignForm form(FormLayout(QPointF(12, 12)));
        Load_And_Show(form);
        QCOMPARE(form.Layout().Twips_Of(*form.Control("txtFEE_YM")), QRect(960, 480, 1200, 300));
        QVERIFY(Resize_To(form, 2 * kDesignWidth, 2 * kDesignHeight));
        QCOMPARE(form.Layout().Twips_Of(*form.Control("txtFEE_YM")), QRect(1920, 960, 2400, 300));
    }

    void roundsToWholeTwips() {
        DesignForm form;
        Load_And_Show(form);
        QWidget* field = form.Control("txtFEE_YM");
        // 1200 × 793/792 = 1201.5 twips: held as 1202, shown at 80 pixels as before.
        QVERIFY(Resize_To(form, kDesignWidth + 1, kDesignHeight));
        QCOMPARE(form.Layout().Twips_Of(*field).x(), 1202);
        QCOMPARE(field->x(), 80);
        // 1202 × 792/793 = 1200.48: back at 1200, not adrift.
        QVERIFY(Resize_To(form, kDesignWidth, kDesignHeight));
        QCOMPARE(form.Layout().Twips_Of(*field).x(), 1200);
        // Many one-pixel steps up and back leave the design in place.
        for (int w = kDesignWidth + 1; w <= kDesignWidth + 40; ++w) {
            QVERIFY(Resize_To(form, w, kDesignHeight));
        }
        for (int w = kDesignWidth + 39; w >= kDesignWidth; --w) {
            QVERIFY(Resize_To(form, w, kDesignHeight));
        }
        QCOMPARE(field->geometry(), QRect(80, 40, 100, 20));
    }

    void takesMovedControlsFromWhereTheyStand() {
        DesignForm form;
        Load_And_Show(form);
        QWidget* button = form.Control("cmdHidden");
        button->move(300, 300);  // the form shows a parked control
        QVERIFY(Resize_To(form, 2 * kDesignWidth, 2 * kDesignHeight));
        QCOMPARE(button->pos(), QPoint(600, 600));
    }

    void mainWindowAreaScalesWithinItsLayout() {
        // The shell's shape: toolbars and status bar placed by the main window, the form's
        // controls on the central area, a row of buttons in a Qt layout.
        struct Shell : QMainWindow {
            FormLayout layout;
            void resizeEvent(QResizeEvent* event) override {
                QMainWindow::resizeEvent(event);
                layout.Resize_Form(*this);
            }
        } shell;
        shell.resize(kDesignWidth, kDesignHeight);
        QToolBar* toolbar = shell.addToolBar(QStringLiteral("Toolbar1"));
        toolbar->addAction(QStringLiteral("查詢"));
        shell.setStatusBar(new QStatusBar);
        shell.statusBar()->setObjectName(QStringLiteral("stbStatus"));
        auto* central = new QWidget;
        shell.setCentralWidget(central);
        QWidget* field = Place<QLineEdit>(central, "txtSTUD_NO", {1200, 600, 1500, 300});
        auto* row = Place<QWidget>(central, "fraButtons", {1200, 1500, 3000, 450});
        auto* row_layout = new QHBoxLayout(row);
        auto* ok = new QPushButton(QStringLiteral("確定"));
        row_layout->addWidget(ok);

        shell.layout.Save_Form_Layout(shell);
        shell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shell));
        const int toolbar_height = toolbar->height();
        const int status_height = shell.statusBar()->height();

        QVERIFY(Resize_To(shell, 2 * kDesignWidth, 2 * kDesignHeight));
        QCOMPARE(field->geometry(), QRect(160, 80, 200, 20));
        QCOMPARE(row->geometry(), QRect(160, 200, 400, 60));
        QTRY_COMPARE(ok->width(), row_layout->contentsRect().width());
        QCOMPARE(toolbar->height(), toolbar_height);
        QCOMPARE(shell.statusBar()->height(), status_height);
        QCOMPARE(shell.statusBar()->width(), shell.width());
    }
};

QTEST_MAIN(TestFormLayout)
#include "test_form_layout.moc"
