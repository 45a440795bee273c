#pragma once

#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class IAutomationObject;
class QAbstractItemModel;

// One run of the Excel export: starts the automation server, writes the header
// row and all records into the first sheet of a new workbook, saves it, closes
// it and quits the server. The objects it obtained live until the run is
// destroyed.
class ExcelExport
{
public:
    enum class Outcome { NotInstalled, Saved, Failed };

    ExcelExport();
    ~ExcelExport();
    ExcelExport(const ExcelExport &) = delete;
    ExcelExport &operator=(const ExcelExport &) = delete;

    // fileName is the workbook's path here; the server gets it as serverPath().
    Outcome run(const QAbstractItemModel &model, const QStringList &headers, const QString &fileName);

    // Excel takes paths with backslashes, whatever platform the program runs on.
    static QString serverPath(const QString &fileName);

private:
    std::unique_ptr<IAutomationObject> query(const std::unique_ptr<IAutomationObject> &object,
                                             const char *member, const QVariantList &args = {});
    void call(const std::unique_ptr<IAutomationObject> &object, const char *member,
              const QVariantList &args = {});
    void write(IAutomationObject *object, const char *member, const QVariantList &args);
    bool saveAs(const QString &fileName);

    // Declared parent first, so that destruction frees the ranges and cells
    // first and the application last.
    std::unique_ptr<IAutomationObject> application;
    std::unique_ptr<IAutomationObject> workbooks;
    std::unique_ptr<IAutomationObject> workbook;
    std::unique_ptr<IAutomationObject> sheets;
    std::unique_ptr<IAutomationObject> worksheet;
    std::vector<std::unique_ptr<IAutomationObject>> cells;
    std::vector<std::unique_ptr<IAutomationObject>> ranges;
    bool complete = true;
};
