// Shared main for widget suites; CTest sets QT_QPA_PLATFORM=offscreen.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Suites find their data files through these, also when run by hand.
    if (qEnvironmentVariableIsEmpty("PARLEVOX_SOURCE_DIR"))
        qputenv("PARLEVOX_SOURCE_DIR", PARLEVOX_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("PARLEVOX_BINARY_DIR"))
        qputenv("PARLEVOX_BINARY_DIR", PARLEVOX_BINARY_DIR);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
