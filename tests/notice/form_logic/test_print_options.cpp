// Which message controls each printed form shows.

#include "notice/form_logic/print_options.h"

#include <QTest>

#include <initializer_list>

using kp::notice::MessageControls;
using kp::notice::PrintedFormOptions;

// Each row picks printed-form buttons and names the five message controls that must be visible for
// them. The arrangement is computed from the options alone, so no window is needed. The three-part
// forms show the logo and category but no due date, and they win when a receipt form is chosen at
// the same time.
Q_DECLARE_METATYPE(PrintedFormOptions)
Q_DECLARE_METATYPE(MessageControls)

namespace {

using Option = bool PrintedFormOptions::*;

// Options with exactly the named buttons chosen (the defaults choose two).
PrintedFormOptions Only(std::initializer_list<Option> chosen) {
    // Starts from the defaults, in which optTYPE_4 and optTYPE_II_2 are set. Unless both are
    // cleared, the three-part form would stay chosen in each row and decide the result.
    PrintedFormOptions options;
    options.optTYPE_4 = options.optTYPE_II_2 = false;
    // Each option is a pointer to a member, so the table can name a button without a setter for
    // it.
    for (Option option : chosen) options.*option = true;
    return options;
}

}  // namespace

class TestPrintOptions : public QObject {
    Q_OBJECT
private slots:
    void visibility_data() {
        QTest::addColumn<PrintedFormOptions>("chosen");
        QTest::addColumn<MessageControls>("shown");
        //                         logo   category due    code   lines
        QTest::newRow("三聯單(套)") << Only({&PrintedFormOptions::optTYPE_4})
                                    << MessageControls{true, true, false, true, true};
        QTest::newRow("三聯單(不套)") << Only({&PrintedFormOptions::optTYPE_3})
                                      << MessageControls{true, true, false, true, true};
        // This form shows none of the controls, while the next one, 套收費袋-1, keeps the code and the
        // lines.
        QTest::newRow("套收費袋-2") << Only({&PrintedFormOptions::optTYPE_5})
                                    << MessageControls{false, false, false, false, false};
        QTest::newRow("套收費袋-1") << Only({&PrintedFormOptions::optTYPE_1})
                                    << MessageControls{false, false, false, true, true};
        // The due date is shown for this form and the two after it, 收費袋 and 收據.
        QTest::newRow("A4(左右)") << Only({&PrintedFormOptions::optTYPE_2})
                                  << MessageControls{false, false, true, true, true};
        QTest::newRow("收費袋") << Only({&PrintedFormOptions::optTYPE_II_1})
                                << MessageControls{false, false, true, true, true};
        QTest::newRow("收據") << Only({&PrintedFormOptions::optTYPE_II_2})
                              << MessageControls{false, false, true, true, true};
        // At start the special edition has 三聯單(套) and 收據 chosen: the three-part row wins.
        QTest::newRow("三聯單(套) and 收據")
            << Only({&PrintedFormOptions::optTYPE_4, &PrintedFormOptions::optTYPE_II_2})
            << MessageControls{true, true, false, true, true};
    }
    void visibility() {
        QFETCH(PrintedFormOptions, chosen);
        QFETCH(MessageControls, shown);
        // Compares the whole set at once, so each of the five flags has to agree.
        QVERIFY(kp::notice::Arrange_Print_Options(chosen) == shown);
    }
};

QTEST_APPLESS_MAIN(TestPrintOptions)
#include "test_print_options.moc"
