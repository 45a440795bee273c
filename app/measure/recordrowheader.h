#pragma once

#include <QHeaderView>

// The row header of a record table, looking and acting like the one a
// QTableView makes for itself. The record models give their rows no header
// data, so every row's section measures alike. Qt's header forgets its size
// hint whenever a row is inserted and measures the first and last hundred
// sections again, which made each recorded reading pay for two hundred text
// measurements. This header keeps its measurement while rows come and go and
// measures again only when its font or style changes.
class RecordRowHeader : public QHeaderView
{
public:
    explicit RecordRowHeader(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    mutable QSize measured; // invalid until measured with at least one row
};
