/*
 * Turns one report into the bytes of an exchange file and back, and reads, writes and names such
 * files. Integers are 32-bit little-endian; texts are GBK with their length in front and a NUL
 * behind; scheme and workbook are counted raw bytes. ReadKvr() walks the file with Reader, which
 * only moves forward and throws EKvrFormat at the first thing that does not fit.
 */
#include "userreport/definitions/kvrfile.h"

#include "platform/filereader.h"

#include "platform/filewriter.h"
#include "platform/text/gbk.h"
#include "userreport/definitions/schemeblob.h"
#include "userreport/definitions/storedtext.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace userreport {

namespace {

class Reader
{
public:
    explicit Reader(const QByteArray &data) : m_data(data) {}
    // Reader keeps a reference to the bytes, so a temporary would dangle; this overload refuses
    // one at compile time.
    explicit Reader(QByteArray &&) = delete;

    qint32 integer()
    {
        need(4);
        const qint32 v = qFromLittleEndian<qint32>(m_data.constData() + m_pos);
        m_pos += 4;
        return v;
    }
    QByteArray bytes(qint32 count)
    {
        // A negative count would pass need() and make mid() return all the rest, so it is refused
        // first.
        if (count < 0)
            fail();
        need(count);
        QByteArray out = m_data.mid(m_pos, count);
        m_pos += count;
        return out;
    }
    // A length, that many bytes and a NUL.
    QByteArray text()
    {
        const qint32 n = integer();
        QByteArray out = bytes(n);
        // The length leaves out the NUL: "AB" is 02 00 00 00 41 42 00. A NUL within the text is
        // refused too.
        if (bytes(1) != QByteArray(1, '\0') || out.contains('\0'))
            fail();
        return out;
    }
    void skip(qint32 count) { bytes(count); }
    void expectEnd() const
    {
        if (m_pos != m_data.size())
            fail();
    }
    qsizetype pos() const { return m_pos; }
    [[noreturn]] static void fail() { throw EKvrFormat(QStringLiteral("文件格式错误!")); }

private:
    void need(qsizetype count) const
    {
        if (m_data.size() - m_pos < count)
            fail();
    }
    const QByteArray &m_data;
    qsizetype m_pos = 0;
};

void appendInt32(QByteArray &out, qint32 value)
{
    char b[4];
    qToLittleEndian(value, b);
    out.append(b, 4);
}

void appendText(QByteArray &out, const QByteArray &text)
{
    appendInt32(out, qint32(text.size()));
    out += text;
    out += '\0';
}

} // namespace

QByteArray WriteKvr(const KvrReport &r)
{
    QByteArray out;
    appendInt32(out, 2);
    appendText(out, storedGbk(r.name, QStringLiteral("报表名称")));
    appendInt32(out, qint32(r.scheme.size()));
    out += r.scheme;
    appendText(out, storedGbk(r.layout, QStringLiteral("报表格式")));
    // No workbook is written as length 0, which ReadKvr() turns back into none.
    const QByteArray workbook = r.workbook.value_or(QByteArray());
    appendInt32(out, qint32(workbook.size()));
    out += workbook;
    return out;
}

KvrReport ReadKvr(const QByteArray &file)
{
    Reader in(file);
    KvrReport r;
    const qint32 version = in.integer();
    if (version != 1 && version != 2)
        Reader::fail();
    r.name = platform::fromGbk(in.text());
    if (version == 2) {
        r.scheme = in.bytes(in.integer());
    } else {
        // Version 1 has 8 bytes and a text that are read past, then seven texts. Each of these
        // becomes a block, and the blocks in file order form the scheme.
        in.skip(8);
        in.text();
        for (int i = 0; i < 7; ++i)
            r.scheme += writeBlock(in.text());
    }
    r.layout = platform::fromGbk(in.text());
    const QByteArray workbook = in.bytes(in.integer());
    // Bytes left over after the last part make the file invalid.
    in.expectEnd();
    if (!workbook.isEmpty())
        r.workbook = workbook;
    return r;
}

EKvrFileMissing::EKvrFileMissing()
    : EKvrFormat(QStringLiteral("文件不存在!"))
{
}

QByteArray LoadKvrFile(const QString &path)
{
    try {
        return platform::readRegularFile(path, MaxKvrFileBytes);
    } catch (const platform::EFileReadError &e) {
        switch (e.kind()) {
        case platform::EFileReadError::Kind::Missing:
            throw EKvrFileMissing();
        case platform::EFileReadError::Kind::TooLarge:
            throw EKvrFormat(
                QStringLiteral("文件太大(超过%1MB),不是报表方案文件!").arg(MaxKvrFileBytes / (1024 * 1024)));
        case platform::EFileReadError::Kind::NotRegular:
        case platform::EFileReadError::Kind::Unreadable:
            break;
        }
        // Shared by the two kinds that left the switch; the reason tells them apart.
        throw EKvrFormat(QStringLiteral("文件无法读取: ") + e.reason());
    }
}

void SaveKvrFile(const QString &path, const QByteArray &bytes)
{
    platform::writeFile(path, bytes);
}

QString KvrFileName(const QString &reportName)
{
    QString out;
    for (const QChar c : reportName.trimmed()) {
        // Examples: "a/b:c" gives "a_b_c.kvr" and "..x" gives "x.kvr". A name of blanks only is
        // empty after trimming and takes the fallback below.
        const bool bad = c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c);
        out += bad ? QLatin1Char('_') : c;
    }
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    if (out.isEmpty())
        out = QStringLiteral("报表");
    return out + QStringLiteral(".kvr");
}

} // namespace userreport
