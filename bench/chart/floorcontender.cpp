#include "contender.h"

#include <QPainter>
#include <QWidget>

namespace {

// The physical floor of a repaint: a bare widget whose paint copies one cached
// image of its device size to the window, one to one. At a fractional ratio the
// painter's scale is undone first, so that Qt copies the pixels instead of
// resampling them. It clears no background (the image covers it all).
class CopyWidget : public QWidget
{
public:
    CopyWidget() { setAttribute(Qt::WA_OpaquePaintEvent); }

    QPixmap shown;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal ratio = devicePixelRatioF();
        if (shown.size() != size() * ratio) {
            shown = QPixmap(size() * ratio);
            shown.fill(Qt::white);
        }
        QPainter painter(this);
        painter.scale(1 / ratio, 1 / ratio);
        painter.drawPixmap(0, 0, shown);
    }
};

class CopyFloor : public Contender
{
public:
    explicit CopyFloor(const QSize &size)
    {
        widget.resize(size);
        showExposed(widget);
    }

    QString name() const override { return QStringLiteral("copy"); }
    std::size_t load(const QVector<double> &) override { return 0; }
    QPair<int, int> setView(const View &) override { return qMakePair(0, -1); }
    void appendAndRepaint(double) override { widget.repaint(); }
    QImage image() override { return widget.grab().toImage(); }

private:
    CopyWidget widget;
};

} // namespace

std::unique_ptr<Contender> makeCopyFloor(const QSize &size)
{
    return std::make_unique<CopyFloor>(size);
}
