#include "desktopfont.h"

#include <QApplication>
#include <QFont>

#include <windows.h>

namespace Platform {

// Qt 5 asks for "MS Shell Dlg 2", a name that Windows maps to an installed
// face (Tahoma). Where that face is missing, as in a Wine prefix without
// Wine's own fonts, Qt falls back to the first family it knows, a serif one
// there, in every widget. GDI's own choice for the message font is a face
// that is installed; the program takes that face at the message font's size,
// for all its widgets.
void useDesktopFont()
{
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        return;
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    HFONT message = CreateFontIndirectW(&metrics.lfMessageFont);
    HGDIOBJ previous = SelectObject(screen, message);
    wchar_t face[LF_FACESIZE] = {};
    const int faceLength = GetTextFaceW(screen, LF_FACESIZE, face);
    SelectObject(screen, previous);
    DeleteObject(message);
    ReleaseDC(nullptr, screen);
    if (faceLength <= 1 || dpi <= 0)
        return;
    QFont font = QApplication::font();
    font.setFamily(QString::fromWCharArray(face));
    if (metrics.lfMessageFont.lfHeight != 0)
        font.setPointSizeF(qAbs(metrics.lfMessageFont.lfHeight) * 72.0 / dpi);
    QApplication::setFont(font);
}

} // namespace Platform
