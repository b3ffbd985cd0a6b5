/*
 * Holds the login log twice, as a list of LoginRow and as dataset records for the grid, and ties
 * the two together by LogID. One hash leads from a LogID to the row's place in the list, the other
 * to the bookmark of its record. Both ways of loading rows run through changeRecords, which makes
 * the change inside changeReadOnlyRows and then settles the cursor. currentRow goes the opposite
 * way, from the record under the cursor back to the list.
 */
#include "server/forms/loginlogdataset.h"

#include "components/widgets/grid/flatdbgrid.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"

namespace server {

namespace {

struct ColumnDef
{
    const char *name;
    platform::TFieldType type;
    const char *title;
    int width;
    bool visible;
};

// The order must match the values in recordOf, because mergeRows writes fields by position:
// AccountUser, for instance, is fifth in both.
const ColumnDef kColumns[] = {
    { "LogID", platform::ftLargeint, "记录序号", 8, false },
    { "ComputerNoUser", platform::ftString, "用户名", 12, false },
    { "AccountID", platform::ftInteger, "帐套序号", 8, true },
    { "AccountName", platform::ftString, "帐套名称", 14, true },
    { "AccountUser", platform::ftString, "用户名", 10, true },
    { "ComputerNoName", platform::ftString, "计算机名称", 12, true },
    { "ComputerNoIP", platform::ftString, "IP地址", 15, true },
    { "ConnectPort", platform::ftInteger, "使用端口", 8, true },
    { "IsActive", platform::ftString, "使用中", 6, true },
    { "DTime", platform::ftString, "连接时长", 19, true },
    { "LoginTime", platform::ftString, "登录时间", 19, true },
    { "LogoutTime", platform::ftString, "退出时间", 19, true },
};

} // namespace

LoginLogDataSet::LoginLogDataSet()
{
    Name = QStringLiteral("QryLogin");
    for (const ColumnDef &c : kColumns) {
        platform::Field *field = addField(QString::fromLatin1(c.name), c.type, c.type == platform::ftString ? 64 : 0);
        field->setDisplayLabel(QString::fromUtf8(c.title));
        field->setDisplayWidth(c.width);
        field->setVisible(c.visible);
    }
    CreateDataSet();
    setReadOnly(true);
}

namespace {

QVariantList recordOf(const LoginRow &r)
{
    return { r.logId, r.computerNoUser, r.accountId, r.accountName, r.accountUser, r.computerNoName, r.computerNoIP,
        r.connectPort, r.active() ? QStringLiteral("是") : QStringLiteral("否"), r.dTime, r.loginTime, r.logoutTime };
}

} // namespace

template<class Change> void LoginLogDataSet::changeRecords(Change change)
{
    // The LogID is copied out before the change, since the pointer leads into m_rows, which
    // change() may replace or grow.
    const LoginRow *before = currentRow();
    const qint64 keep = before ? before->logId : 0;
    changeReadOnlyRows([&] {
        change();
        // Looked up only after the change, because setRows takes new bookmarks; when the entry is
        // gone the cursor goes to the first record.
        const auto at = m_bookmarks.constFind(keep);
        if (at != m_bookmarks.cend() && BookmarkValid(*at))
            GotoBookmark(*at);
        else
            First();
    });
}

void LoginLogDataSet::setRows(const QList<LoginRow> &rows)
{
    changeRecords([&] {
        m_rows = rows;
        m_index.clear();
        m_bookmarks.clear();
        EmptyDataSet();
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            m_index.insert(m_rows.at(i).logId, i);
            AppendRecord(recordOf(m_rows.at(i)));
            // The bookmark has to be taken right after the append, while the new record is the
            // current one.
            m_bookmarks.insert(m_rows.at(i).logId, Bookmark());
        }
    });
}

void LoginLogDataSet::mergeRows(const QList<LoginRow> &changes)
{
    if (changes.isEmpty())
        return;
    changeRecords([&] {
        for (const LoginRow &r : changes) {
            const auto at = m_index.constFind(r.logId);
            if (at == m_index.cend()) {
                // The size is read before the append, so it is the new row's place: 3 when three
                // rows are held. The same LogID later in the changes then updates this row instead
                // of adding another.
                m_index.insert(r.logId, m_rows.size());
                m_rows.append(r);
                AppendRecord(recordOf(r));
                m_bookmarks.insert(r.logId, Bookmark());
                continue;
            }
            m_rows[*at] = r;
            const platform::TBookmarkStr mark = m_bookmarks.value(r.logId);
            if (!BookmarkValid(mark))
                continue;
            GotoBookmark(mark);
            Edit();
            const QVariantList values = recordOf(r);
            for (int i = 0; i < values.size(); ++i)
                Fields(i)->setAsVariant(values.at(i));
            Post();
        }
    });
}

const LoginRow *LoginLogDataSet::currentRow() const
{
    if (!Active() || IsEmpty())
        return nullptr;
    const qint64 id = FieldByName(QStringLiteral("LogID"))->AsVariant().toLongLong();
    const auto at = m_index.constFind(id);
    return at == m_index.cend() ? nullptr : &m_rows.at(*at);
}

void showLoginLog(widgets::TFlatDBGrid *grid, platform::DataSource *source)
{
    grid->setObjectName(QStringLiteral("TSFlatDBGrids1"));
    grid->setReadOnly(true);
    // Clears only the editing flag and adds two; the grid's other options stay as they were.
    grid->SetOptions((grid->Options() & ~widgets::dgEditing) | widgets::dgRowSelect | widgets::dgAlwaysShowSelection);
    grid->SetDataSource(source);
}

} // namespace server
