/*
 * Reads and edits INI files in GBK, UTF-8 or UTF-16 while keeping the bytes of lines that an edit
 * does not touch. The file's bytes are parsed into a list of classified lines, lookups and edits
 * work on that list, and serialising joins the lines again in the file's own encoding. Each read
 * outside an update fetches the file anew and parses it only when its bytes changed. A write is a
 * function on the parsed document, run inside the settings file's update step on the content found
 * there. Between beginUpdate and endUpdate such functions are queued, and reads see a private copy
 * that already has them applied.
 */
#include "platform/settings/inifile.h"

#include "platform/settings/paths.h"
#include "platform/settings/settingsfile.h"
#include "platform/text/conversion.h"
#include "platform/text/floatformat.h"
#include "platform/text/gbk.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringDecoder>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The marks are compared with the first bytes of a file. Both UTF-16 marks contain the byte FF,
// which occurs in neither UTF-8 nor GBK text, so parse can test for them before anything else.
const QByteArray s_bom("\xEF\xBB\xBF");
const QByteArray s_bomUtf16Le("\xFF\xFE");
const QByteArray s_bomUtf16Be("\xFE\xFF");
// First line of a GBK file whose bytes happen to be valid UTF-8 as well ("值" is d6 b5):
// without it such a file would read back as UTF-8, another text. A comment to every reader.
// Its last word is "编码" in GBK bytes: an editor that converts the file to UTF-8 converts
// the marker too, and the converted file no longer claims to be GBK.
const QByteArray s_gbkMarker("; encoding: GBK \xB1\xE0\xC2\xEB");
// The marker as the last release wrote it: the same in either encoding, so it decides only
// where the text cannot tell (below).
const QByteArray s_plainGbkMarker("; encoding: GBK");

bool isUtf16(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
}

// Serves as validity test and decoder in one: callers that only need to know whether bytes are
// UTF-8 check for a result. Empty input is valid and gives an empty text, not a missing one.
std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    // Stateless makes a character cut off at the end of the input an error instead of something
    // kept for a next call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The bytes are checked before conversion, so text that is not GBK gives no result rather than a
// damaged string.
std::optional<QString> decodeGbk(const QByteArray &bytes)
{
    if (!isGbk(bytes))
        return std::nullopt;
    return fromGbk(bytes);
}

