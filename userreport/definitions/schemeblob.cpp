/*
 * Turns a query scheme into the bytes stored for it and back. On saving, each list item becomes
 * one line of separated fields, each list one GBK text, and that text one length-prefixed block;
 * loading undoes these steps in reverse. Blocks carry no tag, so SaveSchemeBlob and LoadSchemeBlob
 * must agree on their order, as each line writer must with its reader on the fields. Expressions
 * of version 1 are rewritten after the lists are filled.
 */
#include "userreport/definitions/schemeblob.h"

#include "platform/text/gbk.h"
#include "userreport/definitions/storedtext.h"

#include <QStringList>
#include <QtEndian>

namespace userreport {

namespace {

const QChar FieldSep(0x01);
const QString SchemeWhat = QStringLiteral("查询方案");
const QChar LineBreakMark(0x02);
const QString CrLf = QStringLiteral("\r\n");

// The byte order is fixed whatever the machine: 1000 is stored as E8 03 00 00.
void appendInt(QByteArray &out, qint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

bool readInt(const QByteArray &data, qsizetype &pos, qint32 &value)
{
    // Comparing the bytes left, not pos + 4, keeps the sum from overflowing; on failure neither
    // `pos` nor `value` has changed.
    if (pos < 0 || data.size() - pos < 4)
        return false;
    value = qFromLittleEndian<qint32>(data.constData() + pos);
    pos += 4;
    return true;
}

// Fields split the old way: each but the last is the text before the next
// separator; a missing separator leaves the field empty and carries all on.
QStringList splitFields(const QString &line, int count)
{
    // The result has exactly `count` entries, so the line readers index it without a check. With
    // count 4, "a", a separator and "b" give "a", "", "", "b"; surplus separators stay in the last
    // field.
    QStringList fields;
    QString rest = line;
    for (int i = 0; i < count - 1; ++i) {
        const qsizetype at = rest.indexOf(FieldSep);
        if (at < 0) {
            fields << QString();
            continue;
        }
        fields << rest.left(at);
        rest = rest.mid(at + 1);
    }
    fields << rest;
    return fields;
}

QString joinFields(const QStringList &fields) { return fields.join(FieldSep); }

QString marksToBreaks(QString text) { return text.replace(LineBreakMark, CrLf); }

// Every break is marked, whatever the editor handed in (Qt's give a bare LF):
// the reader splits lines at CR and LF alike, so one left in would cut the
// item in two. Marks read back as CR LF.
QString breaksToMarks(QString text)
{
    const QString mark(LineBreakMark);
    // The pair goes first; otherwise CR LF would become two marks and read back as two breaks.
    return text.replace(CrLf, mark).replace(QLatin1Char('\r'), mark).replace(QLatin1Char('\n'), mark);
}

// Lines end at CR LF, CR or LF; a text ending in a break has no empty last line.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << current;
            current.clear();
            // Steps over the LF of a pair, which would otherwise end a second, empty line and give
            // readList an extra item.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        lines << current;
    return lines;
}

template<typename T, typename Writer>
QByteArray listBlock(const RepList<T> &list, Writer write)
{
    // Every item ends with a break, the last one too. An empty list still yields a block, of
    // length 0, so the later blocks keep their places. Text that GBK cannot hold raises
    // EReportRefused here and no blob comes about.
    QString text;
    for (int i = 0; i < list.count(); ++i)
        text += write(*list[i]) + CrLf;
    return writeBlock(storedGbk(text, SchemeWhat));
}

template<typename T, typename Reader>
void readList(const QByteArray &block, RepList<T> &list, Reader read)
{
    for (const QString &line : splitLines(platform::fromGbk(block))) {
        auto item = std::make_unique<T>();
        // The item is filled before it is added, because add() takes the key from its fields at
        // that moment.
        read(*item, line);
        list.add(std::move(item));
    }
}

// Letters of any script count, so a function name directly next to a Chinese character is not a
// whole name.
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

} // namespace

// The explicit 12 takes in the literal's closing NUL; the 11 letters alone would make the version
// start one byte early.
QByteArray schemeSignature() { return QByteArray("KVCUSTOMREP", 12); }

QByteArray writeBlock(const QByteArray &text)
{
    QByteArray out;
    // The length counts GBK bytes, not characters, and leaves out the NUL: "AB" is stored as 02 00
    // 00 00 41 42 00.
    appendInt(out, qint32(text.size()));
    out += text;
    out += '\0';
    return out;
}

bool readBlock(const QByteArray &data, qsizetype &pos, QByteArray &text)
{
    qint32 length = 0;
    // The sign is tested before the length is used, and the 1 is for the NUL. For the seven bytes
    // of "AB", `pos` is 4 after the length and the 3 bytes left just suffice. After a failure
    // `pos` may already be past the length, so reading cannot resume from it.
    if (!readInt(data, pos, length) || length < 0 || data.size() - pos < qsizetype(length) + 1)
        return false;
    if (data.at(pos + length) != '\0')
        return false;
    text = data.mid(pos, length);
    if (text.contains('\0'))
        return false;
    pos += qsizetype(length) + 1;
    return true;
}

QString WriteViewLine(const TRepView &v)
{
    return joinFields({v.View_Id, v.View_Name, v.Alias, v.SqlAlias});
}

QString WriteRelationLine(const TRepRelation &r)
{
    return joinFields({r.View1, r.View2, r.JoinType, breaksToMarks(r.JoinOn)});
}

QString WriteFieldLine(const TRepField &f)
{
    return breaksToMarks(joinFields({f.View_Alias, f.CName, f.EName, f.DataType, f.AggeRate, f.OutputName}));
}

// The blank after the description is part of the stored field and is read back
// with it: files saved by every earlier release carry it.
QString WriteParameterLine(const TRepParameter &p)
{
    // Description is stored before Value, unlike the order in TRepParameter; ReadParameterLine
    // relies on this.
    return breaksToMarks(joinFields({p.Name, p.DataType, p.Description + QLatin1Char(' '), p.Value}));
}

QString WriteOrderLine(const TRePurchaseOrderField &o)
{
    return joinFields({o.View_Alias, o.CName, o.EName, o.Order});
}

void ReadViewLine(TRepView &v, const QString &line)
{
    const QStringList f = splitFields(line, 4);
    v.View_Id = f[0], v.View_Name = f[1], v.Alias = f[2], v.SqlAlias = f[3];
}

void ReadRelationLine(TRepRelation &r, const QString &line)
{
    const QStringList f = splitFields(line, 4);
    r.View1 = f[0], r.View2 = f[1], r.JoinType = f[2], r.JoinOn = marksToBreaks(f[3]);
}

void ReadFieldLine(TRepField &x, const QString &line)
{
    // Marks become breaks only now, when the text is already cut into lines, so a break inside a
    // field no longer divides the item.
    const QStringList f = splitFields(marksToBreaks(line), 6);
    x.View_Alias = f[0], x.CName = f[1], x.EName = f[2], x.DataType = f[3], x.AggeRate = f[4], x.OutputName = f[5];
}

void ReadParameterLine(TRepParameter &p, const QString &line)
{
    const QStringList f = splitFields(marksToBreaks(line), 4);
    p.Name = f[0], p.DataType = f[1], p.Description = f[2], p.Value = f[3];
}

void ReadOrderLine(TRePurchaseOrderField &o, const QString &line)
{
    const QStringList f = splitFields(line, 4);
    o.View_Alias = f[0], o.CName = f[1], o.EName = f[2], o.Order = f[3];
}

QByteArray SaveSchemeBlob(const TRepQuery &q)
{
    QByteArray out = schemeSignature();
    appendInt(out, q.Version);
    out += listBlock(q.Views, WriteViewLine);
    out += listBlock(q.Relations, WriteRelationLine);
    out += listBlock(q.Fields, WriteFieldLine);
    out += listBlock(q.Parameters, WriteParameterLine);
    out += writeBlock(storedGbk(q.WhereText, SchemeWhat));
    out += listBlock(q.OrderFields, WriteOrderLine);
    out += writeBlock(storedGbk(q.FilterText, SchemeWhat));
    return out;
}

SchemeRead LoadSchemeBlob(const QByteArray &blob, TRepQuery &q)
{
    qsizetype pos = 0;
    // Stays 1 when there is no signature; the blocks then start at byte 0 instead of 16.
    qint32 version = 1;
    if (blob.startsWith(schemeSignature())) {
        pos = schemeSignature().size();
        if (!readInt(blob, pos, version))
            return SchemeRead::Damaged;
    }
    // All seven blocks are cut out before the scheme is touched, so a damaged blob leaves `q` as
    // it was.
    QByteArray blocks[7];
    for (QByteArray &block : blocks)
        if (!readBlock(blob, pos, block))
            return SchemeRead::Damaged;

    q.Version = version;
    // The lists are appended to, not replaced, which is why `q` has to come in empty.
    readList(blocks[0], q.Views, ReadViewLine);
    readList(blocks[1], q.Relations, ReadRelationLine);
    readList(blocks[2], q.Fields, ReadFieldLine);
    readList(blocks[3], q.Parameters, ReadParameterLine);
    q.WhereText = platform::fromGbk(blocks[4]);
    readList(blocks[5], q.OrderFields, ReadOrderLine);
    q.FilterText = platform::fromGbk(blocks[6]);
    // The version number decides, not the missing header: a signed blob with version 1 is upgraded
    // too. Among the fields, only those under UserFieldAlias have their EName rewritten.
    if (version == 1) {
        for (int i = 0; i < q.Fields.count(); ++i)
            if (q.Fields[i]->View_Alias == UserFieldAlias)
                q.Fields[i]->EName = UpgradeLegacyExpression(q.Fields[i]->EName);
        q.WhereText = UpgradeLegacyExpression(q.WhereText);
    }
    return SchemeRead::Loaded;
}

QString AddDboPrefix(const QString &text, const QString &functionName)
{
    static const QString Dbo = QStringLiteral("dbo.");
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(functionName, from, Qt::CaseInsensitive);
        // An empty name would match at `from` without moving on, and the loop would never end.
        if (at < 0 || functionName.isEmpty())
            break;
        const qsizetype end = at + functionName.size();
        // Searching "dbo.NoUpUserCompareString(" for UserCompareString hits at 8, after a "p", so
        // that piece is copied unchanged.
        const bool whole = (at == 0 || !isNameChar(text.at(at - 1)))
            && (end == text.size() || !isNameChar(text.at(end)));
        result += text.mid(from, at - from);
        const bool prefixed = at >= 4 && text.mid(at - 4, 4).compare(Dbo, Qt::CaseInsensitive) == 0;
        if (whole && !prefixed)
            result += Dbo;
        // A whole match takes the spelling of `functionName`: "numberquery1(1)" becomes
        // "dbo.NumberQuery1(1)".
        result += whole ? functionName : text.mid(at, functionName.size());
        from = end;
    }
    return result + text.mid(from);
}

QString UpgradeLegacyExpression(const QString &text)
{
    QString out = text;
    // The parenthesis belongs to the pattern, so YEARNUM without a call stays; unlike the names
    // below, these match in capitals only.
    out.replace(QStringLiteral("YEARNUM("), QStringLiteral("YEAR("));
    out.replace(QStringLiteral("MONTHNUM("), QStringLiteral("MONTH("));
    out.replace(QStringLiteral("DAYNUM("), QStringLiteral("DAY("));
    // Longest first; the whole-name test keeps a name inside a longer one apart.
    for (const char *name : {"NoUpUserCompareString", "UserCompareString", "UserCompareNumber", "UserCompareDate",
             "NumberQuery2", "NumberQuery1"})
        out = AddDboPrefix(out, QString::fromLatin1(name));
    return out;
}

} // namespace userreport
