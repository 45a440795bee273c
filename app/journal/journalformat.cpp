/*
 * Converts readings to journal lines and back: text fields parted by tabs, then a CRC-32 over them
 * as eight hex digits. Writing goes through appendRowFields() and appendCheck(); parse() goes the
 * other way, testing the check before it looks at a field and leaving the row to readRow(). The
 * two sides share no table of fields, so their order, their number and the escapes must be changed
 * on both together. Deletion lines use the same check with just two fields.
 */
#include "journalformat.h"

#include <dmmdata.h>

#include <QDateTime>
#include <QList>

#include <array>
#include <charconv>

namespace JournalFormat {

namespace {

constexpr char Separator = '\t';
// Table, source, two times, value text, value, exponent, prefix, two voltages, DC or AC, four
// states, two ratios, current prefix and current. parse() refuses a row with another count.
constexpr int RowFields = 19; // before the check
constexpr int CheckDigits = 8;

// CRC-32 tables for eight bytes a step (slicing by 8): table[k][b] is the
// CRC of byte b followed by k zero bytes.
using CrcTables = std::array<std::array<quint32, 256>, 8>;

// Fills table 0 bit by bit, then derives each further table from the one before it.
CrcTables crcTables()
{
    CrcTables tables{};
    for (quint32 n = 0; n < 256; ++n) {
        // The polynomial is in reflected form, so bits leave at the low end. For n = 128, seven
        // shifts give 1 and the eighth gives 0xEDB88320.
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables[0][n] = c;
    }
    // Pushes one more zero byte through table k - 1, so k must rise from 1.
    for (quint32 n = 0; n < 256; ++n)
        for (int k = 1; k < 8; ++k)
            tables[k][n] = (tables[k - 1][n] >> 8) ^ tables[0][tables[k - 1][n] & 0xFF];
    return tables;
}

// The check of the line that starts at `start`.
void appendCheck(QByteArray &line, int start = 0)
{
    static const char hex[] = "0123456789abcdef";
    // Computed before the separator and digits are added, so it covers the fields only, the same
    // span that parse() checks.
    const quint32 check = crc32(line.constData() + start, line.size() - start);
    char digits[CheckDigits + 2];
    digits[0] = Separator;
    // Highest four bits first: i = 0 shifts by 28, i = 7 by 0. The letters must be lowercase, as
    // parse() takes no others.
    for (int i = 0; i < CheckDigits; ++i)
        digits[1 + i] = hex[(check >> (28 - 4 * i)) & 0xF];
    digits[CheckDigits + 1] = '\n';
    line.append(digits, CheckDigits + 2);
}

// Tabs, line ends and backslashes inside a text field are written as \t, \n,
// \r and \\, so that a field never holds a separator.
void appendText(QByteArray &line, const QString &text)
{
    // Readings' texts are a few ASCII characters: those need no conversion.
    const QChar *chars = text.constData();
    const int size = text.size();
    // Counts the leading characters that can go out as they are. If that is not the whole text,
    // the slow path starts again from the beginning; an empty text adds nothing.
    int ascii = 0;
    while (ascii < size && chars[ascii].unicode() < 0x80 && chars[ascii].unicode() != '\\'
           && chars[ascii].unicode() >= 0x20)
        ++ascii;
    if (ascii == size) {
        for (int i = 0; i < size; ++i)
            line += char(chars[i].unicode());
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    // Going byte by byte works because the bytes of a multi-byte UTF-8 character are all 0x80 or
    // above and can't be mistaken for a tab or backslash.
    for (char c : utf8) {
        switch (c) {
        case '\\': line += "\\\\"; break;
        case '\t': line += "\\t"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        default: line += c;
        }
    }
}

// Undoes appendText(). An unknown escape, or a backslash with nothing after it, makes the field
// unreadable.
bool readText(const QByteArray &field, QString &text)
{
    QByteArray utf8;
    utf8.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        char c = field.at(i);
        if (c == '\\') {
            // Steps over the escaped character too, so in an escaped backslash followed by t, the
            // t stays a plain letter.
            if (++i == field.size())
                return false;
            switch (field.at(i)) {
            case '\\': c = '\\'; break;
            case 't': c = '\t'; break;
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            default: return false;
            }
        }
        utf8 += c;
    }
    text = QString::fromUtf8(utf8);
    // Bytes that are not UTF-8 come back as replacement characters.
    return text.toUtf8() == utf8;
}

// yyyy-MM-ddThh:mm:ss.zzz, the wall-clock time as the tables show it, or
// nothing for a null or invalid time (and for a year outside 0 … 9999).
void appendTime(QByteArray &line, const QDateTime &time)
{
    if (!time.isValid())
        return;
    const QDate date = time.date();
    const QTime clock = time.time();
    if (date.year() < 0 || date.year() > 9999)
        return;
    char text[23];
    // Fills from the right, with zeros in front: put(20, 7, 3) writes 007. A value with more
    // digits than given would lose its leading ones, hence the limits on the year.
    auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = char('0' + value % 10);
    };
    put(0, date.year(), 4);
    text[4] = '-';
    put(5, date.month(), 2);
    text[7] = '-';
    put(8, date.day(), 2);
    text[10] = 'T';
    put(11, clock.hour(), 2);
    text[13] = ':';
    put(14, clock.minute(), 2);
    text[16] = ':';
    put(17, clock.second(), 2);
    text[19] = '.';
    put(20, clock.msec(), 3);
    line.append(text, int(sizeof text));
}

// The caller makes sure that from + count lies within the field. Signs and spaces are refused,
// which a general number conversion might let through.
bool digitsAt(const QByteArray &field, int from, int count, int &value)
{
    value = 0;
    for (int i = from; i < from + count; ++i) {
        const char c = field.at(i);
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

bool readTime(const QByteArray &field, QDateTime &time)
{
    // An empty field is how appendTime() writes a time it can't show, so it reads back as a null
    // time and not as an error.
    if (field.isEmpty()) {
        time = QDateTime();
        return true;
    }
    // The size is tested first, since the at() calls here and in digitsAt() need all 23
    // characters.
    if (field.size() != 23 || field.at(4) != '-' || field.at(7) != '-' || field.at(10) != 'T'
        || field.at(13) != ':' || field.at(16) != ':' || field.at(19) != '.')
        return false;
    int year, month, day, hour, minute, second, msec;
    if (!digitsAt(field, 0, 4, year) || !digitsAt(field, 5, 2, month) || !digitsAt(field, 8, 2, day)
        || !digitsAt(field, 11, 2, hour) || !digitsAt(field, 14, 2, minute)
        || !digitsAt(field, 17, 2, second) || !digitsAt(field, 20, 3, msec))
        return false;
    const QDate date(year, month, day);
    const QTime clock(hour, minute, second, msec);
    // Digits in the right places can still name no real day, such as 2023-02-30.
    if (!date.isValid() || !clock.isValid())
        return false;
    // The line holds no UTC offset, so the time is taken as local time.
    time = QDateTime(date, clock);
    return true;
}

void appendNumber(QByteArray &line, int value)
{
    // An int takes at most 11 characters, as in -2147483648. to_chars ignores the locale, so the
    // decimal sign and digits are the same on each machine.
    char digits[16];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
    line.append(digits, int(written.ptr - digits));
}

void appendNumber(QByteArray &line, double value)
{
    // The shortest text that reads back as the same double.
    char digits[32];
    // The longest results have 24 characters, as in -2.2250738585072014e-308, so the buffer
    // suffices.
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
    line.append(digits, int(written.ptr - digits));
}

// active:value,value,… with the values as integers.
void appendState(QByteArray &line, const FunctionState &state)
{
    // An active state with the values 5 and 10 becomes 1:5,10 and an inactive one without values
    // becomes 0: alone.
    line += state.active ? '1' : '0';
    line += ':';
    for (int i = 0; i < state.values.size(); ++i) {
        if (i > 0)
            line += ',';
        appendNumber(line, state.values.at(i).toInt());
    }
}

// The whole field, and nothing else, is the number.
template<typename Number>
bool readNumber(const QByteArray &field, Number &value)
{
    const char *end = field.constData() + field.size();
    // from_chars skips no spaces and stops at the first character that doesn't fit: 12a leaves
    // read.ptr at the a, short of end, and fails. A number too large for the type sets read.ec.
    const std::from_chars_result read = std::from_chars(field.constData(), end, value);
    return read.ec == std::errc() && read.ptr == end && !field.isEmpty();
}

bool readInt(const QByteArray &field, int &value)
{
    return readNumber(field, value);
}

bool readDouble(const QByteArray &field, double &value)
{
    return readNumber(field, value);
}

bool readState(const QByteArray &field, FunctionState &state)
{
    if (field.size() < 2 || (field.at(0) != '0' && field.at(0) != '1') || field.at(1) != ':')
        return false;
    state.active = field.at(0) == '1';
    state.values.clear();
    // Without this return, splitting the empty rest would give one empty part, which readInt()
    // refuses.
    if (field.size() == 2)
        return true;
    for (const QByteArray &part : field.mid(2).split(',')) {
        int value;
        if (!readInt(part, value))
            return false;
        state.values.append(value);
    }
    return true;
}

char tableLetter(RecordTable table)
{
    return table == RecordTable::Voltage ? 'V' : 'R';
}

bool readTable(const QByteArray &field, RecordTable &table)
{
    if (field == "R")
        table = RecordTable::Resistance;
    else if (field == "V")
        table = RecordTable::Voltage;
    else
        return false;
    return true;
}

// Needs exactly RowFields fields, which parse() has checked. All are read into locals first, so d
// stays untouched when one of them fails.
bool readRow(const QList<QByteArray> &f, RecordTable table, DmmData &d)
{
    QDateTime timestamp, meterTime;
    QString valueText, unitPrefix, currentPrefix;
    double value, current;
    int source, unitExponent, setVoltage, outputVoltage, absorption, polarization;
    FunctionState store, load, timing, compare;
    // Live and Store stand for 1 and 0; appendRowFields() writes any other source as its number.
    if (f.at(1) == "Live")
        source = 1;
    else if (f.at(1) == "Store")
        source = 0;
    else if (!readInt(f.at(1), source))
        return false;
    if (!readTime(f.at(2), timestamp) || !readTime(f.at(3), meterTime) || !readText(f.at(4), valueText)
        || !readDouble(f.at(5), value) || !readInt(f.at(6), unitExponent) || !readText(f.at(7), unitPrefix)
        || !readInt(f.at(8), setVoltage) || !readInt(f.at(9), outputVoltage)
        || (f.at(10) != "DC" && f.at(10) != "AC") || !readState(f.at(11), store)
        || !readState(f.at(12), load) || !readState(f.at(13), timing) || !readState(f.at(14), compare)
        || !readInt(f.at(15), absorption) || !readInt(f.at(16), polarization)
        || !readText(f.at(17), currentPrefix) || !readDouble(f.at(18), current))
        return false;
    // The mode has no field of its own: V gives 1 and R gives 0, which tableOf() maps back to the
    // same table.
    d.setMode(table == RecordTable::Voltage ? 1 : 0);
    d.setSource(source);
    d.setTimestamp(timestamp);
    d.setMeterDateTime(meterTime);
    d.setValueText(valueText);
    d.setValue(value);
    d.setUnitExponent(unitExponent);
    d.setUnitPrefix(unitPrefix);
    d.setSetVoltage(setVoltage);
    d.setOutputVoltage(outputVoltage);
    d.setIsDc(f.at(10) == "DC");
    d.setStoreState(store);
    d.setLoadState(load);
    d.setTimingState(timing);
    d.setCompareState(compare);
    d.setAbsorptionRatio(absorption);
    d.setPolarizationIndex(polarization);
    d.setCurrentPrefix(currentPrefix);
    d.setTestCurrent(current);
    return true;
}

} // namespace

// The usual CRC-32, inverted at the start and the end; no bytes give 0. For the text 123456789 the
// first loop takes eight bytes, the second takes the 9, and the result is 0xCBF43926.
quint32 crc32(const char *data, int size)
{
    static const CrcTables t = crcTables();
    const auto *bytes = reinterpret_cast<const quint8 *>(data);
    quint32 c = 0xFFFFFFFFu;
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        // The running CRC mixes into the first four bytes. They are put together by shifts, so the
        // result doesn't depend on the machine's byte order.
        const quint32 low = c ^ (quint32(bytes[i]) | quint32(bytes[i + 1]) << 8 | quint32(bytes[i + 2]) << 16
                                 | quint32(bytes[i + 3]) << 24);
        // Each byte uses the table for the number of bytes after it in this step: seven for the
        // first, none for the last.
        c = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24]
            ^ t[3][bytes[i + 4]] ^ t[2][bytes[i + 5]] ^ t[1][bytes[i + 6]] ^ t[0][bytes[i + 7]];
    }
    for (; i < size; ++i)
        c = t[0][(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Has no check, so parse() refuses it as an entry.
QByteArray versionLine()
{
    return QByteArrayLiteral("meterview journal 1\n");
}

// Mode 1 alone is voltage; each other mode counts as resistance.
RecordTable tableOf(const DmmData &record)
{
    return record.mode() == 1 ? RecordTable::Voltage : RecordTable::Resistance;
}

namespace {

// Writes the fields in the order in which readRow() indexes them. Without the PC time its field
// stays empty but keeps its separators, so later fields don't move.
void appendRowFields(QByteArray &line, const DmmData &d, bool withPcTime)
{
    line += tableLetter(tableOf(d));
    line += Separator;
    if (d.source() == 1)
        line += "Live";
    else if (d.source() == 0)
        line += "Store";
    else
        appendNumber(line, d.source());
    line += Separator;
    if (withPcTime)
        appendTime(line, d.timestamp());
    line += Separator;
    appendTime(line, d.meterDateTime());
    line += Separator;
    appendText(line, d.valueText());
    line += Separator;
    appendNumber(line, d.value());
    line += Separator;
    appendNumber(line, d.unitExponent());
    line += Separator;
    appendText(line, d.unitPrefix());
    line += Separator;
    appendNumber(line, d.setVoltage());
    line += Separator;
    appendNumber(line, d.outputVoltage());
    line += Separator;
    line += d.isDc() ? "DC" : "AC";
    // Fields 11 to 14, in this order. Pointers save copying the states.
    for (const FunctionState *state : {&d.storeState(), &d.loadState(), &d.timingState(), &d.compareState()}) {
        line += Separator;
        appendState(line, *state);
    }
    line += Separator;
    appendNumber(line, d.absorptionRatio());
    line += Separator;
    appendNumber(line, d.polarizationIndex());
    line += Separator;
    appendText(line, d.currentPrefix());
    line += Separator;
    appendNumber(line, d.testCurrent());
}

} // namespace

void appendRowLine(QByteArray &line, const DmmData &d)
{
    // The line may already hold earlier lines; the check must begin where this one does.
    const int start = line.size();
    appendRowFields(line, d, true);
    appendCheck(line, start);
}

QByteArray rowLine(const DmmData &d)
{
    QByteArray line;
    line.reserve(192);
    appendRowLine(line, d);
    return line;
}

// Two readings that differ only in PC time give equal bytes here. There is no check and no line
// end, so this is not a journal line.
QByteArray storedIdentity(const DmmData &d)
{
    QByteArray line;
    appendRowFields(line, d, false);
    return line;
}

QByteArray deletionLine(RecordTable table)
{
    QByteArray line("D");
    line += Separator;
    line += tableLetter(table);
    appendCheck(line);
    return line;
}

// Expects the line without its line end, as the check is taken from the last eight characters.
// When it gives false, entry may be partly changed and must not be used.
bool parse(const QByteArray &line, Entry &entry)
{
    // A deletion line has 12 characters, so checkAt is 4, the separator stands at 3 and the check
    // covers the first 3. A line that is too short gives a checkAt below 2.
    const int checkAt = line.size() - CheckDigits;
    if (checkAt < 2 || line.at(checkAt - 1) != Separator)
        return false;
    quint32 check = 0;
    for (int i = checkAt; i < line.size(); ++i) {
        const char c = line.at(i);
        if (c >= '0' && c <= '9')
            check = check << 4 | quint32(c - '0');
        else if (c >= 'a' && c <= 'f')
            check = check << 4 | quint32(c - 'a' + 10);
        else
            return false;
    }
    // Comes before the fields are split, so a line cut short or damaged is dropped without being
    // interpreted.
    if (check != crc32(line.constData(), checkAt - 1))
        return false;
    const QList<QByteArray> fields = line.left(checkAt - 1).split(Separator);
    if (fields.size() == 2 && fields.at(0) == "D") {
        entry.kind = Entry::Kind::Deletion;
        // An entry used again would otherwise keep the reading of an earlier row.
        entry.row.reset();
        return readTable(fields.at(1), entry.table);
    }
    if (fields.size() != RowFields || !readTable(fields.at(0), entry.table))
        return false;
    // Built apart and moved in once complete, so a row that fails leaves entry.row as it was.
    auto row = std::make_unique<DmmData>();
    if (!readRow(fields, entry.table, *row))
        return false;
    entry.kind = Entry::Kind::Row;
    entry.row = std::move(row);
    return true;
}

} // namespace JournalFormat
