#pragma once

#include <QByteArray>

// The output of a running tool as it arrives in chunks: whole lines are
// taken as soon as they are complete, the rest of a line waits for the next
// chunk (so a line or a UTF-8 character split across chunks stays whole),
// unless more than `limit` bytes wait without a line feed. NUL bytes are
// dropped rather than cutting the text.
class OutputLineBuffer
{
public:
    explicit OutputLineBuffer(int limit) : limit(limit) {}

    void append(const QByteArray& bytes) { pending += bytes; }
    int size() const { return pending.size(); }
    bool overLimit() const { return pending.size() > limit; }
    void clear() { pending.clear(); }

    // The complete lines held, with their line feeds; everything held when
    // `all` is set (the tool has ended) or when over the limit.
    QByteArray take(bool all);

private:
    QByteArray pending;
    int limit;
};
