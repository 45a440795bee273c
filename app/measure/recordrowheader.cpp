#include "recordrowheader.h"

#include <QEvent>

RecordRowHeader::RecordRowHeader(QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
{
    // As QTableView sets up its own row header: a click selects the row.
    setSectionsClickable(true);
    setHighlightSections(true);
}

QSize RecordRowHeader::sizeHint() const
{
    // Without rows there is nothing to measure: Qt's header is then 0 wide.
    if (count() == 0)
        return QHeaderView::sizeHint();
    if (!measured.isValid())
        measured = QHeaderView::sizeHint();
    return measured;
}

void RecordRowHeader::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        measured = QSize();
    QHeaderView::changeEvent(event);
}
