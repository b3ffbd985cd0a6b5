#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace wire {

// Cuts the byte stream of one connection into messages at their NUL.
//
// Feed it every read of the connection, in order. Bytes after a NUL are never
// lost: a read may hold several messages, or part of one, and the rest waits
// for the next read.
//
// Old registers send the keep-alive "5;;" without a NUL. Because that text is
// never the start of any other message, "5;;" at the start of the buffered text
// is taken as a keep-alive of its own, at once when a read ends on it and also
// when a later message follows it directly ("5;;1;..."). So a bare keep-alive
// is understood whether it arrives alone, repeated or glued to the next message,
// and the result does not depend on how the stream was cut into reads.
//
// A message longer than the limit is reported once as Oversized (with its first
// bytes, for the log) and skipped up to its NUL; buffered bytes never exceed the
// limit. Empty messages (a NUL alone) are dropped: they carry no code.
class FrameBuffer
{
public:
    struct Frame
    {
        enum class Kind { Message, Oversized };
        Kind kind = Kind::Message;
        QByteArray bytes; // the message without its NUL; for Oversized its first bytes

        bool operator==(const Frame &) const = default;
    };

    static constexpr qsizetype OversizedPrefixBytes = 32;

    explicit FrameBuffer(qsizetype maxFrameBytes);

    QList<Frame> feed(QByteArrayView bytes);

    // Bytes waiting for the rest of their message.
    qsizetype pendingBytes() const { return m_pending.size(); }
    bool isSkipping() const { return m_skipping; }
    qsizetype maxFrameBytes() const { return m_maxFrameBytes; }

    void reset();

private:
    void takeKeepAlives(QList<Frame> &out);
    void takeMessage(QList<Frame> &out);
    void skip(QList<Frame> &out);

    qsizetype m_maxFrameBytes;
    QByteArray m_pending;
    bool m_skipping = false;
};

} // namespace wire