// Half of a UTF-16 pair without its other half: no UTF encoding can hold it.
bool hasLoneSurrogate(QStringView text)
{
    // A high half followed by a low half is stepped over as one character. A half met in any other
    // position, including a high half at the very end, stands alone.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

bool isAscii(const QByteArray &bytes)
{
    for (const char c : bytes) {
        // char may be signed, and then a byte such as D6 would be negative and pass as ASCII
        // without the cast.
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Counts a zero character as a break too, because parse refuses a file that contains one: writing
// it would make the whole file unreadable.
bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.contains(QChar(0));
}

// Uses the same notion of a blank as trimmed(), so it finds just the texts that the reader would
// shorten, including those with tabs or the wide Chinese space at an end.
bool hasOuterBlanks(const QString &text)
{
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

// The old reader trims a value and removes one pair of enclosing quotes.
QString valueFromText(QStringView text)
{
    QStringView v = text.trimmed();
    // The length test keeps a value that is a single quote character from being taken for a pair.
    // Only the outer pair goes: "'a'" within double quotes reads as 'a' with its single quotes.
    if (v.size() >= 2 && v.front() == v.back()
        && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')))
        v = v.mid(1, v.size() - 2);
    return v.toString();
}

// Stores a value so that the reader above gives it back exactly.
QString textFromValue(const QString &value)
{
    // A value that already has enclosing quotes needs a second pair, since the reader removes one.
    // The three characters "a" with their quotes are stored as ""a"" and read back as "a"; without
    // this they would come back as a plain a.
    const bool quoted = value.size() >= 2 && value.front() == value.back()
        && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''));
    if (hasOuterBlanks(value) || quoted)
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

// One line of the file in two forms: raw is what gets written, while text, kind and name serve
// searching and reading. They must describe the same line, so an edit replaces the whole object
// through makeLine and does not change single fields.
struct IniLine
{
    enum Kind { Blank, Comment, Section, Key, Other };
    QByteArray raw; // as in the file, without the line end
    QString text;
    Kind kind = Other;
    QString name; // section or key name, trimmed
};

// Decides the kind from the first non-blank character, then from '='. The text itself stays
// untrimmed.
IniLine classify(QByteArray raw, QString text)
{
    IniLine line;
    line.raw = std::move(raw);
    line.text = std::move(text);
    const QString trimmed = line.text.trimmed();
    if (trimmed.isEmpty()) {
        line.kind = IniLine::Blank;
    } else if (trimmed.startsWith(QLatin1Char(';'))) {
        line.kind = IniLine::Comment;
    } else if (trimmed.startsWith(QLatin1Char('['))) {
        // What follows the first ']' is ignored: "[Main] old" is the section Main. A line with '['
        // but no ']' stays Other, so it neither opens nor ends a section.
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        if (close > 0) {
            line.kind = IniLine::Section;
            line.name = trimmed.mid(1, close - 1).trimmed();
        }
    } else {
        // The first '=' separates, so "a=b=c" is the key a with the value b=c. A line without one
        // stays Other and is carried along unread.
        const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            line.kind = IniLine::Key;
            line.name = trimmed.left(eq).trimmed();
        }
    }
    return line;
}

// Holds the lines of one file together with what is needed to write them back: encoding, mark and
// line end. For UTF-16 files the raw bytes are UTF-8 and serialise converts them at the end; for
// the others they are in the file's own encoding.
class IniDocument
{
public:
    TextEncoding encoding = TextEncoding::Gbk;
    bool bom = false;
    bool crlf = true;
    std::vector<IniLine> lines;

    static IniDocument empty(TextEncoding encoding)
    {
        IniDocument doc;
        doc.encoding = encoding;
        // New UTF-8 files get Unix line ends; GBK files are for the old programs.
        doc.crlf = encoding == TextEncoding::Gbk;
        return doc;
    }

    // False with *why when the bytes are neither UTF-8 nor GBK text.
    static bool parse(
        const SettingsFile::Content &content, TextEncoding newFileEncoding, IniDocument *doc, QString *why)
    {
        *doc = empty(newFileEncoding);
        // A missing file is a success with no lines, which lets the first write create it.
        if (!content.exists)
            return true;
        QByteArray bytes = content.bytes;
        const bool le = bytes.startsWith(s_bomUtf16Le);
        if (le || bytes.startsWith(s_bomUtf16Be)) {
            // Held as UTF-8 lines while read and changed, written back in UTF-16 with its mark.
            doc->bom = true;
            doc->encoding = le ? TextEncoding::Utf16Le : TextEncoding::Utf16Be;
            QStringDecoder decoder(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                QStringConverter::Flag::Stateless);
            const QString text = decoder.decode(bytes.mid(2));
            // The decoder gets the bytes after the two-byte mark. An odd total means the last
            // character unit is only half there, and that counts as damage.
            if (decoder.hasError() || bytes.size() % 2 != 0) {
                *why = QStringLiteral("it is marked as UTF-16 but is not valid UTF-16");
                return false;
            }
            // Tested before the conversion to UTF-8 below, which would put another character in
            // place of the half and so change the file at the next write.
            if (hasLoneSurrogate(text)) {
                *why = QStringLiteral("it holds half of a UTF-16 character pair without the other half");
                return false;
            }
            bytes = text.toUtf8();
        }
        // Comes after the UTF-16 step because ASCII characters in UTF-16 contain zero bytes; by
        // now such a file is UTF-8 and a zero is a real one.
        if (bytes.contains('\0')) {
            *why = QStringLiteral("it holds binary data, not text");
            return false;
        }
        // Remembers that the first line is the older marker, so that it can be replaced further
        // down. It can be set although the file turns out to be UTF-8, so the encoding has to be
        // looked at first.
        bool plainMarker = false;
        if (isUtf16(doc->encoding)) {
            // Decoded above.
        } else if (startsWithMarker(bytes, s_gbkMarker) && decodeGbk(bytes)) {
            doc->encoding = TextEncoding::Gbk;
        } else if ((plainMarker = startsWithMarker(bytes, s_plainGbkMarker)) && decodeGbk(bytes)
            && (!decodeUtf8(bytes) || onlyGb2312(bytes))) {
            // The last release's marker. Its files hold the shop's text in GB2312 pairs (both
            // bytes from a1); the UTF-8 of Chinese text, read as such pairs, nearly always has
            // a byte below: that file was converted by an editor that kept the comment.
            doc->encoding = TextEncoding::Gbk;
        } else if (bytes.startsWith(s_bom)) {
            doc->bom = true;
            doc->encoding = TextEncoding::Utf8;
            bytes.remove(0, s_bom.size());
            if (!decodeUtf8(bytes)) {
                *why = QStringLiteral("it is marked as UTF-8 but is not valid UTF-8");
                return false;
            }
        } else if (!isAscii(bytes)) {
            // UTF-8 is tried before GBK, because much UTF-8 text also passes as GBK pairs while
            // the reverse is rarer. Plain ASCII does not come here and keeps the encoding asked
            // for new files.
            if (decodeUtf8(bytes))
                doc->encoding = TextEncoding::Utf8;
            else if (decodeGbk(bytes))
                doc->encoding = TextEncoding::Gbk;
            else {
                *why = QStringLiteral("it is neither UTF-8 nor GBK text");
                return false;
            }
        }
        // Keep the file's own line ends; a one-line file keeps the default.
        if (bytes.contains("\r\n"))
            doc->crlf = true;
        else if (bytes.contains('\n'))
            doc->crlf = false;
        QList<QByteArray> raws = bytes.split('\n');
        if (!raws.isEmpty() && raws.back().isEmpty())
            raws.removeLast(); // the end of the last line, not an extra line
        // A marker that no longer says what the file is (either release's, converted) goes at
        // the next write; the last release's, on a GBK file, becomes today's.
        if (!raws.isEmpty() && !isUtf16(doc->encoding) && raws.first().startsWith(s_plainGbkMarker)) {
            // The test above matches both markers, since the newer one begins with the older. On a
            // UTF-8 file the line would be untrue and is dropped here in memory; it leaves the
            // disk only when something is written.
            if (doc->encoding != TextEncoding::Gbk)
                raws.removeFirst();
            else if (plainMarker)
                raws.first() = s_gbkMarker;
        }
        doc->lines.reserve(size_t(raws.size()));
        for (QByteArray &raw : raws) {
            if (raw.endsWith('\r'))
                raw.chop(1);
            // Each line decodes on its own: a line end byte never occurs inside a GBK character.
            const std::optional<QString> text
                = doc->encoding == TextEncoding::Gbk ? decodeGbk(raw) : decodeUtf8(raw);
            // The raw bytes are stored next to the text, so a line nobody edits is written back
            // byte for byte, apart from its line end.
            doc->lines.push_back(classify(raw, text.value_or(QString::fromLatin1(raw))));
        }
        return true;
    }

    // The line end is part of the comparison, so a comment that merely begins like the marker does
    // not count, nor does a marker without a line end after it.
    static bool startsWithMarker(const QByteArray &bytes, const QByteArray &marker)
    {
        return bytes.startsWith(marker + '\n') || bytes.startsWith(marker + "\r\n");
    }

    // Only ASCII and pairs of GB2312's rows (a1-f7, then a1-fe).
    static bool onlyGb2312(const QByteArray &bytes)
    {
        // Walks pair by pair. The UTF-8 bytes of "中文" are e4 b8 ad e6 96 87: e4 b8 and ad e6 pass
        // as pairs, then 96 is below a1 as a lead byte and the answer is false.
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto lead = static_cast<unsigned char>(bytes[i]);
            if (lead < 0x80)
                continue;
            if (lead < 0xA1 || lead > 0xF7 || i + 1 >= bytes.size())
                return false;
            const auto trail = static_cast<unsigned char>(bytes[++i]);
            if (trail < 0xA1 || trail == 0xFF)
                return false;
        }
        return true;
    }

    // Gives every line the same line end, the last one included. A file with mixed line ends is
    // therefore evened out, and one without a final line end gains it, at its first rewrite.
    QByteArray serialise() const
    {
        QByteArray out;
        if (bom && !isUtf16(encoding))
            out += s_bom;
        const QByteArray eol = crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
        for (const IniLine &line : lines) {
            out += line.raw;
            out += eol;
        }
        // Read back as written: GBK bytes a reader would take for UTF-8 get the marker.
        if (encoding == TextEncoding::Gbk && !isAscii(out) && !startsWithMarker(out, s_gbkMarker) && decodeUtf8(out))
            out.prepend(s_gbkMarker + eol);
        if (!isUtf16(encoding))
            return out;
        const bool le = encoding == TextEncoding::Utf16Le;
        QStringEncoder encoder(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
        // The mark is put in front by hand, as the encoder is not asked to write one.
        return (le ? s_bomUtf16Le : s_bomUtf16Be) + QByteArray(encoder.encode(QString::fromUtf8(out)));
    }

    // Calls visit(index, line) for every line inside a section of that name.
    template<typename Visit> void forEachInSection(const QString &section, Visit visit) const
    {
        // Lines before the first header belong to no section. When a section name occurs several
        // times, the lines of all its blocks are visited in file order; visit returns false to
        // stop early.
        bool inside = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            const IniLine &line = lines[i];
            if (line.kind == IniLine::Section) {
                inside = sameName(line.name, section);
                continue;
            }
            if (inside && !visit(i, line))
                return;
        }
    }

    // The first match wins when a key is repeated, also across repeated blocks of the section.
    // Gives -1 when there is none; the index is valid only until the lines change.
    int findKey(const QString &section, const QString &key) const
    {
        int found = -1;
        forEachInSection(section, [&](size_t i, const IniLine &line) {
            if (line.kind == IniLine::Key && sameName(line.name, key)) {
                found = int(i);
                return false;
            }
            return true;
        });
        return found;
    }

    int findSection(const QString &section) const
    {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].kind == IniLine::Section && sameName(lines[i].name, section))
                return int(i);
        }
        return -1;
    }

    // The index must come from findKey on this same document, which guarantees a key line with an
    // '='.
    QString valueAt(int index) const
    {
        const QString &text = lines[size_t(index)].text;
        return valueFromText(QStringView(text).mid(text.indexOf(QLatin1Char('=')) + 1));
    }

    // Builds a line in the document's encoding, or throws when the text cannot be held in it.
    // Classifying the result anew gives it the same kind and name it would get when read from the
    // file.
    IniLine makeLine(const QString &text, const QString &fileName) const
    {
        QByteArray raw;
        if (hasLoneSurrogate(text))
            throw EIniFileException(QStringLiteral("Cannot write \"%1\" to '%2': it holds half of a UTF-16 character pair")
                                        .arg(text, fileName));
        if (encoding != TextEncoding::Gbk) {
            raw = text.toUtf8();
        } else {
            GbkBytes gbk = toGbkOrRefuse(text);
            if (!gbk.ok())
                throw EIniFileException(
                    QStringLiteral("Cannot write \"%1\" to '%2': %3").arg(text, fileName, gbk.refusal(fileName)));
            raw = std::move(gbk.bytes);
        }
        return classify(raw, text);
    }

    void setValue(const QString &section, const QString &key, const QString &value, const QString &fileName)
    {
        const int index = findKey(section, key);
        if (index >= 0) {
            // Keep the key as first written.
            const IniLine &old = lines[size_t(index)];
            // The line is rebuilt as name, '=' and value, so blanks around the '=' go: with "Width
            // = 5" in the file, setting WIDTH to 7 gives "Width=7".
            lines[size_t(index)] = makeLine(old.name + QLatin1Char('=') + textFromValue(value), fileName);
            return;
        }
        // Both new lines are made before anything is added, so a text the encoding cannot hold
        // leaves the document unchanged.
        IniLine line = makeLine(key + QLatin1Char('=') + textFromValue(value), fileName);
        const int header = findSection(section);
        if (header < 0) {
            IniLine head = makeLine(QLatin1Char('[') + section + QLatin1Char(']'), fileName);
            lines.push_back(std::move(head));
            lines.push_back(std::move(line));
            return;
        }
        // After the last key of the section, so trailing comments and blank lines stay below.
        size_t at = size_t(header) + 1;
        // With [A], x=1, a comment, a blank line and [B], the position starts at 1, moves to 2
        // after x=1 and stays there until [B] ends the loop. The new key goes directly below x=1.
        // Lines of kind Other count as content, like keys.
        for (size_t i = at; i < lines.size() && lines[i].kind != IniLine::Section; ++i) {
            if (lines[i].kind == IniLine::Key || lines[i].kind == IniLine::Other)
                at = i + 1;
        }
        lines.insert(lines.begin() + qsizetype(at), std::move(line));
    }

    // Removes every block of that name, with its header and the comments and blank lines up to the
    // next header.
    void eraseSection(const QString &section)
    {
        std::vector<IniLine> kept;
        kept.reserve(lines.size());
        bool inside = false;
        for (IniLine &line : lines) {
            if (line.kind == IniLine::Section)
                inside = sameName(line.name, section);
            if (!inside)
                kept.push_back(std::move(line));
        }
        lines = std::move(kept);
    }

    // Removes all repeats of the key, not just the first; otherwise a later one would become the
    // value after the deletion.
    void deleteKey(const QString &section, const QString &key)
    {
        std::vector<IniLine> kept;
        kept.reserve(lines.size());
        bool inside = false;
        for (IniLine &line : lines) {
            if (line.kind == IniLine::Section)
                inside = sameName(line.name, section);
            if (!(inside && line.kind == IniLine::Key && sameName(line.name, key)))
                kept.push_back(std::move(line));
        }
        lines = std::move(kept);
    }

    // Repeated names appear once, in the spelling of their first occurrence, which is also the one
    // findKey finds.
    QStringList keys(const QString &section) const
    {
        QStringList names;
        forEachInSection(section, [&](size_t, const IniLine &line) {
            if (line.kind == IniLine::Key && !names.contains(line.name, Qt::CaseInsensitive))
                names.append(line.name);
            return true;
        });
        return names;
    }

    QStringList sections() const
    {
        QStringList names;
        for (const IniLine &line : lines) {
            if (line.kind == IniLine::Section && !names.contains(line.name, Qt::CaseInsensitive))
                names.append(line.name);
        }
        return names;
    }
};

