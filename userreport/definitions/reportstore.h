#pragma once

// The saved user reports (table MAKEREPORTSQL) and the catalogue they are
// checked against. A report id is taken in the same statement that inserts
// the row, so two users never get the same one; every write either completes
// or leaves the table as it was.

#include "userreport/definitions/kvrfile.h"
#include "userreport/definitions/repquery.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace platform {
class Database;
}

namespace userreport {

// Report ids start here.
constexpr int FirstQueryId = 1000;
// Bytes of QUERY_NAME in the GBK code page.
constexpr int QueryNameBytes = 80;

struct ReportRow
{
    int id = 0;
    QString name;
    QString owner;
    QDateTime created;
};

enum class NameCheck { Ok, Empty, TooLong, Taken, Unstorable };

// Refusals a caller shows as they stand.
class EReportRefused : public platform::Exception
{
public:
    using Exception::Exception;
};

class ReportStore
{
public:
    explicit ReportStore(platform::Database &db);

    QList<ReportRow> list() const;
    bool exists(int id) const;

    // The name trimmed; Taken when another report (not `except`) has it.
    NameCheck checkName(const QString &name, int except = 0) const;
    // `name` is the name checked, for the character a refusal names.
    static QString nameCheckText(NameCheck check, const QString &name = {});

    enum class Load { Loaded, NoRow, Damaged };
    // Fills an empty scheme from the row. Damaged: the scheme is not to be opened.
    Load load(int id, TRepQuery &query) const;

    // A scheme named "未命名" is inserted under `newName` (checked) and gets an
    // id; any other is written over row `id`. Sets the scheme's name, owner and
    // date. Returns the row's id. Throws EReportRefused for a bad name.
    int save(TRepQuery &query, int id, const QString &newName, const QString &owner, const QDate &today);

    void remove(int id);
    // Throws EReportRefused for a bad name; stores it trimmed.
    void rename(int id, const QString &newName);

    KvrReport exportReport(int id) const;
    // Bytes of the row's workbook image (ReportFile); 0 when it is NULL or there is no row.
    qsizetype workbookBytes(int id) const;
    // Adds the report as a new row owned by `owner`, under its own name or, when
    // that is taken, the name with " (2)", " (3)" ... Throws EKvrFormat when the
    // scheme does not read or names a view or column the catalogue lacks; then
    // nothing is written. Returns the new id.
    int importReport(const KvrReport &report, const QString &owner, const QDate &today);

    // Checks the scheme's views and columns against the catalogue.
    bool matchesCatalogue(const TRepQuery &query) const { return missingFromCatalogue(query).isEmpty(); }
    // The first view or column of the scheme the catalogue lacks, as the user
    // reads it ("数据视图 X", "数据视图 X 的字段 Y"); empty when none is missing.
    QString missingFromCatalogue(const TRepQuery &query) const;

private:
    // `name` is asked inside the inserting transaction and raises to refuse.
    int insertRow(const std::function<QString()> &name, const QString &owner, const QDate &today,
        const QByteArray &scheme, const std::optional<QString> &layout, const std::optional<QByteArray> &workbook);
    QString uniqueName(const QString &name) const;

    platform::Database &m_db;
};

} // namespace userreport
