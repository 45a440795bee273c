#include "pluginbindings.h"

#include "platform/platformnames.h"

#include <idmm.h>
#include <imydmm.h>
#include <isserialdevice.h>
#include <iuartbridge.h>

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace {

template<typename Interface>
void bindIfOffered(QObject *instance, Interface *&slot)
{
    if (auto *offered = qobject_cast<Interface *>(instance))
        slot = offered;
}

} // namespace

PluginBindings bindPlugins(const QString &applicationDir)
{
    PluginBindings bindings;
    QDir dir(applicationDir);
    dir.cd(QStringLiteral("Lib")); // stays on the program folder when Lib is missing

    const QString suffix = Platform::pluginSuffix();
    for (const QString &entry : dir.entryList()) {
        const QFileInfo info(dir.absoluteFilePath(entry));
        if (!info.isFile() || info.suffix().toLower() != suffix)
            continue;
        QPluginLoader loader(info.absoluteFilePath());
        QObject *instance = loader.instance();
        if (!instance)
            continue;
        bindIfOffered(instance, bindings.serialDevice);
        bindIfOffered(instance, bindings.uartBridge);
        bindIfOffered(instance, bindings.dmm);
        bindIfOffered(instance, bindings.myDmm);
    }
    return bindings;
}
