// The settings reader over arbitrary options.xml contents, restoring into the
// main window's widget tree and a stand-in for the meter plug-in's settings.
//
// Checked besides memory safety: whatever was restored, the file written
// afterwards reads back to the same four acquisition settings.
#include "settingsfile.h"
#include "ui_widget.h"

#include <imydmm.h>

#include <QApplication>
#include <QBuffer>
#include <QMainWindow>

#include <cstdint>
#include <cstdlib>

namespace {

class Settings : public IMyDmm
{
public:
    bool skipRepeat() override { return skip; }
    void setSkipRepeat(bool v) override { skip = v; }
    int sampleRate() override { return rate; }
    void setSampleRate(int v) override { rate = v; }
    int samplePoints() override { return points; }
    void setSamplePoints(int v) override { points = v; }
    bool infinite() override { return endless; }
    void setInfinite(bool v) override { endless = v; }

    bool operator==(const Settings &o) const
    {
        return skip == o.skip && rate == o.rate && points == o.points && endless == o.endless;
    }

    bool skip = false;
    int rate = 1000;
    int points = 3600;
    bool endless = false;
};

struct Window
{
    Window()
    {
        ui.setupUi(&window);
        window.show();
    }
    QMainWindow window;
    Ui_Widget ui;
};

QApplication *application = nullptr;
Window *window = nullptr;

} // namespace

// The application and the window are made once, before the first input, so
// that what Qt and fontconfig set up lazily is not charged to an input.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    application = new QApplication(*argc, *argv);
    window = new Window;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QMainWindow &mainWindow = window->window;
    Settings restored;
    QByteArray input(reinterpret_cast<const char *>(data), int(size));
    QBuffer in(&input);
    in.open(QIODevice::ReadOnly);
    SettingsFile(mainWindow, restored).read(in);

    QByteArray output;
    QBuffer out(&output);
    out.open(QIODevice::WriteOnly);
    SettingsFile(mainWindow, restored).write(out);
    out.close();

    Settings reread;
    out.open(QIODevice::ReadOnly);
    SettingsFile(mainWindow, reread).read(out);
    if (!(reread == restored))
        std::abort();
    // What the restore posted (layout requests, deferred deletes) is handled
    // here, as the event loop would, so nothing piles up between inputs.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
