#include "excelexport.h"

#include "automationfactory.h"
#include "filewritewatch.h"
#include "iautomationobject.h"

#include <QAbstractItemModel>

namespace {
const int xlWorkbookNormal = -4143;
}

ExcelExport::ExcelExport() = default;

ExcelExport::~ExcelExport() = default;

QString ExcelExport::serverPath(const QString &fileName)
{
    QString path = fileName;
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// A sub-object of an object that may itself be missing. A missing object marks
// the run incomplete; its calls are skipped rather than made on nothing.
std::unique_ptr<IAutomationObject> ExcelExport::query(const std::unique_ptr<IAutomationObject> &object,
                                                      const char *member, const QVariantList &args)
{
    std::unique_ptr<IAutomationObject> sub = object ? object->querySubObject(member, args) : nullptr;
    complete = complete && sub;
    return sub;
}

void ExcelExport::call(const std::unique_ptr<IAutomationObject> &object, const char *member,
                       const QVariantList &args)
{
    if (object)
        object->dynamicCall(member, args);
}

// A call that writes part of the table: when it fails (a busy server that
// outlasted the retries, say), the workbook lacks that part, and the run is
// incomplete.
void ExcelExport::write(IAutomationObject *object, const char *member, const QVariantList &args)
{
    bool ok = false;
    if (object)
        object->dynamicCall(member, args, &ok);
    complete = complete && ok;
}

// Excel's SaveAs returns nothing, so its result alone cannot tell a saved
// workbook from a failed one: a call that raised no error and left a new,
// non-empty file at the path counts as saved as well as one that returns true.
bool ExcelExport::saveAs(const QString &fileName)
{
    const FileWriteWatch watch(fileName);
    bool ok = false;
    const QVariant result =
        workbook->dynamicCall("SaveAs(const QString &,int,QString,QString,bool,bool)",
                              {serverPath(fileName), xlWorkbookNormal, QStringLiteral(""), QStringLiteral(""),
                               false, false},
                              &ok);
    return result.toBool() || (ok && watch.written());
}

ExcelExport::Outcome ExcelExport::run(const QAbstractItemModel &model, const QStringList &headers,
                                      const QString &fileName)
{
    application = createAutomationObject();
    if (!application || !application->setControl(QStringLiteral("Excel.Application"))) {
        application.reset();
        return Outcome::NotInstalled;
    }
    application->dynamicCall("SetVisible(bool)", {false});
    application->setProperty("DisplayAlerts", false);
    workbooks = query(application, "Workbooks");
    call(workbooks, "Add");
    workbook = query(application, "ActiveWorkBook");
    sheets = query(workbook, "Sheets");
    worksheet = query(sheets, "Item(int)", {1});

    for (int k = 0; k < headers.size(); ++k) {
        cells.push_back(query(worksheet, "Cells(int,int)", {1, k + 1}));
        write(cells.back().get(), "Value", {QVariant(headers.at(k))});
    }

    const int rows = model.rowCount(QModelIndex());
    const int columns = model.columnCount(QModelIndex());
    const QChar last(64 + columns);
    const auto range = [&](const QString &pattern, QChar column) {
        ranges.push_back(query(worksheet, "Range(const QString&)",
                               {QString(pattern).arg(column).arg(rows + 1)}));
        return ranges.back().get();
    };
    write(range(QStringLiteral("B2:%1%2"), QLatin1Char('B')), "SetNumberFormat(const QString&)",
          {QStringLiteral("yyyy-MM-dd hh:mm:ss")});
    write(range(QStringLiteral("C2:%1%2"), last), "SetNumberFormat(const QString&)", {QStringLiteral("@")});

    QVariantList rowList;
    rowList.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QVariantList cellList;
        cellList.reserve(columns);
        for (int c = 0; c < columns; ++c)
            cellList.append(model.index(r, c).data(Qt::DisplayRole));
        rowList.append(QVariant(cellList));
    }
    IAutomationObject *data = range(QStringLiteral("A2:%1%2"), last);
    const bool dataWritten = data && data->setProperty("Value", QVariant(rowList));
    complete = complete && dataWritten;

    // A workbook that lacks part of the table is not saved: it would be reported
    // as a failure, so it must not be left at the user's path either.
    const bool saved = complete && saveAs(fileName);
    call(workbook, "Close(Boolean)", {false});
    application->dynamicCall("Quit(void)");
    return saved ? Outcome::Saved : Outcome::Failed;
}
