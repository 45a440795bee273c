#include "journalformat.h"

#include <dmmdata.h>

#include <QDateTime>
#include <QList>

#include <array>
#include <cstdio>

namespace JournalFormat {

namespace {

constexpr char Separator = '\t';
constexpr int RowFields = 19; // before the check
constexpr int CheckDigits = 8;

std::array<quint32, 256> crcTable()
{
    std::array<quint32, 256> table{};
    for (quint32 n = 0; n < 256; ++n) {
        quint32 c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

void appendCheck(QByteArray &line)
{
    char digits[CheckDigits + 1];
    std::snprintf(digits, sizeof digits, "%08x", crc32(line.constData(), line.size()));
    line += Separator;
    line.append(digits, CheckDigits);
    line += '\n';
}

// Tabs, line ends and backslashes inside a text field are written as \t, \n,
// \r and \\, so that a field never holds a separator.
void appendText(QByteArray &line, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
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

bool readText(const QByteArray &field, QString &text)
{
    QByteArray utf8;
    utf8.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        char c = field.at(i);
        if (c == '\\') {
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
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", date.year(),
                                date.month(), date.day(), clock.hour(), clock.minute(), clock.second(),
                                clock.msec());
    line.append(text, n);
}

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
    if (field.isEmpty()) {
        time = QDateTime();
        return true;
    }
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
    if (!date.isValid() || !clock.isValid())
        return false;
    time = QDateTime(date, clock);
    return true;
}

// active:value,value,… with the values as integers.
void appendState(QByteArray &line, const FunctionState &state)
{
    line += state.active ? '1' : '0';
    line += ':';
    for (int i = 0; i < state.values.size(); ++i) {
        if (i > 0)
            line += ',';
        line += QByteArray::number(state.values.at(i).toInt());
    }
}

bool readInt(const QByteArray &field, int &value)
{
    bool ok = false;
    value = field.toInt(&ok);
    return ok;
}

bool readDouble(const QByteArray &field, double &value)
{
    bool ok = false;
    value = field.toDouble(&ok);
    return ok;
}

bool readState(const QByteArray &field, FunctionState &state)
{
    if (field.size() < 2 || (field.at(0) != '0' && field.at(0) != '1') || field.at(1) != ':')
        return false;
    state.active = field.at(0) == '1';
    state.values.clear();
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

void appendNumber(QByteArray &line, int value)
{
    line += QByteArray::number(value);
}

void appendNumber(QByteArray &line, double value)
{
    // 17 significant digits give the same double back.
    line += QByteArray::number(value, 'g', 17);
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

bool readRow(const QList<QByteArray> &f, RecordTable table, DmmData &d)
{
    QDateTime timestamp, meterTime;
    QString valueText, unitPrefix, currentPrefix;
    double value, current;
    int source, unitExponent, setVoltage, outputVoltage, absorption, polarization;
    FunctionState store, load, timing, compare;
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

quint32 crc32(const char *data, int size)
{
    static const std::array<quint32, 256> table = crcTable();
    quint32 c = 0xFFFFFFFFu;
    for (int i = 0; i < size; ++i)
        c = table[(c ^ quint8(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

QByteArray versionLine()
{
    return QByteArrayLiteral("meterview journal 1\n");
}

RecordTable tableOf(const DmmData &record)
{
    return record.mode() == 1 ? RecordTable::Voltage : RecordTable::Resistance;
}

namespace {

QByteArray rowFields(const DmmData &d, bool withPcTime)
{
    QByteArray line;
    line.reserve(192);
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
    return line;
}

} // namespace

QByteArray rowLine(const DmmData &d)
{
    QByteArray line = rowFields(d, true);
    appendCheck(line);
    return line;
}

QByteArray storedIdentity(const DmmData &d)
{
    return rowFields(d, false);
}

QByteArray deletionLine(RecordTable table)
{
    QByteArray line("D");
    line += Separator;
    line += tableLetter(table);
    appendCheck(line);
    return line;
}

bool parse(const QByteArray &line, Entry &entry)
{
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
    if (check != crc32(line.constData(), checkAt - 1))
        return false;
    const QList<QByteArray> fields = line.left(checkAt - 1).split(Separator);
    if (fields.size() == 2 && fields.at(0) == "D") {
        entry.kind = Entry::Kind::Deletion;
        entry.row.reset();
        return readTable(fields.at(1), entry.table);
    }
    if (fields.size() != RowFields || !readTable(fields.at(0), entry.table))
        return false;
    auto row = std::make_unique<DmmData>();
    if (!readRow(fields, entry.table, *row))
        return false;
    entry.kind = Entry::Kind::Row;
    entry.row = std::move(row);
    return true;
}

} // namespace JournalFormat