// A bare name goes to the settings root. A relative name with a folder is resolved against the
// current directory at construction, so later changes of that directory do not move the file.
QString resolveFileName(const QString &fileName)
{
    QString name = fileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!name.contains(QLatin1Char('/')))
        return settingsRoot() + QLatin1Char('/') + name;
    return QFileInfo(name).absoluteFilePath();
}

using IniEdit = std::function<void(IniDocument &)>;

} // namespace

// Keeps two views of the file: cached, for what is on disk, and pendingDoc, which replaces it
// while updateDepth is above 0.
struct IniFile::Private
{
    Private(const QString &name, const Options &opts)
        : fileName(name)
        , options(opts)
        , file(resolveFileName(name), opts.ownerOnly)
    {
    }

    QString fileName;
    Options options;
    SettingsFile file;

    // The last content read, reparsed only when the bytes on disk change.
    bool cacheValid = false;
    // Compared with each fresh read. While cacheValid is true, this is the content that cached was
    // parsed from and readError is empty.
    SettingsFile::Content cachedContent;
    IniDocument cached;
    QString readError;

    // Number of open beginUpdate calls. While it is above 0, pendingDoc equals the document taken
    // at the start with the edits in pending applied in order.
    int updateDepth = 0;
    IniDocument pendingDoc;
    std::vector<IniEdit> pending;

