/*
 * Declares the voltage variant of the record table, which overrides the column-dependent parts and
 * leaves storage to the base class.
 */
#pragma once

#include "recordmodel.h"

// The voltage records: NO., Time, Value, Unit.
class DataModelVolt : public RecordModel
{
    Q_OBJECT

public:
    explicit DataModelVolt(QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;

protected:
    QVariant cellText(const DmmData &record, int column) const override;
    QString headerText(int section) const override;
};
