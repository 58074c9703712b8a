// The least a Qt program can do to put a window of the console's size on screen: an
// application object and an empty main window, shown. The start benchmark times the real
// program against this one, watched from outside in the same way.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(1000, 660); // the console window's first size
    window.show();
    return QApplication::exec();
}