    // The returned reference is to a member and changes with the next call, so callers fetch it
    // once and take index and value from the same document. Inside an update the disk is not read
    // at all.
    const IniDocument &current()
    {
        if (updateDepth > 0)
            return pendingDoc;
        SettingsFile::Content content;
        QString error;
        if (!file.read(&content, &error)) {
            failRead(error);
            return cached;
        }
        if (cacheValid && content.exists == cachedContent.exists && content.bytes == cachedContent.bytes)
            return cached;
        QString why;
        // Parses straight into cached, which may be half filled on failure; failRead then replaces
        // it with an empty document.
        if (!IniDocument::parse(content, options.newFileEncoding, &cached, &why)) {
            failRead(QStringLiteral("Cannot read the settings file '%1': %2").arg(file.path(), why));
            return cached;
        }
        readError.clear();
        cachedContent = content;
        cacheValid = true;
        return cached;
    }

    void failRead(const QString &error)
    {
        // Every read tries the file again, so the same message is logged once and not with each
        // value asked for. A good read clears it, and a later failure is logged again.
        if (readError != error)
            qWarning("%s", qUtf8Printable(error));
        readError = error;
        cacheValid = false;
        cached = IniDocument::empty(options.newFileEncoding);
    }

    // An edit is kept as a function, not as a result, so that commit can run it again on whatever
    // the file holds by then.
    void apply(const IniEdit &edit)
    {
        if (updateDepth > 0) {
            // Applied to a copy first, so a refused edit leaves the pending state as it was.
            IniDocument trial = pendingDoc;
            edit(trial);
            pendingDoc = std::move(trial);
            pending.push_back(edit);
            return;
        }
        commit({ edit });
    }

