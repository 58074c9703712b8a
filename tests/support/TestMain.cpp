#include <QApplication>

#include <gtest/gtest.h>

// One GUI application object for every test program: coroutines need its event loop and
// the password alert and panels need a widget application. Tests draw offscreen unless a
// display is chosen on purpose.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
