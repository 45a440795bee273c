#pragma once

class QAbstractItemModel;
class QStringList;
class QWidget;

// Asks for a file and exports the model with the given header row to an Excel
// workbook there, reporting the result in a message box over parent.
void exportTable(QWidget *parent, const QAbstractItemModel *model, const QStringList &headers);
