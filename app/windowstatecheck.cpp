/*
 * Walks a saved main window state byte by byte and tells whether its structure holds together,
 * without applying anything to a window. isWellFormed runs a Walker over the bytes: walk checks
 * the header, then hands each section to the method for its marker. All of them read from one
 * shared stream, so each must consume exactly its own bytes for the next read to land on a field.
 * The first mismatch or short read ends the walk with false.
 */
#include "windowstatecheck.h"

#include <QByteArray>
#include <QDataStream>
#include <QRect>
#include <QSize>
#include <QString>

namespace WindowStateCheck {

namespace {

// The markers and limits of Qt 5's main window state format.
constexpr int VersionMarker = 0xff;
constexpr quint8 ToolBarStateMarkerEx = 0xfc;
constexpr quint8 DockWidgetStateMarker = 0xfd;
constexpr quint8 FloatingDockWidgetTabMarker = 0xf9;
// Shares its value with ToolBarStateMarkerEx; position tells them apart, as one is read only where
// a section starts and the other only inside areaInfo.
constexpr quint8 SequenceMarker = 0xfc;
constexpr quint8 TabMarker = 0xfa;
constexpr quint8 WidgetMarker = 0xfb;
constexpr int DockAreaCount = 4;
// Far deeper than any arrangement a user can make by dragging docks.
constexpr int MaxNesting = 32;

// Good for one walk only, since the stream's position moves forward and is not rewound.
class Walker
{
public:
    explicit Walker(const QByteArray &state)
        : stream(state)
    {
    }

    bool walk()
    {
        qint32 marker = 0;
        qint32 version = -1;
        stream >> marker >> version;
        if (!ok() || marker != VersionMarker || version != 0)
            return false;
        // A header with nothing after it passes; an unknown section marker leaves sectionOk false
        // and fails.
        while (!stream.atEnd()) {
            quint8 section = 0;
            stream >> section;
            bool sectionOk = false;
            if (section == ToolBarStateMarkerEx)
                sectionOk = toolBars();
            else if (section == DockWidgetStateMarker)
                sectionOk = dockAreas();
            else if (section == FloatingDockWidgetTabMarker)
                sectionOk = floatingTabs();
            if (!sectionOk || !ok())
                return false;
        }
        return true;
    }

private:
    // QDataStream keeps its first error until it is reset, so one check after several reads covers
    // them all.
    bool ok() const { return stream.status() == QDataStream::Ok; }
    qint64 remaining() const { return stream.device()->bytesAvailable(); }

    // A count of entries that each take at least entrySize bytes.
    bool count(qint32 &n, int entrySize)
    {
        stream >> n;
        // The product is taken in 64 bits because a huge count would overflow an int. Three
        // entries of 8 bytes need at least 24 bytes left, so a damaged count fails here instead of
        // driving a long loop.
        return ok() && n >= 0 && qint64(n) * entrySize <= remaining();
    }

    bool ints(int n)
    {
        for (int i = 0; i < n; ++i) {
            qint32 value;
            stream >> value;
        }
        return ok();
    }

    bool name()
    {
        quint32 bytes = 0;
        stream >> bytes;
        if (!ok())
            return false;
        if (bytes == 0xffffffffu)
            return true; // a null string
        // The length is in bytes of UTF-16 text, two to a unit, so an odd one cannot be genuine.
        if (bytes % 2 != 0 || bytes > remaining())
            return false;
        return stream.skipRawData(int(bytes)) == int(bytes);
    }

    bool toolBars()
    {
        qint32 lines = 0;
        // 8 is the area and the item count, 4 bytes each.
        if (!count(lines, 8))
            return false;
        for (qint32 line = 0; line < lines; ++line) {
            qint32 area = -1;
            qint32 items = 0;
            stream >> area;
            // 21 is the least an item takes: 4 for the name's length, 1 for shown, 16 for the four
            // ints.
            if (!ok() || area < 0 || area >= DockAreaCount || !count(items, 21))
                return false;
            for (qint32 item = 0; item < items; ++item) {
                quint8 shown = 0;
                if (!name())
                    return false;
                stream >> shown;
                // position, preferred size, packed geometry
                if (!ints(4))
                    return false;
            }
        }
        return true;
    }

    bool dockAreas()
    {
        qint32 areas = 0;
        if (!count(areas, 12) || areas > DockAreaCount)
            return false;
        for (qint32 i = 0; i < areas; ++i) {
            qint32 area = -1;
            QSize size;
            stream >> area >> size;
            if (!ok() || area < 0 || area >= DockAreaCount || !areaInfo(0))
                return false;
        }
        QSize centralSize;
        stream >> centralSize;
        // Its status check also covers the read of centralSize.
        return ints(DockAreaCount); // the corner owners
    }

    bool floatingTabs()
    {
        QRect geometry;
        stream >> geometry;
        return ok() && areaInfo(0);
    }

    bool areaInfo(int depth)
    {
        // Nested sequences recurse, so this bounds the stack that damaged data can use; the
        // outermost call has depth 0.
        if (depth > MaxNesting)
            return false;
        quint8 marker = 0;
        stream >> marker;
        if (!ok() || (marker != SequenceMarker && marker != TabMarker))
            return false;
        // A tab group has one extra int ahead of its orientation.
        if (marker == TabMarker && !ints(1))
            return false;
        quint8 orientation = 0;
        qint32 items = 0;
        stream >> orientation;
        // 17 is the kind byte and four ints, which both kinds of item contain, so it is a lower
        // bound for either.
        if (!ok() || (orientation != Qt::Horizontal && orientation != Qt::Vertical) || !count(items, 17))
            return false;
        for (qint32 i = 0; i < items; ++i) {
            quint8 kind = 0;
            stream >> kind;
            if (!ok())
                return false;
            if (kind == WidgetMarker) {
                quint8 flags = 0;
                if (!name())
                    return false;
                stream >> flags;
                // position and size in the area, or the floating geometry
                if (!ints(4))
                    return false;
            } else if (kind == SequenceMarker) {
                // The four ints come before the nested area, which starts with its own marker.
                if (!ints(4) || !areaInfo(depth + 1))
                    return false;
            } else {
                return false;
            }
        }
        return true;
    }

    QDataStream stream;
};

} // namespace

bool isWellFormed(const QByteArray &state)
{
    return Walker(state).walk();
}

} // namespace WindowStateCheck
