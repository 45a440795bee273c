#include "settingsfile.h"
#include "windowstatecheck.h"

#include <imydmm.h>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QSaveFile>
#include <QScreen>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString rootName = QStringLiteral("options");

void writeElement(QXmlStreamWriter &xml, const QString &name, const QString &text)
{
    xml.writeStartElement(name);
    xml.writeCharacters(text);
    xml.writeEndElement();
}

// Qt applies a restored size as it stands, however large, and lays the
// window's contents out at once: the charts' layers alone would take
// gigabytes for a damaged size. The restore is held to the largest screen's
// size; once shown, the window is fitted onto its screen.
void restoreWindowGeometry(QMainWindow &window, const QByteArray &geometry)
{
    QSize largestScreen(0, 0);
    for (const QScreen *screen : QGuiApplication::screens())
        largestScreen = largestScreen.expandedTo(screen->availableGeometry().size());
    const QSize maximum = window.maximumSize();
    window.setMaximumSize(maximum.boundedTo(largestScreen));
    window.restoreGeometry(geometry);
    window.setMaximumSize(maximum);
}

// Qt's own restore trusts the blob's structure, so a damaged one is refused
// here first and the window keeps its arrangement.
void restoreWindowState(QMainWindow &window, const QByteArray &state)
{
    if (WindowStateCheck::isWellFormed(state))
        window.restoreState(state, 0);
}

bool writeAt(QFile &file, qint64 offset, const QByteArray &bytes)
{
    return file.seek(offset) && file.write(bytes) == bytes.size() && file.flush()
        && file.error() == QFileDevice::NoError;
}

} // namespace

SettingsFile::SettingsFile(QMainWindow &window, IMyDmm &settings)
    : window(window)
    , settings(settings)
{
}

bool SettingsFile::save(const QString &path) const
{
    // The whole document is made first, so that nothing on disk is touched
    // unless there is a complete one to put there.
    QByteArray document;
    QBuffer buffer(&document);
    if (!buffer.open(QIODevice::WriteOnly) || !write(buffer))
        return false;
    buffer.close();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        // A read-only folder leaves no room for the temporary file; a
        // writable options.xml in it is then overwritten in place.
        return overwriteInPlace(path, document);
    }
    // QSaveFile::commit() does not notice a buffered write that failed (a
    // full disk), so every write is checked here before the rename.
    if (file.write(document) != document.size() || !file.flush() || file.error() != QFileDevice::NoError)
        return false; // the temporary file goes, the old file stays
    return file.commit();
}

bool SettingsFile::overwriteInPlace(const QString &path, const QByteArray &document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray previous = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    const qint64 oldSize = previous.size();
    // What the new document needs beyond the old one's size is written
    // first, past the old content: on a full disk that is the write that
    // fails, and cutting it off again restores the old file.
    if (document.size() > oldSize && !writeAt(file, oldSize, document.mid(int(oldSize)))) {
        file.resize(oldSize);
        return false;
    }
    // The rest overwrites space the file already holds; should even that
    // fail, the old bytes are put back.
    if (!writeAt(file, 0, document.left(int(oldSize)))
        || (document.size() < oldSize && !file.resize(document.size()))) {
        writeAt(file, 0, previous);
        file.resize(oldSize);
        return false;
    }
    return true;
}

void SettingsFile::restore(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    read(file);
}

bool SettingsFile::write(QIODevice &device) const
{
    QXmlStreamWriter xml(&device);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(rootName);
    writeElement(xml, QStringLiteral("Geometry"), QString::fromLatin1(window.saveGeometry().toHex()));
    writeElement(xml, QStringLiteral("State"), QString::fromLatin1(window.saveState(0).toHex()));
    writeElement(xml, QStringLiteral("SamplePoints"), QString::number(settings.samplePoints(), 10));
    writeElement(xml, QStringLiteral("Infinite"), QString::number(settings.infinite() ? 1 : 0));
    writeElement(xml, QStringLiteral("SampleRate"), QString::number(settings.sampleRate(), 10));
    writeElement(xml, QStringLiteral("SkipRepeat"), QString::number(settings.skipRepeat() ? 1 : 0));
    xml.writeEndElement();
    xml.writeEndDocument();
    return !xml.hasError();
}

void SettingsFile::read(QIODevice &device) const
{
    QXmlStreamReader xml(&device);
    QString current;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() != rootName)
                current = xml.name().toString();
            break;
        case QXmlStreamReader::Characters:
            if (!current.isEmpty() && !xml.isWhitespace()) {
                apply(current, xml.text().toString());
                current.clear();
            }
            break;
        default:
            break;
        }
    }
}

void SettingsFile::apply(const QString &element, const QString &text) const
{
    const int value = text.toInt(nullptr, 10);
    if (element == QLatin1String("Geometry"))
        restoreWindowGeometry(window, QByteArray::fromHex(text.toLatin1()));
    else if (element == QLatin1String("State"))
        restoreWindowState(window, QByteArray::fromHex(text.toLatin1()));
    else if (element == QLatin1String("SamplePoints"))
        settings.setSamplePoints(value);
    else if (element == QLatin1String("Infinite"))
        settings.setInfinite(value != 0);
    else if (element == QLatin1String("SampleRate"))
        settings.setSampleRate(value);
    else if (element == QLatin1String("SkipRepeat"))
        settings.setSkipRepeat(value != 0);
}
