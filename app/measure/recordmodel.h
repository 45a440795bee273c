#pragma once

#include <QAbstractTableModel>
#include <QList>

class DmmData;

// A table of recorded readings, oldest first, one record per row. The model
// owns its records. Column 0 is the row number; subclasses give the others.
class RecordModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    ~RecordModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Removes and destroys rows row … row + count − 1; false for a range that
    // is empty or does not lie inside the table.
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    // Takes ownership and announces exactly one inserted row.
    void appendRecord(DmmData *record);
    // Destroys every record; an empty model emits nothing.
    void clearRecords();

protected:
    explicit RecordModel(QObject *parent);

    // Display text of a column above 0, and the translated column title.
    virtual QVariant cellText(const DmmData &record, int column) const = 0;
    virtual QString headerText(int section) const = 0;

    static QString timeText(const QDateTime &time);

private:
    QList<DmmData *> records;
};
