/*
 * Supplies the resistance table's column count, texts and titles to RecordModel, which checks
 * ranges and answers column 0 itself.
 */
#include "datamodel.h"

#include <dmmdata.h>

DataModel::DataModel(QObject *parent)
    : RecordModel(parent)
{
}

int DataModel::columnCount(const QModelIndex &) const
{
    return 6;
}

QVariant DataModel::cellText(const DmmData &record, int column) const
{
    // Source 0 is a reading from the meter's memory, so its row shows the meter's own clock; a
    // live row shows the record's timestamp.
    const bool stored = record.source() == 0;
    switch (column) {
    case 1:
        return timeText(stored ? record.meterDateTime() : record.timestamp());
    case 2:
        return record.valueText();
    case 3:
        return QStringLiteral("%1%2").arg(record.unitPrefix()).arg(QChar(0x03A9));
    case 4:
        return QStringLiteral("%1V").arg(record.outputVoltage());
    case 5:
        return stored ? QStringLiteral("Store") : QStringLiteral("Live");
    default:
        return QVariant();
    }
}

QString DataModel::headerText(int section) const
{
    // headerData() admits sections below columnCount(), so that number and these titles must
    // change together.
    static const char *const titles[] = {
        QT_TR_NOOP("NO."), QT_TR_NOOP("Time"), QT_TR_NOOP("Value"),
        QT_TR_NOOP("Unit"), QT_TR_NOOP("Voltage"), QT_TR_NOOP("Type"),
    };
    return tr(titles[section]);
}
