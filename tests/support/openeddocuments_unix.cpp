#include "openeddocuments.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

namespace {

class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QStringList paths;

public Q_SLOTS:
    void open(const QUrl &url) { paths << url.toLocalFile(); }
};

} // namespace

OpenedDocuments::OpenedDocuments()
    : urlHandler(std::make_unique<UrlRecorder>())
{
    QDesktopServices::setUrlHandler(QStringLiteral("file"), urlHandler.get(), "open");
}

OpenedDocuments::~OpenedDocuments()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

bool OpenedDocuments::isRecording() const
{
    return true;
}

QStringList OpenedDocuments::paths() const
{
    return static_cast<const UrlRecorder *>(urlHandler.get())->paths;
}

#include "openeddocuments_unix.moc"
