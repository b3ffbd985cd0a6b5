/*
 * Holds the output fields while the user edits them: load copies them from the definition, the row
 * methods change the copy, and StoreOutputFields writes it back, so the definition is untouched
 * until then. The vector's order is the output order, and a row's index holds only until the next
 * move, removal or reorder. Names derived from a caption are made unique, but typed names and
 * those of user fields may collide. StoreOutputFields checks nothing, so FindDuplicateNames,
 * FindUnusableName and UserFieldsAggregated have to be asked before it.
 */
#include "userreport/wizard/outputfieldrows.h"

#include "platform/exception.h"
#include "platform/text/gbk.h"
#include "userreport/wizard/shownorder.h"

#include <QHash>

namespace userreport {

namespace {

bool numeric(const QString &type)
{
    // An exact match on the two type names; any other text, an empty one included, is not numeric.
    return type == QStringLiteral("整数") || type == QStringLiteral("实数");
}

} // namespace

QString leftGbkBytes(const QString &text, int bytes)
{
    QString out;
    int used = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one character of two code units, so the cut never falls
        // between its halves.
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, len);
        const int size = int(platform::toGbk(ch).size());
        // An ASCII letter takes one GBK byte and a Chinese character two: "a中b" cut to 3 bytes
        // gives "a中", cut to 2 only "a". The loop stops at the first character that does not fit,
        // even if a later one would.
        if (used + size > bytes)
            break;
        out += ch;
        used += size;
        i += len;
    }
    return out;
}