    // Replays the edits on the content handed over by update instead of writing the pending view,
    // so changes another program saved in the meantime are kept. Either all edits are written or,
    // when one throws, none.
    void commit(const std::vector<IniEdit> &edits)
    {
        const auto change = [&](const SettingsFile::Content &content) -> std::optional<QByteArray> {
            IniDocument doc;
            QString why;
            // Reading treats such a file as empty, but writing must not: the edits would then
            // replace its whole content.
            if (!IniDocument::parse(content, options.newFileEncoding, &doc, &why))
                throw EIniFileException(
                    QStringLiteral("Cannot write the settings file '%1': %2; it is left as it is")
                        .arg(file.path(), why));
            for (const IniEdit &edit : edits)
                edit(doc);
            if (!content.exists && doc.lines.empty())
                return std::nullopt; // removing from a missing file creates nothing
            QByteArray bytes = doc.serialise();
            // Edits that change nothing cause no write.
            if (content.exists && bytes == content.bytes)
                return std::nullopt;
            return bytes;
        };
        QString error;
        if (!file.update(change, &error))
            throw EIniFileException(error);
        cacheValid = false;
    }
};

IniFile::IniFile(const QString &fileName)
    : IniFile(fileName, Options())
{
}

IniFile::IniFile(const QString &fileName, const Options &options)
    : d(std::make_unique<Private>(fileName, options))
{
}

