// The journal reader over arbitrary journal contents.
//
// Checked besides memory safety: the whole lines it took are a prefix of the
// input; every row it gives back, written again, reads back the same; and a
// journal with nothing after its whole lines is not called damaged.
#include "journal/journalformat.h"
#include "journal/journalreader.h"

#include <dmmdata.h>

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray input(reinterpret_cast<const char *>(data), int(size));
    QBuffer in(&input);
    in.open(QIODevice::ReadOnly);
    const JournalContents contents = readJournal(in);
    if (contents.wholeLength < 0 || contents.wholeLength > input.size())
        std::abort();
    if (contents.wholeLength == input.size() && contents.damaged)
        std::abort();
    if (contents.wholeLength > 0 && !input.startsWith(JournalFormat::versionLine()))
        std::abort();

    QByteArray rewritten = JournalFormat::versionLine();
    for (const JournalContents::Row &row : contents.rows) {
        if (JournalFormat::tableOf(*row.record) != row.table)
            std::abort();
        rewritten += JournalFormat::rowLine(*row.record);
    }
    QBuffer again(&rewritten);
    again.open(QIODevice::ReadOnly);
    const JournalContents reread = readJournal(again);
    if (reread.damaged || reread.rows.size() != contents.rows.size())
        std::abort();
    for (std::size_t i = 0; i < reread.rows.size(); ++i)
        if (JournalFormat::rowLine(*reread.rows[i].record) != JournalFormat::rowLine(*contents.rows[i].record))
            std::abort();
    return 0;
}
