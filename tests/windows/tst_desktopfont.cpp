#include "platform/desktopfont.h"

#include <QApplication>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <windows.h>

#include <memory>
#include <vector>

// The program's text under Windows: every widget in the face that Windows
// draws its message font with, at that font's size, whatever fonts the
// system has. Where MV_EXPECTED_FACE is set it names the face that the run's
// Wine prefix must give.

namespace {

struct MessageFont
{
    QString face;
    qreal points = 0;
};

MessageFont windowsMessageFont()
{
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        return {};
    HDC screen = GetDC(nullptr);
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    HGDIOBJ previous = SelectObject(screen, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(screen, LF_FACESIZE, face);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    SelectObject(screen, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return {QString::fromWCharArray(face), qAbs(metrics.lfMessageFont.lfHeight) * 72.0 / dpi};
}

} // namespace

class TestDesktopFont : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void widgetsShowTheMessageFontsFace()
    {
        const MessageFont windows = windowsMessageFont();
        QVERIFY(!windows.face.isEmpty());
        const QString expected = qEnvironmentVariable("MV_EXPECTED_FACE");
        if (!expected.isEmpty())
            QCOMPARE(windows.face, expected);

        Platform::useDesktopFont();
        std::vector<std::unique_ptr<QWidget>> widgets;
        widgets.emplace_back(new QLabel);
        widgets.emplace_back(new QTableView);
        widgets.emplace_back(new QHeaderView(Qt::Horizontal));
        widgets.emplace_back(new QMenu);
        widgets.emplace_back(new QStatusBar);
        widgets.emplace_back(new QToolButton);
        for (const auto &widget : widgets) {
            const QFontInfo shown(widget->font());
            const QString what = QStringLiteral("%1: %2 %3 pt, Windows draws its message font in %4 %5 pt")
                                     .arg(QLatin1String(widget->metaObject()->className()), shown.family())
                                     .arg(shown.pointSizeF()).arg(windows.face).arg(windows.points);
            QVERIFY2(shown.family() == windows.face, qPrintable(what));
            QVERIFY2(qAbs(shown.pointSizeF() - windows.points) < 0.5, qPrintable(what));
        }
    }
};

QTEST_MAIN(TestDesktopFont)
#include "tst_desktopfont.moc"
