#include "controlstart.h"

#include "controlsocket.h"
#include "simulator.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

bool loadedByMeterview()
{
    return QCoreApplication::instance()
        && QFileInfo(QCoreApplication::applicationFilePath()).baseName()
               == QLatin1String("meterview");
}

// Inside meterview the listener starts when the library is loaded; other
// programs that load it (the tests) start it through SimCtl_StartControlSocket.
struct StartInMeterview
{
    StartInMeterview()
    {
        if (loadedByMeterview())
            startControl();
    }
} startInMeterview;

} // namespace

bool startControl()
{
    // The simulator first, so that it outlives the listener's thread.
    Simulator::instance();
    std::string error;
    if (!startControlSocket(&error)) {
        std::fprintf(stderr, "simulated vendor library: no simctl socket: %s\n", error.c_str());
        return false;
    }
    static bool stopsWithTheApplication = false;
    if (QCoreApplication *app = QCoreApplication::instance(); app && !stopsWithTheApplication) {
        stopsWithTheApplication = true;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { stopControlSocket(); });
    }
    return true;
}
