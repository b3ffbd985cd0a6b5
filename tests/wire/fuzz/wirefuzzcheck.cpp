/*
 * Runs arbitrary bytes through framing and parsing and returns a description of the first broken
 * rule, or nullopt when all hold. checkWireInput takes read sizes from the first byte and treats
 * the rest as a stream, which it frames once whole and once in pieces to compare the results.
 * Complete messages then go through both the server and the register decoder. Records that decode
 * are written, encoded and read again, and must come back equal.
 */
#include "tests/wire/fuzz/wirefuzzcheck.h"

#include "platform/text/gbk.h"
#include "wire/commandinfo.h"
#include "wire/framebuffer.h"
#include "wire/wirecodec.h"
#include "wire/wireerror.h"
#include "wire/wirelimits.h"

#include <QList>

using namespace wire;

namespace wirefuzz {

namespace {

using Frames = QList<FrameBuffer::Frame>;

// Feeds the stream in reads of pseudo-random sizes from 1 to 64 bytes and
// checks that buffered bytes stay within the limit.
std::optional<std::string> feedInPieces(
    FrameBuffer &buffer, QByteArrayView stream, std::uint8_t seed, Frames &frames)
{
    // Unsigned arithmetic wraps by definition, so the same seed gives the same cuts everywhere.
    // The + 1 keeps the state from starting at zero for seed 0.
    std::uint32_t state = seed * 2654435761u + 1;
    qsizetype from = 0;
    while (from < stream.size()) {
        state = state * 1664525u + 1013904223u;
        // The top six bits give 0 to 63, hence reads of 1 to 64 bytes, the last one shortened to
        // what is left. Seed 0 starts with a read of 16 bytes.
        const qsizetype n = std::min<qsizetype>(1 + (state >> 26), stream.size() - from);
        frames += buffer.feed(stream.sliced(from, n));
        if (buffer.pendingBytes() > buffer.maxFrameBytes())
            return "buffered bytes exceed the frame limit";
        from += n;
    }
    return std::nullopt;
}

std::optional<std::string> checkFrames(const Frames &frames, qsizetype limit)
{
    for (const FrameBuffer::Frame &f : frames) {
        if (f.bytes.contains('\0'))
            return "a frame holds a NUL";
        // An empty message must be dropped by the buffer, and one exactly at the limit is still
        // allowed.
        if (f.kind == FrameBuffer::Frame::Kind::Message && (f.bytes.isEmpty() || f.bytes.size() > limit))
            return "a message frame is empty or longer than the limit";
        if (f.kind == FrameBuffer::Frame::Kind::Oversized
            && f.bytes.size() > FrameBuffer::OversizedPrefixBytes)
            return "an oversized frame keeps more than its prefix";
    }
    return std::nullopt;
}

// write and read must be the matching pair for Record, and Record needs operator==. The parameter
// what only names the record in the returned text.
template<typename Record, typename Write, typename Read>
std::optional<std::string> survivesRoundTrip(const Record &record, Write write, Read read, const char *what)
{
    const QString text = write(record);
    // What we write must go on the wire as it is, or be refused for a character GBK
    // cannot hold (U+FFFD from bytes that decode to none), never sent as '?'.
    QByteArray bytes;
    try {
        bytes = encodeMessage(text);
    } catch (const EWireError &e) {
        // The refusal is accepted only if the text really holds such a character; a NotGbk error
        // for any other text is reported like the remaining reasons.
        if (e.reason() == EWireError::Reason::NotGbk && !platform::firstNonGbkCharacter(text).isEmpty())
            return std::nullopt;
        return std::string(what) + ": written text refused: " + e.what();
    }
    // The first NUL has to be the last byte, which means the terminator is there and no other NUL
    // comes before it.
    if (bytes.indexOf('\0') != bytes.size() - 1)
        return std::string(what) + ": written text holds a NUL";
    // Reads the text as it was written, not the encoded bytes, so it compares the writer with the
    // parser alone.
    if (!(read(text) == record))
        return std::string(what) + ": record changes when written and read again";
    return std::nullopt;
}

std::optional<std::string> checkServerSide(const QByteArray &frame)
{
    ServerRequest request;
    try {
        request = decodeServerRequest(frame);
    } catch (const EWireError &) {
        // Refusing a malformed frame with EWireError is a valid outcome. Any other exception
        // passes through to the caller.
        return std::nullopt;
    }
    if (const auto *login = std::get_if<TLoginInfo>(&request.payload))
        return survivesRoundTrip(*login, loginInfoText, ParseLoginInfo, "login");
    if (const auto *message = std::get_if<TMessagesStr>(&request.payload))
        return survivesRoundTrip(*message, messagesStrText, ParseMessagesStr, "message");
    if (const auto *account = std::get_if<TAccountRequest>(&request.payload)) {
        // accountRequestText takes the bare id, so a lambda adapts it to the record.
        return survivesRoundTrip(
            *account, [](const TAccountRequest &r) { return accountRequestText(r.AccountID); },
            ParseAccountRequest, "account request");
    }
    return std::nullopt;
}

std::optional<std::string> checkRegisterSide(const QByteArray &frame)
{
    RegisterMessage message;
    try {
        message = decodeRegisterMessage(frame);
    } catch (const EWireError &) {
        return std::nullopt;
    }
    // The time in the frame can be any text, so parseServerTime is run on it too; its result does
    // not matter here, as nullopt is a normal answer.
    if (const auto *info = std::get_if<TServerIniInfo>(&message.payload)) {
        (void)parseServerTime(info->ServerTime);
        return survivesRoundTrip(*info, serverIniInfoText, ParseServerIniInfo, "server information");
    }
    if (const auto *text = std::get_if<TMessagesStr>(&message.payload))
        return survivesRoundTrip(*text, messagesStrText, ParseMessagesStr, "message");
    return std::nullopt;
}

} // namespace

std::optional<std::string> checkWireInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return std::nullopt;
    const std::uint8_t seed = data[0];
    // An input of one byte leaves an empty stream, which is still checked.
    const QByteArrayView stream(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    // A small limit too, so long messages are met without huge inputs.
    const qsizetype limits[] = { wirelimits::RequestFrameBytes, 48 };
    Frames serverFrames;
    for (qsizetype limit : limits) {
        FrameBuffer whole(limit);
        const Frames once = whole.feed(stream);
        FrameBuffer pieces(limit);
        Frames cut;
        if (auto broken = feedInPieces(pieces, stream, seed, cut))
            return broken;
        // Both the frames and the bytes still waiting must agree, since a difference in the latter
        // would only show in frames after further reads.
        if (once != cut)
            return "frames depend on how the stream is cut into reads";
        if (whole.pendingBytes() != pieces.pendingBytes())
            return "buffered bytes depend on how the stream is cut into reads";
        if (auto broken = checkFrames(once, limit))
            return broken;
        // The parsers get the frames made with the real request limit; those of the 48-byte run
        // serve the framing checks only.
        if (limit == wirelimits::RequestFrameBytes)
            serverFrames = once;
    }

    for (const FrameBuffer::Frame &f : serverFrames) {
        // An oversized frame holds just the start of a message, so there is nothing complete to
        // decode.
        if (f.kind != FrameBuffer::Frame::Kind::Message)
            continue;
        // Each message is tried in both directions, because the bytes do not tell which side sent
        // them.
        if (auto broken = checkServerSide(f.bytes))
            return broken;
        if (auto broken = checkRegisterSide(f.bytes))
            return broken;
    }
    return std::nullopt;
}

} // namespace wirefuzz
