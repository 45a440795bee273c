#pragma once

#include <QByteArray>

#include <memory>

class DmmData;

// The two record tables a journal line belongs to.
enum class RecordTable { Resistance, Voltage };

// The recording journal's text format, one line a record, UTF-8 (described
// in docs/journal.md). The first line names the format's version; every
// other line is a row of a table or the deletion of a table's rows so far,
// its fields separated by tabs and ended by the CRC-32 of what precedes it,
// so that a torn or damaged line is recognised.
namespace JournalFormat {

// The first line, with its line end.
QByteArray versionLine();

// The line of a recorded row, with its line end. The table follows from the
// record's mode.
QByteArray rowLine(const DmmData &record);
// The same, appended to line.
void appendRowLine(QByteArray &line, const DmmData &record);
// What tells a stored reading from another: its row line without the PC
// time, at which the instrument happened to send it.
QByteArray storedIdentity(const DmmData &record);
// The line that deletes the rows of a table written before it.
QByteArray deletionLine(RecordTable table);

// The table a recorded reading goes to.
RecordTable tableOf(const DmmData &record);

// One line read back.
struct Entry
{
    enum class Kind { Row, Deletion } kind = Kind::Row;
    RecordTable table = RecordTable::Resistance;
    std::unique_ptr<DmmData> row; // for a row
};

// Parses one line without its line end; false for a line that is damaged
// (a wrong check, a missing or malformed field, text that is not UTF-8).
bool parse(const QByteArray &line, Entry &entry);

// The check of a line: CRC-32 (IEEE 802.3) of the bytes.
quint32 crc32(const char *data, int size);

} // namespace JournalFormat
