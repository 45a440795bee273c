#pragma once

#include <QDir>
#include <QTemporaryDir>

#include <memory>

// A temporary folder for a test to load plug-ins from. A loaded plug-in stays
// loaded for the life of the process, and Windows deletes no library that is
// loaded: there the folders are made under MV_SCRATCH_DIR and left for CTest,
// which removes that folder once the test has ended. Elsewhere they are
// ordinary temporary folders.
inline std::unique_ptr<QTemporaryDir> scratchFolder(const char *testName)
{
#ifdef MV_SCRATCH_DIR
    const QString root = QStringLiteral(MV_SCRATCH_DIR);
    QDir().mkpath(root);
    auto folder = std::make_unique<QTemporaryDir>(root + QLatin1Char('/') + QLatin1String(testName)
                                                  + QStringLiteral("-XXXXXX"));
    folder->setAutoRemove(false);
    return folder;
#else
    Q_UNUSED(testName)
    return std::make_unique<QTemporaryDir>();
#endif
}
