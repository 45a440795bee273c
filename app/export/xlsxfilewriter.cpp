/*
 * Turns a workbook into a file in three steps: write() reserves a temporary name, writeWorkbook()
 * fills it through libxlsxwriter, and a rename puts it in place. Cells come from forEachCell() and
 * go straight to the library, with one FormatCache shared by the sheets of a book. A failed write
 * or rename gives false, and the scope guard deletes the temporary.
 */
#include "xlsxfilewriter.h"

#include "sheetcontents.h"
#include "workbookdata.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <xlsxwriter.h>

#include <cstdio>

namespace {
// The number format Excel gives a date typed into a General cell.
const QString defaultDateFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss");

// Creates a new, empty file with a unique name beside target.
QString reserveTemporary(const QFileInfo &target)
{
    // NewOnly fails when the name is taken, so a clash just leads to another random name.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString name = QStringLiteral("%1/.%2.%3.tmp")
                                 .arg(target.absolutePath(), target.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        QFile file(name);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        // Without the directory no name can work, so further attempts are pointless.
        if (!QFileInfo(target.absolutePath()).isDir())
            break;
    }
    return QString();
}

// Keeps one lxw_format per format code. The book owns the formats, so the pointers end with
// workbook_close().
class FormatCache
{
public:
    explicit FormatCache(lxw_workbook *book)
        : book(book)
    {
    }

    lxw_format *format(const QString &numberFormat, bool isDate)
    {
        // A plain General cell needs no format, but a date would show as a bare serial number and
        // so gets the default date format.
        const bool general = numberFormat.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0;
        if (general && !isDate)
            return nullptr;
        const QString &code = general ? defaultDateFormat : numberFormat;
        // A reference into the hash: a missing code is inserted as nullptr and filled in place.
        lxw_format *&format = formats[code];
        if (!format) {
            format = workbook_add_format(book);
            format_set_num_format(format, code.toUtf8().constData());
        }
        return format;
    }

private:
    lxw_workbook *book;
    QHash<QString, lxw_format *> formats;
};

bool writeSheet(lxw_worksheet *sheet, const SheetContents &contents, FormatCache &formats)
{
    // An error returned here ends forEachCell(). Its order from the top down is required by
    // constant_memory, where a row already flushed can't be written again.
    return contents.forEachCell([&](int row, int column, const CellValue &cell, const QString &numberFormat) {
        lxw_format *format = formats.format(numberFormat, cell.isDate);
        // The library counts from 0, so cell (1, 1) goes to (0, 0).
        const lxw_row_t r = lxw_row_t(row - 1);
        const lxw_col_t c = lxw_col_t(column - 1);
        lxw_error error = LXW_NO_ERROR;
        switch (cell.kind) {
        case CellValue::Kind::Number:
            error = worksheet_write_number(sheet, r, c, cell.number, format);
            break;
        case CellValue::Kind::Text:
            error = worksheet_write_string(sheet, r, c, cell.text.toUtf8().constData(), format);
            break;
        case CellValue::Kind::Boolean:
            error = worksheet_write_boolean(sheet, r, c, int(cell.number), format);
            break;
        case CellValue::Kind::Empty:
            break;
        }
        return error == LXW_NO_ERROR;
    });
}

bool writeWorkbook(const WorkbookData &workbook, const QString &fileName)
{
    lxw_workbook_options options = {};
    // Rows go to the file as they are written, so memory stays flat however
    // long the table is.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(fileName).constData(), &options);
    if (!book)
        return false;
    FormatCache formats(book);
    // A failure only ends the loop. workbook_close() stands before written in the last condition,
    // so that it runs either way.
    bool written = true;
    for (int index = 1; written && index <= workbook.sheetCount(); ++index) {
        lxw_worksheet *sheet = workbook_add_worksheet(book, workbook.sheetName(index).toUtf8().constData());
        written = sheet && writeSheet(sheet, *workbook.sheet(index), formats);
    }
    // Closing writes the file and frees the workbook in every case.
    return workbook_close(book) == LXW_NO_ERROR && written;
}
} // namespace

bool XlsxFileWriter::write(const WorkbookData &workbook, const QString &fileName)
{
    const QFileInfo target(fileName);
    if (target.fileName().isEmpty() || target.isDir())
        return false;
    // The same directory keeps the rename within one file system.
    const QString temporary = reserveTemporary(target);
    if (temporary.isEmpty())
        return false;
    auto removeTemporary = qScopeGuard([&temporary] { QFile::remove(temporary); });
    if (!writeWorkbook(workbook, temporary))
        return false;
    // Otherwise the replaced file would end up with the temporary's own permissions.
    if (target.exists())
        QFile::setPermissions(temporary, QFile::permissions(fileName));
    // rename() replaces the old file in one step.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(fileName).constData()) != 0)
        return false;
    // The temporary name is gone after the rename, so nothing is left to delete.
    removeTemporary.dismiss();
    return true;
}
