/*
 * Splits one connection's byte stream into frames, carrying an unfinished message and the skipping
 * state from one feed to the next. Each stretch up to a NUL joins the pending bytes, loses its
 * leading keep-alives and is then measured against the limit; the NUL releases what is left or
 * ends a skip.
 */
#include "wire/framebuffer.h"

#include <algorithm>

namespace wire {

namespace {

constexpr char kKeepAlive[] = "5;;";
constexpr qsizetype kKeepAliveSize = sizeof kKeepAlive - 1;

} // namespace

// The floor of 32 means an oversized message can always fill its whole reported prefix.
FrameBuffer::FrameBuffer(qsizetype maxFrameBytes)
    : m_maxFrameBytes(std::max<qsizetype>(maxFrameBytes, OversizedPrefixBytes))
{
}

void FrameBuffer::reset()
{
    m_pending.clear();
    m_skipping = false;
}

QList<FrameBuffer::Frame> FrameBuffer::feed(QByteArrayView bytes)
{
    QList<Frame> out;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype nul = bytes.indexOf('\0', from);
        const qsizetype end = nul < 0 ? bytes.size() : nul;
        if (!m_skipping) {
            m_pending.append(bytes.sliced(from, end - from));
            // Keep-alives at the front go before the size check, so a run of
            // them never counts as one oversized message.
            takeKeepAlives(out);
            if (m_pending.size() > m_maxFrameBytes)
                skip(out);
        }
        if (nul < 0)
            break;
        // The oversized message was already reported, so its NUL only ends the skip.
        if (m_skipping)
            m_skipping = false;
        else
            takeMessage(out);
        from = nul + 1;
    }
    return out;
}

void FrameBuffer::takeKeepAlives(QList<Frame> &out)
{
    qsizetype taken = 0;
    while (m_pending.size() - taken >= kKeepAliveSize
        && QByteArrayView(m_pending).sliced(taken, kKeepAliveSize) == QByteArrayView(kKeepAlive)) {
        out.append(Frame { Frame::Kind::Message, QByteArray(kKeepAlive) });
        taken += kKeepAliveSize;
    }
    m_pending.remove(0, taken);
}

void FrameBuffer::takeMessage(QList<Frame> &out)
{
    // Also empty after "5;;" with a NUL: the keep-alive was already taken, so it is not reported
    // twice.
    if (!m_pending.isEmpty())
        out.append(Frame { Frame::Kind::Message, m_pending });
    m_pending.clear();
}

void FrameBuffer::skip(QList<Frame> &out)
{
    out.append(Frame { Frame::Kind::Oversized, m_pending.left(OversizedPrefixBytes) });
    m_pending.clear();
    m_skipping = true;
}

} // namespace wire
