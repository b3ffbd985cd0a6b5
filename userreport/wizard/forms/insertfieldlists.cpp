/*
 * Supplies the two lists of the field picker: first the view entries, then the fields of the
 * chosen entry. The mode decides whether they come from the query definition alone or also from
 * the database catalogue.
 */
#include "userreport/wizard/forms/insertfieldlists.h"

#include "platform/db/database.h"
#include "userreport/definitions/repquery.h"

#include <QSqlQuery>

namespace userreport {

QStringList pickerViewEntries(const TRepQuery &query, int mode)
{
    QStringList entries;
    if (mode == ViewFieldsMode) {
        // The keys listed here are what pickerFieldEntries looks up again with indexOf, so an
        // entry must be passed back unchanged.
        for (int i = 0; i < query.Views.count(); ++i)
            entries << query.Views.key(i);
    } else if (mode == ResultFieldsMode) {
        entries << ResultViewEntry;
    }
    return entries;
}

QStringList pickerFieldEntries(
    platform::Database *db, const TRepQuery &query, int mode, const QString &viewEntry)
{
    QStringList entries;
    if (mode == ResultFieldsMode) {
        for (int i = 0; i < query.Fields.count(); ++i)
            entries << query.Fields[i]->OutputName;
        return entries;
    }
    // Tested after the result mode, which needs no database and so also works with a null pointer.
    if (mode != ViewFieldsMode || !db)
        return entries;
    const int view = query.Views.indexOf(viewEntry);
    if (view < 0)
        return entries;
    // Catalogue order, so both engines list the fields alike.
    QSqlQuery rows = db->run(
        QStringLiteral("Select CName From MAKEREPORTSELECTFIELD Where View_Id = :View_Id Order By Order_Id"),
        { { QStringLiteral("View_Id"), query.Views[view]->View_Id } });
    while (rows.next())
        entries << rows.value(0).toString();
    return entries;
}

} // namespace userreport
