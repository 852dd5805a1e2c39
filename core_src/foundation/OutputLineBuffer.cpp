/*
 * Hands out buffered tool output up to its last line feed and keeps the rest.
 */
#include "foundation/OutputLineBuffer.h"

QByteArray OutputLineBuffer::take(bool all)
{
    // Without a line feed lastIndexOf gives -1, so end is 0 and nothing is taken; "ab\ncd" gives
    // 3.
    const int end = (all || overLimit()) ? pending.size() : pending.lastIndexOf('\n') + 1;
    QByteArray chunk = pending.left(end);
    pending.remove(0, end);
    chunk.replace(QByteArray(1, '\0'), QByteArray());
    return chunk;
}