IniFile::~IniFile()
{
    // Edits of an update that was never closed are still written. A failure is only logged,
    // because an exception leaving a destructor ends the program.
    if (d->updateDepth > 0 && !d->pending.empty()) {
        try {
            d->updateDepth = 0;
            d->commit(d->pending);
        } catch (const Exception &e) {
            qWarning("%s", qUtf8Printable(e.message()));
        }
    }
}

const QString &IniFile::FileName() const
{
    return d->file.path();
}

QString IniFile::ReadString(const QString &section, const QString &ident, const QString &def) const
{
    const IniDocument &doc = d->current();
    const int index = doc.findKey(section, ident);
    return index < 0 ? def : doc.valueAt(index);
}

int IniFile::ReadInteger(const QString &section, const QString &ident, int def) const
{
    // The old reader took "0x1F" as well as the runtime's "$1F".
    return StrToIntDef(ReadString(section, ident, QString()), def);
}

// The default passes through as 1 or 0, so text that is no integer, such as "yes", gives def,
// while "2" and "-1" are true.
bool IniFile::ReadBool(const QString &section, const QString &ident, bool def) const
{
    return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const QString &section, const QString &ident, double def) const
{
    double value = 0;
    return TryStrToFloat(ReadString(section, ident, QString()), value) ? value : def;
}

