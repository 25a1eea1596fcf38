// The engine tests' main: a QCoreApplication first, as in the programs, so that Qt's ODBC
// layer converts SQL texts with the process's locale set.

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
