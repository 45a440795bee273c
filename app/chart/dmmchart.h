#pragma once

#include "chartaxes.h"
#include "chartscale.h"
#include "devicegrid.h"
#include "polylinedecimation.h"

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QVector>

#include <utility>
#include <vector>

class ChartLine;
class QImage;
class QStyle;
class QPainter;
class QTimer;
struct ChartPoint;

// Chart widget: draws its series against point order, with the y axis scaled so
// that the view fits with a tenth of headroom and the zero line always inside.
// Painting composes four cached layers (background, lines, selection, final), so
// that the read-out indicator and the selection rectangle never re-render the
// axes or the series. The layers are rendered at the widget's device pixel
// ratio; the mouse is read in logical coordinates. A left drag to the right and downward zooms into the
// points it covers; any other drag leaves the zoom.
class DMMChart : public QFrame
{
    Q_OBJECT

public:
    explicit DMMChart(QWidget *parent = nullptr);
    ~DMMChart() override;

    void setLeftMargin(int margin);
    void setBottomMargin(int margin);
    void setXAxisTitle(const QString &title);
    void setYAxisTitle(const QString &title);
    void setLabelPrecision(int precision);

    // Takes ownership of the point; the chart only flags a rescale.
    void addPoint(ChartPoint *point, int series);
    // Deletes every point and leaves the zoom.
    void clearPoints();
    bool hasData() const;
    // The points of a series, oldest first.
    const QVector<ChartPoint *> &points(int series) const;

    // Writes the shown image (without the frame), in device pixels at the ratio
    // it is shown at; the suffix picks the format. A failed write leaves no
    // partial file and an earlier one whole.
    bool saveImage(const QString &path);

    // View-relative index of the point of series 0 nearest to plot offset x, or -1.
    int indexAt(int x) const;

    // Read-only state, for the owner and for tests.
    int viewFirstIndex() const { return firstIndex; }
    int viewLastIndex() const { return lastIndex; }
    bool isZoomed() const { return zoomed; }
    bool isSelecting() const { return selecting; }
    bool isIndicatorShown() const { return indicatorVisible; }
    int indicatorPointIndex() const { return indicatorIndex; }
    const QTimer *indicatorHideTimer() const { return indicatorTimer; }
    const ChartScale &currentScale() const { return scale; }
    QRect plotArea() const { return plotRect; }

    // Takes over the view and the interaction state of another chart (its zoom,
    // open selection and read-out), as if the same drags and moves had led
    // here: a chart given the same points and this state, painted once, shows
    // what the other shows after all its repaints.
    void takeViewState(const DMMChart &other);

public Q_SLOTS:
    void slotTmrIndicatorTimeout();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void composeLayers();
    void renderBackground(const AxesLayout &layout, const QVector<ChartPoint *> &points, const QRegion &region);
    QImage linesImage();
    QVector<QPair<int, int>> paintedColumns(QVector<QPair<int, int>> ranges, const QRegion &redrawn,
                                            const std::vector<std::pair<int, int>> &newRows) const;
    static void copyRect(QImage &image, const QImage &from, const QRect &rect);
    static void copyPixels(QImage &image, const QImage &from, const QRegion &region);
    QImage reusableLinesImage(const QImage &background);
    void restoreSeriesPixels(QImage &image, const QImage &background) const;
    std::vector<DecimatedSeries> decimatedLines(const DeviceGrid &grid) const;
    void drawSeries(QImage &image, const std::vector<DecimatedSeries> &series, const DeviceGrid &grid, int left,
                    int end) const;
    static std::vector<std::pair<int, int>> rowsOfSeries(const std::vector<DecimatedSeries> &series, int w,
                                                         int width);
    void rescale();
    void drawSelection(QPainter *painter);
    void drawIndicator();
    void drawFrameLines(QPainter &painter, const QRect &shown);
    const QImage &styleFrame();
    QPoint plotOffset(const QPoint &position) const;

    int leftMargin = 60;
    int rightMargin = 20;
    int topMargin = 40;
    int bottomMargin = 40;
    QRect plotRect;
    QList<ChartLine *> lines;
    QPixmap backgroundLayer;
    QPixmap linesLayer;
    QPixmap finalLayer;
    QPixmap selectionLayer;
    QTimer *indicatorTimer = nullptr;
    bool needRescale = true;
    bool redrawLines = true;
    bool redrawIndicator = false;
    bool redrawSelection = false;
    QColor backgroundColor = Qt::white;
    // yMin, yMax, xStep, yScale, the tick spacings, counts and steps, zeroLineY.
    ChartScale scale;
    bool indicatorVisible = false;
    int indicatorIndex = -1;
    bool selecting = false;
    bool zoomed = false;
    int firstIndex = 0;
    int lastIndex = 0;
    QPoint selectionStart;
    QPoint selectionEnd;
    QMutex paintMutex;
    QColor indicatorColor = QColor(0, 100, 250);
    QString xAxisTitle;
    QString yAxisTitle;
    int labelPrecision = 2;

    // The background is re-rendered only when what it shows changes: its layout,
    // or the points its labels name (a new generation after every clear).
    AxesLayout backgroundLayout;
    bool backgroundValid = false;
    quint64 pointsGeneration = 0;
    quint64 backgroundGeneration = 0;

    // Per device pixel column, the rows [first, second) that the series in the
    // lines layer may have painted, and which rendering of the background that
    // layer was painted over.
    std::vector<std::pair<int, int>> seriesRows;
    // The style's frame at ratio 1, and what it was drawn from.
    struct FrameProbeKey
    {
        const QStyle *style = nullptr;
        qint64 palette = 0;
        int frameStyle = 0;
        int lineWidth = 0;
        int midLineWidth = 0;
        bool operator==(const FrameProbeKey &other) const
        {
            return style == other.style && palette == other.palette && frameStyle == other.frameStyle
                && lineWidth == other.lineWidth && midLineWidth == other.midLineWidth;
        }
    };
    QImage frameProbe;
    FrameProbeKey frameProbeKey;

    // What the series in the lines layer were drawn from.
    std::vector<DecimatedSeries> shownSeries;
    quint64 backgroundRenders = 0;
    // The device pixels the last rendering drew anew, or empty for all of them.
    QRegion backgroundChange;
    quint64 linesBackground = 0;
};