QString OutputNameRefusal(const QString &name)
{
    for (const QChar c : name) {
        // One arg call fills both markers, so a name that itself contains "%2" is shown unchanged.
        if (c == u'[' || c == u']')
            return QStringLiteral("输出字段名“%1”中不能有“%2”,请换一个字符!").arg(name, c);
        // The code is shown as four hex digits, a tab as U+0009.
        if (c.unicode() < 0x20)
            return QStringLiteral("输出字段名中不能有控制字符(U+%1)!")
                .arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return QString();
}

QString OutputFieldRows::uniqueName(const QString &caption, const QString &suffix, int except) const
{
    // Letter case is ignored, as in FindDuplicateNames. `except` leaves out the row being renamed,
    // so it does not collide with its own present name; -1 leaves out none.
    auto taken = [&](const QString &name) {
        for (int i = 0; i < count(); ++i)
            if (i != except && m_rows[size_t(i)].OutputName.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // The caption gives way: the aggregate's suffix tells totals apart, the
    // number tells twins apart.
    for (int n = 1;; ++n) {
        const QString tail = (n > 1 ? QLatin1Char('_') + QString::number(n) : QString()) + suffix;
        // The tail is measured first and the caption gets the rest of the 40 bytes. "_合计" takes 5
        // and leaves 35, room for 17 Chinese characters; the next try, "_2_合计", takes 7 and leaves
        // 33, room for 16.
        const QString name
            = leftGbkBytes(caption, OutputNameBytes - int(platform::toGbk(tail).size())) + tail;
        if (!taken(name))
            return name;
    }
}

void OutputFieldRows::load(const TRepQuery &query)
{
    m_rows.clear();
    for (int i = 0; i < query.Fields.count(); ++i) {
        const TRepField &f = *query.Fields[i];
        // The braces fill OutputRow by position, EName before CName. All members are strings, so a
        // changed order in the struct would still compile and mix up the values.
        m_rows.push_back({ f.View_Alias, f.EName, f.CName, f.DataType, f.AggeRate, f.OutputName });
    }
}

int OutputFieldRows::addColumn(const TRepField &column)
{
    OutputRow r { column.View_Alias, column.EName, column.CName, column.DataType, QString(), QString() };
    // The row is not in the list yet, so there is none to leave out of the search.
    r.OutputName = uniqueName(column.CName, QString(), -1);
    m_rows.push_back(r);
    return count() - 1;
}

int OutputFieldRows::addUserField(
    const QString &expression, const QString &outputName, const QString &dataType)
{
    // EName holds the expression and CName the full name, of which OutputName is the cut copy.
    // setAggregate later builds its name from CName.
    m_rows.push_back({ UserFieldAlias, expression, outputName, dataType, QString(),
        leftGbkBytes(outputName, OutputNameBytes) });
    return count() - 1;
}

void OutputFieldRows::setUserField(
    int i, const QString &expression, const QString &outputName, const QString &dataType)
{
    // The whole row is replaced, so its aggregate is cleared and has to be chosen again. A bad
    // index throws here, while removeAt and the moves ignore one.
    m_rows.at(size_t(i)) = { UserFieldAlias, expression, outputName, dataType, QString(),
        leftGbkBytes(outputName, OutputNameBytes) };
}

void OutputFieldRows::removeAt(int i)
{
    if (i >= 0 && i < count())
        m_rows.erase(m_rows.begin() + i);
}

int OutputFieldRows::moveUp(int i)
{
    // The first row and an invalid index change nothing and come back as given, so the caller can
    // highlight the result either way; moveDown does the same at the other end.
    if (i <= 0 || i >= count())
        return i;
    std::swap(m_rows[size_t(i)], m_rows[size_t(i - 1)]);
    return i - 1;
}

int OutputFieldRows::moveDown(int i)
{
    if (i < 0 || i + 1 >= count())
        return i;
    std::swap(m_rows[size_t(i)], m_rows[size_t(i + 1)]);
    return i + 1;
}

bool OutputFieldRows::reorder(const std::vector<int> &order)
{
    return reorderItems(m_rows, order);
}

void OutputFieldRows::setOutputName(int i, const QString &name)
{
    m_rows.at(size_t(i)).OutputName = leftGbkBytes(name, OutputNameBytes);
}

void OutputFieldRows::setAggregate(int i, const QString &aggregate)
{
    OutputRow &r = m_rows.at(size_t(i));
    const QString a = aggregate.trimmed();
    QString suffix;
    // An empty choice takes the aggregate away: the suffix stays empty and the name goes back to
    // the caption.
    if (a.isEmpty()) {
    } else if (a == QStringLiteral("合计") || a == QStringLiteral("平均")) {
        // Sum and average need a number; count, maximum and minimum accept any type. The
        // exceptions come before the row is written, so a refused choice leaves it as it was.
        if (!numeric(r.DataType))
            throw platform::Exception(a == QStringLiteral("合计")
                    ? QStringLiteral("只有\"整数\"和\"实数\"类型的字段可以求合计")
                    : QStringLiteral("只有\"整数\"和\"实数\"类型的字段可以求平均"));
        suffix = a == QStringLiteral("合计") ? QStringLiteral("_合计") : QStringLiteral("_平均值");
    } else if (a == QStringLiteral("计数")) {
        suffix = QStringLiteral("_计数");
    } else if (a == QStringLiteral("最大")) {
        suffix = QStringLiteral("_最大值");
    } else if (a == QStringLiteral("最小")) {
        suffix = QStringLiteral("_最小值");
    } else {
        throw platform::Exception(QStringLiteral("非法数据!"));
    }
    r.Aggerate = a;
    // Built from CName and not from the present name, so going from "合计" to "最大" turns "金额_合计"
    // into "金额_最大值" instead of adding a second suffix. A name typed by hand is replaced as well.
    r.OutputName = uniqueName(r.CName, suffix, i);
}

QString OutputFieldRows::FindDuplicateNames() const
{
    QStringList order;
    QHash<QString, int> counts;
    for (const OutputRow &r : m_rows) {
        // Counted under the lower-case key, listed in the spelling first met: "Qty", "Sum", "QTY"
        // report only "Qty".
        const QString key = r.OutputName.toLower();
        if (!counts.contains(key))
            order << r.OutputName;
        ++counts[key];
    }
    QString out;
    for (const QString &name : order)
        if (counts.value(name.toLower()) > 1)
            out += QLatin1Char('"') + name + QStringLiteral("\" ");
    return out;
}

int OutputFieldRows::FindUnusableName() const
{
    for (int i = 0; i < count(); ++i)
        if (!OutputNameRefusal(m_rows[size_t(i)].OutputName).isEmpty())
            return i;
    return -1;
}

bool OutputFieldRows::UserFieldsAggregated(int *firstOffending) const
{
    bool anyTotal = false;
    for (const OutputRow &r : m_rows)
        anyTotal = anyTotal || !r.Aggerate.isEmpty();
    // Without any aggregate the rule does not apply. With one, a catalogue column may still stay
    // plain, but a user field may not.
    if (!anyTotal)
        return true;
    for (int i = 0; i < count(); ++i)
        if (m_rows[size_t(i)].isUserField() && m_rows[size_t(i)].Aggerate.isEmpty()) {
            // Written only on failure, so the caller must not read it after a true result.
            if (firstOffending)
                *firstOffending = i;
            return false;
        }
    return true;
}

void OutputFieldRows::StoreOutputFields(TRepQuery &query) const
{
    query.Fields.clear();
    bool anyTotal = false;
    for (const OutputRow &r : m_rows) {
        auto f = std::make_unique<TRepField>();
        f->View_Alias = r.View_Alias;
        f->CName = r.CName;
        f->EName = r.EName;
        f->DataType = r.DataType;
        f->AggeRate = r.Aggerate;
        f->OutputName = r.OutputName;
        anyTotal = anyTotal || !r.Aggerate.isEmpty();
        query.Fields.add(std::move(f));
    }
    if (!anyTotal)
        query.FilterText.clear();
}

} // namespace userreport
