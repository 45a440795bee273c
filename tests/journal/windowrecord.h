#pragma once

#include "chart/chartpoint.h"
#include "chart/dmmchart.h"
#include "childlookup.h"

#include <QAbstractItemModel>
#include <QMainWindow>
#include <QStringList>
#include <QTableView>

// What a main window holds of a recording, as text: every cell of both
// tables with their headers (what the Excel export writes) and every point of
// both charts (time, plotted value, read-out text).
inline QStringList tableText(const QMainWindow *window, const char *view)
{
    const QAbstractItemModel *model = requireChild<QTableView>(window, view)->model();
    QStringList lines;
    QStringList header;
    for (int column = 0; column < model->columnCount(); ++column)
        header << model->headerData(column, Qt::Horizontal).toString();
    lines << header.join(QLatin1Char('|'));
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(); ++column)
            cells << model->index(row, column).data().toString();
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

inline QStringList chartText(const QMainWindow *window, const char *name)
{
    QStringList lines;
    for (const ChartPoint *point : requireChild<DMMChart>(window, name)->points(0))
        lines << QStringLiteral("%1|%2|%3")
                     .arg(point->time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")))
                     .arg(point->value, 0, 'g', 17)
                     .arg(point->display.toString());
    return lines;
}

inline QStringList recordingText(const QMainWindow *window)
{
    return QStringList{QStringLiteral("tv")} + tableText(window, "tv") + QStringList{QStringLiteral("tvVolt")}
           + tableText(window, "tvVolt") + QStringList{QStringLiteral("chart")} + chartText(window, "chart")
           + QStringList{QStringLiteral("chartVolt")} + chartText(window, "chartVolt");
}
