#include "displayscaling.h"
#include "widget.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    DisplayScaling::enable();
    QApplication app(argc, argv);
    Widget window;
    window.show();
    return app.exec();
}