// Names and value are checked before the edit is queued, so a bad one raises here, also inside an
// update, and not later at endUpdate.
void IniFile::WriteString(const QString &section, const QString &ident, const QString &value)
{
    const auto refuse = [&](const QString &why) {
        throw EIniFileException(
            QStringLiteral("Cannot write [%1] %2 to '%3': %4").arg(section, ident, d->file.path(), why));
    };
    if (hasLineBreak(section) || section.contains(QLatin1Char(']')) || hasOuterBlanks(section))
        refuse(QStringLiteral("a section name cannot hold ']', a line break or blanks at its ends"));
    // Each refused form would read back as something else: the key a=b with value 1 would be
    // stored as "a=b=1" and found as the key a, a leading '[' could make a header, and ';' makes a
    // comment.
    if (ident.isEmpty() || hasLineBreak(ident) || ident.contains(QLatin1Char('=')) || hasOuterBlanks(ident)
        || ident.startsWith(QLatin1Char('[')) || ident.startsWith(QLatin1Char(';')))
        refuse(QStringLiteral("a key name must not be empty, hold '=' or a line break, start with '[' or "
                              "';', or have blanks at its ends"));
    if (hasLineBreak(value))
        refuse(QStringLiteral("a value cannot hold a line break"));
    const QString path = d->file.path();
    // Captures copies, since inside an update the edit runs again at endUpdate, when the caller's
    // strings may be gone.
    d->apply([=](IniDocument &doc) { doc.setValue(section, ident, value, path); });
}

void IniFile::WriteInteger(const QString &section, const QString &ident, int value)
{
    WriteString(section, ident, QString::number(value));
}

void IniFile::WriteBool(const QString &section, const QString &ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::WriteFloat(const QString &section, const QString &ident, double value)
{
    WriteString(section, ident, FloatToStr(value));
}

QStringList IniFile::ReadSection(const QString &section) const
{
    return d->current().keys(section);
}

QStringList IniFile::ReadSections() const
{
    return d->current().sections();
}

// Values come without their enclosing quotes, and a repeated key is listed once with its first
// value.
QStringList IniFile::ReadSectionValues(const QString &section) const
{
    const IniDocument &doc = d->current();
    QStringList values;
    for (const QString &key : doc.keys(section))
        values.append(key + QLatin1Char('=') + doc.valueAt(doc.findKey(section, key)));
    return values;
}

bool IniFile::SectionExists(const QString &section) const
{
    return d->current().findSection(section) >= 0;
}

// True for a key with an empty value as well, which ReadString alone cannot tell from a missing
// key when the default is empty.
bool IniFile::ValueExists(const QString &section, const QString &ident) const
{
    return d->current().findKey(section, ident) >= 0;
}

void IniFile::EraseSection(const QString &section)
{
    d->apply([=](IniDocument &doc) { doc.eraseSection(section); });
}

void IniFile::DeleteKey(const QString &section, const QString &ident)
{
    d->apply([=](IniDocument &doc) { doc.deleteKey(section, ident); });
}

// Writes the queued edits without closing the update. They are taken out of the queue first, so a
// failed write drops them and raises.
void IniFile::UpdateFile()
{
    if (d->updateDepth == 0 || d->pending.empty())
        return;
    std::vector<IniEdit> edits = std::move(d->pending);
    d->pending.clear();
    const int depth = d->updateDepth;
    d->updateDepth = 0;
    // Written or not, the pending view starts again from what is on disk.
    const auto restore = qScopeGuard([&] {
        // Must run while the depth is still 0, because current() would otherwise return the old
        // pendingDoc instead of reading the disk. The guard also runs when commit throws, so the
        // nesting level is restored either way.
        d->pendingDoc = d->current();
        d->updateDepth = depth;
    });
    d->commit(edits);
}

void IniFile::beginUpdate()
{
    // Only the outermost call takes the starting copy; inner ones just count, so their edits join
    // the same write.
    if (d->updateDepth == 0) {
        d->pendingDoc = d->current();
        d->pending.clear();
    }
    ++d->updateDepth;
}

void IniFile::endUpdate()
{
    if (d->updateDepth == 0)
        return;
    if (--d->updateDepth > 0)
        return;
    // The update is already closed and its queue emptied when commit runs. If that throws, the
    // object is back in its normal state and reads show the disk again.
    std::vector<IniEdit> edits = std::move(d->pending);
    d->pending.clear();
    d->pendingDoc = IniDocument();
    if (!edits.empty())
        d->commit(edits);
}

// For a file that cannot be read, this is the encoding asked for new files.
TextEncoding IniFile::encoding() const
{
    return d->current().encoding;
}

QString IniFile::readError() const
{
    // Refreshes the error by reading the file. Inside an update nothing is read, so the answer is
    // that of the last read made for the pending view.
    d->current();
    return d->readError;
}

} // namespace platform
