/*
 * Keeps recorded readings as a table for Qt's views. data() and headerData() check range and role,
 * then ask the subclass for the texts. While the model lives, rows are added and removed between
 * Qt's begin and end calls, so that attached views stay in step.
 */
#include "recordmodel.h"

#include <dmmdata.h>

RecordModel::RecordModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

RecordModel::~RecordModel()
{
    qDeleteAll(records);
    records.clear();
}

int RecordModel::rowCount(const QModelIndex &) const
{
    return records.size();
}

QVariant RecordModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignHCenter | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    // Computed from the position, not stored, so the numbers close up after a removal.
    if (index.column() == 0)
        return index.row() + 1;
    return cellText(*records.at(index.row()), index.column());
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0
        || section >= columnCount())
        return QVariant();
    return headerText(section);
}

bool RecordModel::removeRows(int row, int count, const QModelIndex &)
{
    // Subtracting count avoids the overflow that row + count could cause. With 10 rows, row 8 and
    // count 3 fail, as 8 > 7.
    if (row < 0 || count < 1 || row > rowCount() - count)
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i)
        delete records.takeAt(row);
    endRemoveRows();
    return true;
}

void RecordModel::appendRecord(DmmData *record)
{
    const int n = rowCount();
    beginInsertRows(QModelIndex(), n, n);
    records.append(record);
    endInsertRows();
}

void RecordModel::clearRecords()
{
    // Without this return an empty model would announce the removal of rows 0 to -1.
    if (records.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, records.size() - 1);
    qDeleteAll(records);
    records.clear();
    endRemoveRows();
}

QString RecordModel::timeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}
