// Build tool: renders one SVG icon source to a square PNG, or to a Windows
// icon file holding several sizes.
// Usage: iconrender <source.svg> <target.png> <size>
//        iconrender <source.svg> <target.ico> <size>[,<size>...]
// In the icon file the sizes below 256 are 32-bit bitmaps with alpha (what
// every Windows version reads); 256 is stored as PNG, as Windows expects it.

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>
#include <QtEndian>

#include <vector>

namespace {

QImage render(QSvgRenderer &renderer, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

template<typename T>
void put(QByteArray &out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

// A BITMAPINFOHEADER, the colour rows bottom-up in BGRA, then the AND mask
// (all clear: the alpha channel decides), rows padded to 32 bits.
QByteArray bitmapEntry(const QImage &image)
{
    const int size = image.width();
    QByteArray out;
    put<quint32>(out, 40);
    put<qint32>(out, size);
    put<qint32>(out, 2 * size); // colour rows and mask rows
    put<quint16>(out, 1);
    put<quint16>(out, 32);
    put<quint32>(out, 0); // BI_RGB
    const int maskStride = ((size + 31) / 32) * 4;
    put<quint32>(out, quint32(size * size * 4 + maskStride * size));
    put<qint32>(out, 0);
    put<qint32>(out, 0);
    put<quint32>(out, 0);
    put<quint32>(out, 0);
    for (int y = size - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < size; ++x) {
            out.append(char(qBlue(row[x])));
            out.append(char(qGreen(row[x])));
            out.append(char(qRed(row[x])));
            out.append(char(qAlpha(row[x])));
        }
    }
    out.append(QByteArray(maskStride * size, '\0'));
    return out;
}

QByteArray pngEntry(const QImage &image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// ICONDIR, one ICONDIRENTRY a size, then the images in the same order.
QByteArray iconFile(QSvgRenderer &renderer, const std::vector<int> &sizes)
{
    std::vector<QByteArray> images;
    for (int size : sizes) {
        const QImage image = render(renderer, size);
        images.push_back(size >= 256 ? pngEntry(image) : bitmapEntry(image));
    }
    QByteArray out;
    put<quint16>(out, 0);
    put<quint16>(out, 1); // icon
    put<quint16>(out, quint16(sizes.size()));
    quint32 offset = quint32(6 + 16 * sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const int size = sizes[i];
        out.append(char(size >= 256 ? 0 : size)); // 0 stands for 256
        out.append(char(size >= 256 ? 0 : size));
        out.append(char(0)); // no palette
        out.append(char(0));
        put<quint16>(out, 1); // planes
        put<quint16>(out, 32); // bits a pixel
        put<quint32>(out, quint32(images[i].size()));
        put<quint32>(out, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray &image : images)
        out.append(image);
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    const bool icon = args.value(2).endsWith(QLatin1String(".ico"));
    std::vector<int> sizes;
    for (const QString &field : args.value(3).split(QLatin1Char(','))) {
        bool ok = false;
        const int size = field.toInt(&ok);
        if (!ok || size <= 0 || size > 256) {
            sizes.clear();
            break;
        }
        sizes.push_back(size);
    }
    if (args.size() != 4 || sizes.empty() || (!icon && sizes.size() != 1)) {
        err << "usage: iconrender <source.svg> <target.png> <size>\n"
               "       iconrender <source.svg> <target.ico> <size>[,<size>...]\n";
        return 2;
    }
    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        err << "iconrender: cannot read " << args.at(1) << '\n';
        return 1;
    }
    bool written = false;
    if (icon) {
        QFile file(args.at(2));
        const QByteArray data = iconFile(renderer, sizes);
        written = file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
    } else {
        written = render(renderer, sizes.front()).save(args.at(2), "PNG");
    }
    if (!written) {
        err << "iconrender: cannot write " << args.at(2) << '\n';
        return 1;
    }
    return 0;
}
