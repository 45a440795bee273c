#pragma once

#include "recordmodel.h"

// The resistance records: NO., Time, Value, Unit, Voltage, Type.
class DataModel : public RecordModel
{
    Q_OBJECT

public:
    explicit DataModel(QObject *parent = nullptr);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;

protected:
    QVariant cellText(const DmmData &record, int column) const override;
    QString headerText(int section) const override;
};
