/*
 * Checks how FrameBuffer cuts a byte stream into messages that end with a NUL, or that are the
 * bare keep-alive "5;;", which needs none. The same stream is fed whole, cut at each position and
 * byte by byte, and must give the same frames each time. Other tests cover the size limit, where a
 * message that is too long is reported by a short prefix and its remaining bytes are skipped.
 */
#include "wire/framebuffer.h"
#include "wire/wirelimits.h"
#include "tests/wire/wirebytes.h"

#include <gtest/gtest.h>

using namespace wire;
using Frame = FrameBuffer::Frame;

namespace {

Frame message(const QByteArray &bytes)
{
    return Frame { Frame::Kind::Message, bytes };
}

Frame oversized(const QByteArray &prefix)
{
    return Frame { Frame::Kind::Oversized, prefix };
}

// The cuts are offsets from the start of the stream, not lengths, and must be in ascending order.
// What follows the last cut is fed as a final read, so an empty list means one read of everything.
QList<Frame> feedInReads(FrameBuffer &buffer, const QByteArray &stream, const QList<qsizetype> &cuts)
{
    QList<Frame> frames;
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        frames += buffer.feed(QByteArrayView(stream).sliced(from, cut - from));
        from = cut;
    }
    frames += buffer.feed(QByteArrayView(stream).sliced(from));
    return frames;
}

// Frames are compared as text so that a failed check prints them readably; the kind is part of the
// text, so a message and an oversized prefix with equal bytes still differ.
std::string describe(const QList<Frame> &frames)
{
    std::string s;
    for (const Frame &f : frames)
        s += (f.kind == Frame::Kind::Oversized ? "[oversized " : "[") + f.bytes.toStdString() + "] ";
    return s;
}

// A register of the old system and one of ours on the same link: hello, a bare
// keep-alive glued to a login, a keep-alive with NUL, a message with ";" and
// GBK text, two bare keep-alives in a row, and a message too long for the limit.
const QByteArray kStream = wireBytes("0;\0"
                                     "5;;1;7;2008-03-05 14:07:09;\xd5\xc5\xc8\xfd;u;PC1;\0"
                                     "5;;\0"
                                     "4;ToAll;PC1;anna;a;b\0"
                                     "5;;5;;"
                                     "4;10.0.0.9;PC1;anna;this text is longer than the limit of forty\0"
                                     "6;\0");

// A keep-alive followed by a NUL gives one frame, with no empty one after it. The oversized entry
// holds the first 32 bytes of its message.
const QList<Frame> kExpected = {
    message("0;"),
    message("5;;"),
    message(wireBytes("1;7;2008-03-05 14:07:09;\xd5\xc5\xc8\xfd;u;PC1;")),
    message("5;;"),
    message("4;ToAll;PC1;anna;a;b"),
    message("5;;"),
    message("5;;"),
    oversized("4;10.0.0.9;PC1;anna;this text is"),
    message("6;"),
};

// Chosen to lie between the login of 35 bytes and the long message of 63, so that only the latter
// is oversized.
constexpr qsizetype kLimit = 40;

} // namespace

TEST(FrameBuffer, HowTheStreamIsCutIntoReadsChangesNothing)
{
    {
        FrameBuffer buffer(kLimit);
        EXPECT_EQ(describe(feedInReads(buffer, kStream, {})), describe(kExpected));
    }
    for (qsizetype cut = 1; cut < kStream.size(); ++cut) {
        FrameBuffer buffer(kLimit);
        EXPECT_EQ(describe(feedInReads(buffer, kStream, { cut })), describe(kExpected)) << "cut at " << cut;
        // The stream ends with a NUL, so nothing may be left waiting.
        EXPECT_EQ(buffer.pendingBytes(), 0);
    }
    QList<qsizetype> everyByte;
    for (qsizetype i = 1; i < kStream.size(); ++i)
        everyByte.append(i);
    FrameBuffer buffer(kLimit);
    EXPECT_EQ(describe(feedInReads(buffer, kStream, everyByte)), describe(kExpected));
}

TEST(FrameBuffer, ABareKeepAliveIsTakenWhenTheReadEndsOnIt)
{
    FrameBuffer buffer(wirelimits::RequestFrameBytes);
    EXPECT_EQ(describe(buffer.feed("5;;")), describe({ message("5;;") }));
    EXPECT_EQ(buffer.pendingBytes(), 0);

    // Half a keep-alive, or the start of any other message, waits for more.
    EXPECT_TRUE(buffer.feed("5;").isEmpty());
    EXPECT_EQ(describe(buffer.feed(";")), describe({ message("5;;") }));
    EXPECT_TRUE(buffer.feed("1;7;2008-03-05").isEmpty());
    // "1;7;2008-03-05" is 14 bytes, all held until the NUL arrives.
    EXPECT_EQ(buffer.pendingBytes(), 14);
    EXPECT_EQ(describe(buffer.feed(wireBytes(" 14:07:09;u;cu;cn;\0"))),
        describe({ message("1;7;2008-03-05 14:07:09;u;cu;cn;") }));
}

TEST(FrameBuffer, AnEndlessMessageIsSkippedWithoutHoldingItsBytes)
{
    FrameBuffer buffer(kLimit);
    QList<Frame> frames;
    // 10000 bytes without a NUL, against a limit of 40; the check runs after each read because the
    // buffer must stay small throughout, not just at the end.
    for (int i = 0; i < 1000; ++i) {
        frames += buffer.feed("AAAAAAAAAA");
        ASSERT_LE(buffer.pendingBytes(), kLimit);
    }
    frames += buffer.feed(wireBytes("tail\0"
                                    "0;\0"));
    // The whole run counts as one oversized frame. The NUL after "tail" ends the skipping, so the
    // next message is read normally.
    EXPECT_EQ(describe(frames), describe({ oversized(QByteArray(32, 'A')), message("0;") }));
    EXPECT_FALSE(buffer.isSkipping());
}

// "5;;" counts as a keep-alive only at the start of a message: "55;;" contains the same bytes from
// its second position on but stays one message.
TEST(FrameBuffer, KeepAlivesAndEmptyMessagesAreNotMistakenForOthers)
{
    FrameBuffer buffer(kLimit);
    // A long run of keep-alives is many short messages, not one long one.
    const QList<Frame> run = buffer.feed(QByteArray("5;;").repeated(100));
    EXPECT_EQ(run.size(), 100);
    EXPECT_EQ(run.count(message("5;;")), 100);

    // A NUL alone carries no code; "5;" followed by something else is no keep-alive.
    EXPECT_EQ(describe(buffer.feed(wireBytes("\0\0"
                                             "5;x\0"
                                             "55;;\0"))),
        describe({ message("5;x"), message("55;;") }));
}

TEST(FrameBuffer, TheLimitItselfIsStillAMessage)
{
    const QByteArray atLimit(kLimit, 'x');
    const QByteArray overLimit(kLimit + 1, 'y');
    // The NUL does not count towards the limit. The cuts put the end of the first read one byte
    // before the limit is reached, and then just after the NUL.
    for (const QList<qsizetype> &cuts :
        { QList<qsizetype> {}, QList<qsizetype> { kLimit - 1 }, QList<qsizetype> { kLimit + 1 } }) {
        FrameBuffer buffer(kLimit);
        const QByteArray stream = atLimit + '\0' + overLimit + '\0';
        EXPECT_EQ(describe(feedInReads(buffer, stream, cuts)),
            describe({ message(atLimit), oversized(overLimit.left(FrameBuffer::OversizedPrefixBytes)) }));
    }
}
