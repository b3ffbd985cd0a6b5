// The sample table the three-way check reads: numbers of four places, NULLs,
// blanks, padded and 20-digit codes, letters, date texts, dates and
// date-times, as a shop's book holds them.
#include "tests/userreport/fuzz/kindedexpr.h"

namespace kinded {

// Builds the SQL that sets up one sample table, in the order it has to run: the create statement,
// ten inserts, then the rows that enter the table and its columns in the report catalogue. Only
// the types of the number and stamp columns differ between the engines, so both are given the same
// rows. The two catalogue tables must exist already, since nothing here creates them.
QStringList sampleTableStatements(bool sqlite)
{
    const QString number = sqlite ? QStringLiteral("REAL") : QStringLiteral("numeric(19,4)");
    const QString stamp = sqlite ? QStringLiteral("TIMESTAMP") : QStringLiteral("timestamp(3)");
    QStringList s;
    s << QStringLiteral("create table KindSample (RowNo integer primary key, Qty %1, Price %1, Code varchar(40), "
                        "Name varchar(40), Day date, Stamp %2)")
             .arg(number, stamp);
    // Each string goes into its insert as it stands, so the quotes are part of it and the values
    // follow the column order of the create statement. Rows 7 and 10 hold codes that differ in the
    // twentieth digit alone, which a double cannot tell apart; '000123', '123' and '00123' are one
    // number but three texts.
    const char *const rows[] = {
        "1, 2, 23.4567, '000123', 'Cola', '2023-07-04', '2023-07-04 10:30:00.000'",
        "2, NULL, 100, '0505', '', '2023-07-05', '2023-07-05 00:00:00.000'",
        "3, 3, NULL, '123', NULL, NULL, NULL",
        "4, -1.5, 0.0001, 'A505', '2023-07-04', '2024-02-29', '2024-02-29 23:59:59.999'",
        "5, 0, 12.5, '', 'abc', '1999-12-31', '2023-07-06 08:00:00.000'",
        "6, 10.1234, 2, NULL, '冰红茶', '2023-07-06', '2023-07-03 12:00:00.000'",
        "7, 1, 9.99, '69012345678901234567', 'x y', '2023-07-04', '2023-07-04 00:00:00.000'",
        "8, 2, 5, '000504', '0505', '1900-01-01', '1900-01-01 00:00:00.000'",
        "9, 7, 0.5, '00123', 'ABC', '2023-07-03', '2023-07-04 23:59:59.999'",
        "10, 0.0001, 3, '69012345678901234568', NULL, NULL, '2023-07-05 00:00:00.001'",
    };
    for (const char *r : rows)
        s << QStringLiteral("insert into KindSample values (%1)").arg(QString::fromUtf8(r));
    // The report catalogue's view of it.
    s << QStringLiteral("insert into MAKEREPORTDATAVIEW (View_Id, View_Name, Type_ID, Visible) "
                        "values ('KindSample', '样本', 99, 1)");
    int order = 1;
    for (const Column &c : Columns)
        s << QStringLiteral("insert into MAKEREPORTSELECTFIELD (View_Id, CName, EName, Order_Id) "
                            "values ('KindSample', '%1', '%2', %3)")
                 .arg(QString::fromUtf8(c.name), QString::fromUtf8(c.database))
                 .arg(order++);
    return s;
}

} // namespace kinded
