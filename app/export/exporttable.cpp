#include "exporttable.h"

#include "excelexport.h"
#include "platform/savedialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

void exportTable(QWidget *parent, const QAbstractItemModel *model, const QStringList &headers)
{
    const QString caption = QCoreApplication::translate("Widget", "Export the datas to a excel file.");
    const QString filter = Platform::workbookFilter();
    const QString fileName =
        Platform::savePath(QFileDialog::getSaveFileName(parent, caption, QString(), filter), filter);
    if (fileName.isEmpty())
        return;

    ExcelExport excel;
    ExcelExport::Outcome outcome = ExcelExport::Outcome::Failed;
    // Where a backslash is no separator, a name holding one cannot reach Excel's
    // path form unchanged; saving it elsewhere would be worse than failing.
    if (QDir::separator() == QLatin1Char('\\') || !fileName.contains(QLatin1Char('\\')))
        outcome = excel.run(*model, headers, fileName);

    const char *text = QT_TRANSLATE_NOOP("Widget", "The datas is exported failed.");
    if (outcome == ExcelExport::Outcome::Saved)
        text = QT_TRANSLATE_NOOP("Widget", "The datas is exported successfully.");
    else if (outcome == ExcelExport::Outcome::NotInstalled)
        text = QT_TRANSLATE_NOOP("Widget", "The datas is exported failed, your computer may not have installed excel.");
    QMessageBox::information(parent, QString(), QCoreApplication::translate("Widget", text), QMessageBox::Ok,
                             QMessageBox::NoButton);
}
