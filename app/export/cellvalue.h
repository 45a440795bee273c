#pragma once

#include <QString>

class QVariant;

// The content that Excel keeps in a cell after a value is assigned to it, as
// it reads the value under the cell's number format at that moment: texts in
// a text-formatted ("@") cell stay texts; elsewhere a text that reads as a date
// becomes a date serial and one that reads as a number a number. Numbers stay
// numbers whatever the format.
struct CellValue
{
    enum class Kind { Empty, Number, Text, Boolean };

    Kind kind = Kind::Empty;
    double number = 0.0; // the number, the date serial, or 1/0 for a boolean
    QString text;
    bool isDate = false;

    static CellValue fromAssigned(const QVariant &value, const QString &numberFormat);
    // The value Excel hands back when the cell is read.
    QVariant toVariant() const;
};
