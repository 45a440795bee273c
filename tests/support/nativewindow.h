#pragma once

#include <QRect>
#include <QSize>

class QWidget;

// The size of the window's client area in the display's own pixels, as the
// platform reports it (on Windows the native window's client rectangle).
QSize nativeClientSize(QWidget *window);

// The window's frame and the work area of the screen it is on, in the
// display's own pixels, as the platform reports them (on Windows the native
// window's rectangle and its monitor's work area).
QRect nativeFrameGeometry(QWidget *window);
QRect nativeWorkArea(QWidget *window);

// Whether the platform draws the process's windows at the display's own
// resolution, rather than stretching a picture drawn at 96 DPI.
bool drawsAtDisplayResolution();
