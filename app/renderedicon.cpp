#include "renderedicon.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <utility>

namespace {

class RenderedIconEngine final : public QIconEngine
{
public:
    // pictures: the square pictures' files by their side in pixels
    explicit RenderedIconEngine(QMap<int, QString> pictures) : m_pictures(std::move(pictures)) {}

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(qMin(size.width(), size.height()), m_pictures.lastKey());
        return {side, side};
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        const int side = actualSize(size, mode, state).width();
        QPixmap picture(m_pictures.lowerBound(side).value());
        if (picture.width() != side)
            picture = picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (mode == QIcon::Normal)
            return picture;
        // Disabled, active and selected looks are the style's, as for any icon.
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, picture, &option);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device()->devicePixelRatioF();
        QPixmap picture = pixmap(rect.size() * ratio, mode, state);
        picture.setDevicePixelRatio(ratio);
        QRectF target(QPointF(), QSizeF(picture.size()) / ratio);
        target.moveCenter(QRectF(rect).center());
        painter->drawPixmap(target, picture, QRectF(picture.rect()));
    }

    QIconEngine *clone() const override { return new RenderedIconEngine(*this); }

private:
    QMap<int, QString> m_pictures;
};

} // namespace

QIcon renderedIcon(const QString &resource)
{
    const int side = QImageReader(resource).size().width();
    if (side <= 0)
        return QIcon();
    QMap<int, QString> pictures{{side, resource}};
    const QFileInfo info(resource);
    const QString prefix = info.completeBaseName() + QLatin1Char('_');
    const QDir folder = info.dir();
    for (const QString &name : folder.entryList({prefix + QLatin1String("*.png")}, QDir::Files)) {
        bool isSize = false;
        const int pixels = QFileInfo(name).completeBaseName().mid(prefix.size()).toInt(&isSize);
        if (isSize && pixels > 0)
            pictures.insert(pixels, folder.filePath(name));
    }
    return QIcon(new RenderedIconEngine(pictures));
}
