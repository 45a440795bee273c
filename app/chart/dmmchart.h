#pragma once

#include <QFrame>

struct ChartPoint;

// Chart widget: draws its series against point order with automatic scaling.
// (Placeholder until the chart lands; the public API below is the contract.)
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

    void addPoint(ChartPoint *point, int series);
    void clearPoints();
    bool hasData() const;
    bool saveImage(const QString &path);
};
