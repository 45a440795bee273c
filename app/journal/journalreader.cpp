#include "journalreader.h"

#include <dmmdata.h>

#include <QIODevice>

#include <algorithm>

namespace {

// Far longer than any row, whose texts are a few characters each.
constexpr int MaxLineBytes = 4096;
constexpr qint64 ChunkBytes = 64 * 1024;

// Hands out the device's lines, without their line ends; stops at a line
// longer than MaxLineBytes.
class LineSource
{
public:
    explicit LineSource(QIODevice &device) : device(device) {}

    // Torn: the last line, given, has no line end; Bad: a line is too long.
    enum class Result { Line, End, Torn, Bad };

    Result next(QByteArray &line)
    {
        for (;;) {
            const int end = chunk.indexOf('\n', at);
            if (end >= 0) {
                const int length = end - at;
                if (pending.size() + length > MaxLineBytes)
                    return Result::Bad;
                line = pending + chunk.mid(at, length);
                pending.clear();
                at = end + 1;
                return Result::Line;
            }
            pending += chunk.mid(at);
            if (pending.size() > MaxLineBytes)
                return Result::Bad;
            chunk = device.read(ChunkBytes);
            at = 0;
            if (chunk.isEmpty()) {
                if (pending.isEmpty())
                    return Result::End;
                line = pending;
                return Result::Torn;
            }
        }
    }

private:
    QIODevice &device;
    QByteArray chunk;
    int at = 0;
    QByteArray pending;
};

} // namespace

JournalContents readJournal(QIODevice &device)
{
    JournalContents contents;
    LineSource lines(device);
    QByteArray line;
    const QByteArray version = JournalFormat::versionLine();
    LineSource::Result result = lines.next(line);
    if (result == LineSource::Result::End)
        return contents;
    if (result != LineSource::Result::Line || line + '\n' != version) {
        // A version line cut short is a journal that was still being made.
        contents.damaged = !(result == LineSource::Result::Torn && version.startsWith(line));
        return contents;
    }
    contents.wholeLength = version.size();
    JournalFormat::Entry entry;
    while ((result = lines.next(line)) == LineSource::Result::Line) {
        if (!JournalFormat::parse(line, entry))
            break;
        contents.wholeLength += line.size() + 1;
        if (entry.kind == JournalFormat::Entry::Kind::Deletion) {
            const RecordTable table = entry.table;
            auto &rows = contents.rows;
            rows.erase(std::remove_if(rows.begin(), rows.end(),
                                      [table](const JournalContents::Row &row) { return row.table == table; }),
                       rows.end());
        } else {
            contents.rows.push_back({entry.table, std::move(entry.row)});
        }
    }
    contents.damaged = result != LineSource::Result::End;
    return contents;
}
