/*
 * Supplies the voltage table's column count, texts and titles to RecordModel, which handles row
 * numbers, range checks and ownership.
 */
#include "datamodelvolt.h"

#include <dmmdata.h>

DataModelVolt::DataModelVolt(QObject *parent)
    : RecordModel(parent)
{
}

int DataModelVolt::columnCount(const QModelIndex &) const
{
    // Must equal the number of titles in headerText(), which indexes its array without a check of
    // its own.
    return 4;
}

QVariant DataModelVolt::cellText(const DmmData &record, int column) const
{
    switch (column) {
    case 1:
        return timeText(record.timestamp());
    case 2:
        return record.valueText();
    case 3:
        return QStringLiteral("V%1").arg(record.isDc() ? QStringLiteral("DC") : QStringLiteral("AC"));
    default:
        return QVariant();
    }
}

QString DataModelVolt::headerText(int section) const
{
    static const char *const titles[] = {
        QT_TR_NOOP("NO."), QT_TR_NOOP("Time"), QT_TR_NOOP("Value"), QT_TR_NOOP("Unit"),
    };
    return tr(titles[section]);
}
