/*
 * Sets up the heap and display scaling before the application object exists, then shows the main
 * window and runs the event loop.
 */
#include "displayscaling.h"
#include "platform/desktopfont.h"
#include "platform/recordingheap.h"
#include "widget.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    Platform::prepareRecordingHeap();
    DisplayScaling::enable();
    QApplication app(argc, argv);
    Platform::useDesktopFont();
    Widget window;
    window.show();
    return app.exec();
}
