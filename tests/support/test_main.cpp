// The main of test programs that reach databases: Qt SQL wants a QCoreApplication, and the
// program context closes its connection when the application ends.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
