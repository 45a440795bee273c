#pragma once

#include "modalscript.h"
#include "recordingautomation.h"

#include <QStringList>
#include <QVariantList>
#include <QVector>

class QAbstractItemModel;
class QWidget;

// What every export backend must be asked to do, in the terms of the
// automation seam, what the user is told, and the helpers that run an export
// and compare what it did with that.
namespace ExportExpectations {

extern const QString saveAsMember;
extern const QString exportedText;
extern const QString failedText;
extern const QString notInstalledText;

// The columns headers, rows and rangeTexts of a _data() table, with the
// resistance and voltage tables of three rows and empty.
void addExportCases();

// The columns result, raises, staleFile, writes and saved of a _data() table
// of SaveAs outcomes: what SaveAs returns, whether it raises an error, whether
// an hour-old file lies at the path before, what SaveAs writes there (nothing
// when null), and whether the workbook then counts as saved. Excel's SaveAs
// returns no value: a workbook counts as saved when SaveAs returns true, or
// raises no error and leaves a new, non-empty file.
void addSaveAsCases();
// Leaves path holding an hour-old file when staleFile, else nothing.
void prepareSavePath(const QString &path, bool staleFile);

// Runs exportTable over window: chooses fileName in the file dialog (cancels
// it when fileName is empty), confirms overwriting a file that exists, and
// presses OK in the message box. Returns the dialogs seen.
QList<ModalSeen> exportWithDialogs(QWidget &window, const QAbstractItemModel &model, const QStringList &headers,
                                   const QString &fileName);
// Fails the running test unless it saw that many dialogs and the last is the
// export's message box over window with text.
void verifyMessage(const QList<ModalSeen> &seen, const QString &text, QWidget &window, int dialogs = 2);

// The calls of one export of a table with these headers and rows, saving at
// serverPath; rangeTexts are the date, text and data ranges.
QVector<AutomationCall> exportCalls(const QStringList &headers, const QVariantList &rows,
                                    const QStringList &rangeTexts, const QString &serverPath);

// Equal values of the same type, lists compared element by element.
bool sameVariant(const QVariant &a, const QVariant &b);
QString describe(const AutomationCall &call);
// Fails the running test at the first call that differs.
void compareCalls(const QVector<AutomationCall> &actual, const QVector<AutomationCall> &expected);

} // namespace ExportExpectations
