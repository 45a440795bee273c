#pragma once

#include "recordingautomation.h"

#include <QStringList>
#include <QVariantList>
#include <QVector>

// What every export backend must be asked to do, in the terms of the
// automation seam, and the helpers that compare recorded calls with it.
namespace ExportExpectations {

// The columns headers, rows and rangeTexts of a _data() table, with the
// resistance and voltage tables of three rows and empty.
void addExportCases();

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
