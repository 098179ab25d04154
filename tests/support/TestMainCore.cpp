// Shared main for suites that need an event loop but no window.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Suites find their data files through these, also when run by hand.
    if (qEnvironmentVariableIsEmpty("PARLEVOX_SOURCE_DIR"))
        qputenv("PARLEVOX_SOURCE_DIR", PARLEVOX_SOURCE_DIR);
    if (qEnvironmentVariableIsEmpty("PARLEVOX_BINARY_DIR"))
        qputenv("PARLEVOX_BINARY_DIR", PARLEVOX_BINARY_DIR);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
