/*
 * Builds a fixed plan of copy steps and runs it to refill the register's local base tables from a
 * source database. DownloadBaseData picks the steps that apply, opens the transactions and hands
 * each step to runStep, which clears the local table, streams the rows across through copyRows and
 * copyValue, checks codes and marks the server rows. The AccountSetup step goes through
 * DownloadAccountSetup instead, which RefreshAccountSetup also uses alone. Failures travel as
 * exceptions up to DownloadBaseData, which rolls back both sides and tells the user. The order of
 * the plan matters, because some steps rely on what earlier ones deleted or copied.
 */
#include "pos/data/basedatadownload.h"

#include "pos/data/billcode.h"
#include "pos/data/posfunctions.h"

#include "platform/db/field.h"
#include "platform/db/rowstream.h"

#include <QDebug>
#include <QSqlQuery>

namespace posdata {

namespace {

using T = CopyType;

// Rows between two chances for the window to repaint.
constexpr int RowsPerBreath = 500;

// The order written in the plan is kept and carries meaning: copyRows pairs the n-th column here
// with the n-th column of the step's select, so the two lists must be changed together.
QList<CopyColumn> cols(std::initializer_list<CopyColumn> list)
{
    return QList<CopyColumn>(list);
}

// The prefix goes before each name, so one list yields both halves of an insert: for ID and Name,
// an empty prefix gives "ID,Name" and ":" gives ":ID,:Name".
QString columnList(const QList<CopyColumn> &columns, const QString &prefix)
{
    QStringList names;
    for (const CopyColumn &c : columns)
        names << prefix + c.name;
    return names.join(QLatin1Char(','));
}

// The two-line insert the plan uses unless a step names its own.
QString defaultInsert(const QString &table, const QList<CopyColumn> &columns, bool blankBeforeParen = false)
{
    // For the table Class this gives "Insert into
    // Class(ClassID,ClassCode,ClassName,IsUpComplete)", then on the next line
    // "values(:ClassID,:ClassCode,:ClassName,:IsUpComplete)". The placeholders carry the column
    // names because copyRows binds its values under those same names.
    return QStringLiteral("Insert into %1(%2%3)\nvalues(%4)")
        .arg(table, columnList(columns, QString()), blankBeforeParen ? QStringLiteral(" ") : QString(),
             columnList(columns, QStringLiteral(":")));
}

// Fills the fields an ordinary step needs and derives the insert from the column list. The two
// whole-step flags and sourceColumns keep their defaults, so a step that needs them, or an insert
// of its own, sets them afterwards.
CopyStep step(const QString &text, const QStringList &deletes, const QString &localTable, const QString &sourceTable,
              const QString &select, const QList<CopyColumn> &columns, const QStringList &marks = {})
{
    CopyStep s;
    s.progressText = text;
    s.localDeletes = deletes;
    s.localTable = localTable;
    s.sourceTable = sourceTable;
    s.select = select;
    s.columns = columns;
    s.insert = defaultInsert(localTable, columns);
    s.serverMarks = marks;
    return s;
}

// Three orders must survive a change here: discount lines are cleared before their headers and
// refilled after them, server marks sit on the step after which every table they cover has been
// copied, and the AccountSetup step stays last because DownloadAccountSetup finds it by that
// position.
QList<CopyStep> makePlan()
{
    const QString goodsText = QStringLiteral("正在下载货品资料，请稍候...");
    const QString cashierText = QStringLiteral("正在下载收银员资料，请稍候...");
    const QString reductionText = QStringLiteral("正在下载限时打折资料，请稍候...");
    QList<CopyStep> plan;

    plan << step(QStringLiteral("正在下载营业员资料，请稍候..."), {QStringLiteral("delete from Employee")},
                 QStringLiteral("Employee"), QStringLiteral("Employee"),
                 QStringLiteral("select EmployeeID,Department,EmployeeTypeID,EmpCode,Name,Duty,Pay,CountMeTH,Memory,"
                                "IsOPERate,Sex,IsUpComplete from Employee"),
                 cols({{"EmployeeID", T::Integer}, {"Department", T::Integer}, {"EmployeeTypeID", T::Integer},
                       {"EmpCode", T::Text}, {"Name", T::Text}, {"Duty", T::Text}, {"Pay", T::Float},
                       {"CountMeTH", T::Text}, {"Memory", T::Text}, {"IsOPERate", T::Text}, {"Sex", T::Text},
                       {"IsUpComplete", T::Integer}}));

    // This step has no server marks of its own; the unit step that follows marks Commodity
    // together with CommodityUnit, once both have been copied.
    plan << step(goodsText, {QStringLiteral("delete from Commodity")}, QStringLiteral("Commodity"),
                 QStringLiteral("Commodity"),
                 QStringLiteral("select CommodityID,Code,Abbreviation,name,kind,Closed,CostMeansTypeID,Factory,Spec,"
                                "StorePlace,PYASSIST from commodity"),
                 cols({{"CommodityID", T::Integer}, {"Code", T::Text}, {"Abbreviation", T::Text}, {"name", T::Text},
                       {"kind", T::Integer}, {"Closed", T::Text}, {"CostMeansTypeID", T::Integer},
                       {"Factory", T::Text}, {"Spec", T::Text}, {"StorePlace", T::Text}, {"PYASSIST", T::Text}}));

    // The empty text leaves the goods message on screen, as units are shown as part of the goods.
    // In the marks, the test for null is needed because in SQL a null IsUpComplete<>1 is not true,
    // so rows never marked would be passed over. Rows already at 1 are left out and not rewritten.
    plan << step(QString(), {QStringLiteral("delete from CommodityUnit")}, QStringLiteral("CommodityUnit"),
                 QStringLiteral("CommodityUnit"),
                 QStringLiteral("Select UnitID,CommodityID,UnitName,SPrice,BarCode,Rate,WeightCode,VipPrice from "
                                "CommodityUnit"),
                 cols({{"UnitID", T::Integer}, {"CommodityID", T::Integer}, {"UnitName", T::Text}, {"SPrice", T::Float},
                       {"BarCode", T::Text}, {"Rate", T::Float}, {"WeightCode", T::Text}, {"VipPrice", T::Float}}),
                 {QStringLiteral("UPDATE Commodity SET IsUpComplete =1 where IsUpComplete<>1 or IsUpComplete is null"),
                  QStringLiteral("UPDATE CommodityUnit SET IsUpComplete=1 where IsUpComplete<>1 or IsUpComplete is null")});

    // After the copy, runStep has checkBillCodeParts compare the operator codes, so this step can
    // fail even when each row was inserted. Privilege and OperatorGroupType are binary and must
    // stay Blob, or copyValue would convert them as text.
    plan << step(cashierText, {QStringLiteral("delete from Operator")}, QStringLiteral("Operator"),
                 QStringLiteral("Operator"),
                 QStringLiteral("select OperatorID,OperatorCode,OperatorName,Pass,Privilege,OperatorGroupType,Descript,"
                                "MustChangePass,IsUse,CanChangePass,IsUpComplete,SysManager from Operator"),
                 cols({{"OperatorID", T::Integer}, {"OperatorCode", T::Text}, {"OperatorName", T::Text},
                       {"Pass", T::Text}, {"Privilege", T::Blob}, {"OperatorGroupType", T::Blob},
                       {"Descript", T::Text}, {"MustChangePass", T::Integer}, {"IsUse", T::Integer},
                       {"CanChangePass", T::Integer}, {"IsUpComplete", T::Integer}, {"SysManager", T::Integer}}));

    // The delete, the table name and the mark below spell their tables in different letter case;
    // this works because unquoted SQL names are matched without regard to case. The mark covers
    // Operator, which the step before copied.
    plan << step(QString(), {QStringLiteral("delete from OPERATORGROUPTYPE")}, QStringLiteral("OperatorGroupType"),
                 QStringLiteral("OperatorGroupType"),
                 QStringLiteral("select ID,GroupName,Privilege,UserList,Descript from OperatorGroupType"),
                 cols({{"ID", T::Integer}, {"GroupName", T::Text}, {"Privilege", T::Blob}, {"UserList", T::Blob},
                       {"Descript", T::Text}}),
                 {QStringLiteral("UPDATE OPERATOR SET IsUpComplete =1 where IsUpComplete<>1 or IsUpComplete is null")});

    // ClassCode is checked after the copy in the same way as the operator codes, and a clash
    // undoes the whole download, not just this table.
    plan << step(QStringLiteral("正在下载班次资料，请稍候..."), {QStringLiteral("delete from class")},
                 QStringLiteral("Class"), QStringLiteral("Class"),
                 QStringLiteral("select ClassID,ClassCode,ClassName,IsUpComplete from Class"),
                 cols({{"ClassID", T::Integer}, {"ClassCode", T::Text}, {"ClassName", T::Text},
                       {"IsUpComplete", T::Text}}),
                 {QStringLiteral("UPDATE Class SET IsUpComplete = 1 where IsUpComplete<>1 or IsUpComplete is null")});

    // The select has 22 columns and the list below must name the same 22 in the same order. A
    // column added to one side alone would shift the values after it, and two neighbours of the
    // same type would swap without any conversion error.
    plan << step(QStringLiteral("正在下载会员卡资料，请稍候..."), {QStringLiteral("delete from VIP")},
                 QStringLiteral("VIP"), QStringLiteral("VIP"),
                 QStringLiteral("select VIPID,CODE,NAME,IDCODE,APPLYCODE,ADDRESS,ZIP,PHONE,VIPTYPE,BUILDDATE,VALIDITYTO,"
                                "LASTPURCHASEDATE,ISVALIDIT,DiscountID,TotalAmount,Memo,CitationBillID,IsUpComplete,"
                                "BirthDay,StoreMoney,InitStoreMoney,VPassword from VIP"),
                 cols({{"VIPID", T::Integer}, {"CODE", T::Text}, {"NAME", T::Text}, {"IDCODE", T::Text},
                       {"APPLYCODE", T::Text}, {"ADDRESS", T::Text}, {"ZIP", T::Text}, {"PHONE", T::Text},
                       {"VIPTYPE", T::Integer}, {"BUILDDATE", T::DateTime}, {"VALIDITYTO", T::DateTime},
                       {"LASTPURCHASEDATE", T::DateTime}, {"ISVALIDIT", T::Integer}, {"DiscountID", T::Integer},
                       {"TotalAmount", T::Float}, {"Memo", T::Text}, {"CitationBillID", T::Integer},
                       {"IsUpComplete", T::Integer}, {"BirthDay", T::DateTime}, {"StoreMoney", T::Float},
                       {"InitStoreMoney", T::Float}, {"VPassword", T::Text}}),
                 {QStringLiteral("UPDATE VIP SET IsUpComplete = 1 where IsUpComplete<>1 or IsUpComplete is null")});

    plan << step(QStringLiteral("正在下载会员积分资料，请稍候..."), {QStringLiteral("delete from VipDec")},
                 QStringLiteral("VipDec"), QStringLiteral("VipDec"),
                 QStringLiteral("select VipDecID,VIPID,DecAmount,InvoiceDate,Memo from VipDec"),
                 cols({{"VipDecID", T::Integer}, {"VIPID", T::Integer}, {"DecAmount", T::Float},
                       {"InvoiceDate", T::DateTime}, {"Memo", T::Text}}));
    // Replaces the insert that step() built with one that has a blank before the column list. The
    // columns are taken from the step just added, so this line must directly follow it.
    plan.last().insert = defaultInsert(QStringLiteral("VipDec"), plan.last().columns, true);

    plan << step(QStringLiteral("正在下载会员积分设置资料，请稍候..."), {QStringLiteral("delete from setvippoint")},
                 QStringLiteral("SetVIPPoint"), QStringLiteral("SetVIPPoint"),
                 QStringLiteral("select VipRate,VipToMoneyCondition,VipToMoneyValue from SetVIPPoint"),
                 cols({{"VipRate", T::Float}, {"VipToMoneyCondition", T::Float}, {"VipToMoneyValue", T::Float}}));

    // The select and the mark are plain SQL text, while the column names below also become
    // placeholders in the insert and the headings an imported file is searched for.
    plan << step(QStringLiteral("正在下载折扣设置，请稍候..."), {QStringLiteral("delete from Discount")},
                 QStringLiteral("Discount"), QStringLiteral("Discount"),
                 QStringLiteral("Select ID,Name,Rate,SubJectID,IsUpComplete from DisCount"),
                 cols({{"ID", T::Integer}, {"Name", T::Text}, {"Rate", T::Float}, {"SubJectID", T::Text},
                       {"IsUpComplete", T::Integer}}),
                 {QStringLiteral("UPDATE Discount SET IsUpComplete = 1 where IsUpComplete<>1 or IsUpComplete is null")});

    // The lines go first and explicitly: a second download must neither fail
    // on nor duplicate lines whose header it replaces, whatever the schema does.
    plan << step(reductionText,
                 {QStringLiteral("delete from CommodityDiscountountDetail"),
                  QStringLiteral("delete from CommodityDiscountount")},
                 QStringLiteral("CommodityDiscountount"), QStringLiteral("CommodityDiscountount"),
                 QStringLiteral("Select CommodityDiscountOuntID,Code,FilialeID,InvoiceDate,OperatorID,Operator,"
                                "RatiFierID,Flag,PrintStyleID,Memo from CommodityDiscountount"),
                 cols({{"CommodityDiscountOuntID", T::Integer}, {"Code", T::Text}, {"FilialeID", T::Integer},
                       {"InvoiceDate", T::DateTime}, {"OperatorID", T::Integer}, {"Operator", T::Text},
                       {"RatiFierID", T::Integer}, {"Flag", T::Integer}, {"PrintStyleID", T::Integer},
                       {"Memo", T::Text}}));

    // No delete here: the header step before it has already emptied this table. Run without that
    // step, this one would add its lines to those already there.
    plan << step(QString(), {}, QStringLiteral("CommodityDiscountountDetail"),
                 QStringLiteral("CommodityDiscountountDetail"),
                 QStringLiteral("Select CommodityDiscountOuntID,ITEMNO,CommodityID,UnitID,UnitPrice,Rate,StartDate,"
                                "EndDate,UseFlag,CitationCount,SPRice,BatchCode,ValidDate,BatchNoCitationID,"
                                "ReferItemNo,Quantity,Memo from CommodityDiscountountDetail"),
                 cols({{"CommodityDiscountOuntID", T::Integer}, {"ITEMNO", T::Integer}, {"CommodityID", T::Integer},
                       {"UnitID", T::Integer}, {"UnitPrice", T::Float}, {"Rate", T::Float},
                       {"StartDate", T::DateTime}, {"EndDate", T::DateTime}, {"UseFlag", T::Integer},
                       {"CitationCount", T::Integer}, {"SPRice", T::Float}, {"BatchCode", T::Text},
                       {"ValidDate", T::DateTime}, {"BatchNoCitationID", T::Integer}, {"ReferItemNo", T::Integer},
                       {"Quantity", T::Float}, {"Memo", T::Text}}));

    // This step reads DetailBillFluxion but fills BATCHCODE, and works out the quantity in the
    // select. With InOutFlag 1, InQty 10 and RefQty 4 the row passes (10 >= 4) and gives ValidQty
    // 6; with InOutFlag -1 the product is -10 and the row is dropped. A row with RefQty 10 still
    // passes, with ValidQty 0.
    CopyStep batches = step(QStringLiteral("正在下载批号资料，请稍候..."), {QStringLiteral("delete from  BATCHCODE")},
                            QStringLiteral("BATCHCODE"), QStringLiteral("DetailBillFluxion"),
                            QStringLiteral("Select distinct CommodityID,BatchCode,((InOutFlag*InQty)-RefQty) as ValidQty "
                                           "From DetailBillFluxion\n"
                                           "Where (BatchNoCitationID is NULL) And (BatchCode Is Not Null) And "
                                           "((InOutFlag*InQty)>=RefQty)\n"
                                           "And StoreID=:StoreID And BillKind<>20"),
                            cols({{"CommodityID", T::Integer}, {"BatchCode", T::Text}, {"ValidQty", T::Float}}));
    batches.insert = QStringLiteral("Insert into BatchCode(CommodityID,BatchCode,ValidQty )\n"
                                    "values(:CommodityID,:BatchCode,:ValidQty)");
    // Makes DownloadBaseData skip the step unless AccType is 1, and makes runStep bind the
    // :StoreID that the select above asks for.
    batches.batchesOnly = true;
    // ValidQty exists only as a result of the select, so an imported file is asked for the raw
    // columns that the select computes with and filters on. A column added to the select or its
    // conditions must be added here too.
    batches.sourceColumns = cols({{"CommodityID", T::Integer}, {"BatchCode", T::Text}, {"InOutFlag", T::Integer},
                                  {"InQty", T::Float}, {"RefQty", T::Float}, {"BatchNoCitationID", T::Integer},
                                  {"StoreID", T::Integer}, {"BillKind", T::Integer}});
    plan << batches;

    // The source calls the key SetupID and the local table calls it OptionID; the alias in the
    // select bridges the two, and the rest of the step uses the local name.
    CopyStep options = step(QStringLiteral("正在下载帐套信息，请稍候..."), {}, QStringLiteral("AccountSetup"),
                            QStringLiteral("AccountSetup"),
                            QStringLiteral("select SetupID as OptionID,OpTionName,OptionValue,Memo from AccountSetup"),
                            cols({{"OptionID", T::Integer}, {"OpTionName", T::Text}, {"OptionValue", T::Text},
                                  {"Memo", T::Text}}));
    // Sends the step to DownloadAccountSetup instead of runStep. Local deletes, server marks or a
    // code check added to this step would therefore not be run.
    options.emptyWholeTable = true;
    options.insert = QStringLiteral("Insert into AccountSetup(OptionID,OpTionName,OptionValue,Memo )\n"
                                    "values(:OptionID,:OpTionName,:OptionValue,:Memo)");
    // An imported file carries the source's own name SetupID, not the alias, so the columns
    // required of it differ from those inserted.
    options.sourceColumns = cols({{"SetupID", T::Integer}, {"OpTionName", T::Text}, {"OptionValue", T::Text},
                                  {"Memo", T::Text}});
    plan << options;
    return plan;
}

// Text leaves the switch and takes the return at the end. With no default branch, a compiler can
// warn when a new CopyType is not handled here.
platform::TFieldType fieldType(CopyType type)
{
    switch (type) {
    case CopyType::Integer:
        return platform::ftInteger;
    case CopyType::Float:
        return platform::ftFloat;
    case CopyType::DateTime:
        return platform::ftDateTime;
    case CopyType::Blob:
        return platform::ftBlob;
    case CopyType::Text:
        break;
    }
    return platform::ftString;
}

} // namespace

const QList<CopyStep> &baseDataCopyPlan()
{
    // Built on the first call and kept until the program ends, so the addresses of steps that
    // DownloadBaseData collects stay valid throughout a run.
    static const QList<CopyStep> plan = makePlan();
    return plan;
}

QVariant copyValue(CopyType type, const QVariant &value)
{
    // Binary data skips the field conversion and is passed on as bytes. A null stays null, while
    // an empty but present value stays an empty byte array, so the two remain distinct.
    if (type == CopyType::Blob)
        return value.isNull() ? QVariant() : QVariant(value.toByteArray());
    return platform::Field::convertValue(fieldType(type), value);
}

TBaseDataDownload::TBaseDataDownload(platform::Database &source, platform::Database &local,
                                     TransferProgress &progress)
    : m_source(source)
    , m_local(local)
    , m_progress(progress)
{
    // The table object is tied to the local database once, here; DownloadAccountSetup only empties
    // it, and the rows go in through the step's insert.
    m_tbLcAccountSetup.setDatabase(&m_local);
    m_tbLcAccountSetup.setTableName(QStringLiteral("AccountSetup"));
}

bool TBaseDataDownload::DownloadBaseData(bool fromServer)
{
    // Both results are cleared before the first possible return, so a refused run does not show
    // the count or error of the run before. The row count also decides, further down, whether an
    // import found anything.
    m_rows = 0;
    m_lastError.clear();
    if (fromServer && !(IsComputerEnabled && IsComputerEnabled())) {
        m_lastError = QStringLiteral("该机器已被停用，不可以下载数据！");
        PosMessageBox(m_lastError, 2);
        return false;
    }

    // Pointers into the static plan avoid copying the steps. The list is also what the progress
    // bar and the later table analysis go by, so a skipped batch step is left out of both.
    QList<const CopyStep *> steps;
    for (const CopyStep &s : baseDataCopyPlan()) {
        if (!s.batchesOnly || AccType == 1)
            steps << &s;
    }

    // From here on the local deletes and inserts stand or fall together: an exception at any step
    // brings the old local rows back, so the register is not left with tables half filled.
    try {
        if (!m_local.InTransaction())
            m_local.StartTransaction();
        // The server transaction holds the marks back until the local rows are committed. For an
        // import none is opened, as no marks are run on that source.
        if (fromServer && !m_source.InTransaction())
            m_source.StartTransaction();
        // With batches the bar runs to 14, without them to 13, and it moves by one for each
        // finished step whatever the step's size.
        m_progress.setMaximum(int(steps.size()));
        m_progress.setPosition(0);
        for (int i = 0; i < steps.size(); ++i) {
            const CopyStep &s = *steps.at(i);
            if (!s.progressText.isEmpty())
                m_progress.showMessage(s.progressText);
            m_progress.processEvents(false);
            if (s.emptyWholeTable)
                DownloadAccountSetup();
            else
                runStep(s, fromServer);
            m_progress.setPosition(i + 1);
        }
        // Steps have already emptied the local tables by now, so finding nothing must end in a
        // rollback. One row in any table is enough to pass. A server download is not held to this,
        // so empty server tables simply give empty local ones.
        if (!fromServer && m_rows == 0) {
            // Committing would only have emptied the local tables.
            rollBack(fromServer);
            m_progress.hidePanel();
            m_lastError = QStringLiteral("没有找到可导入的数据，本地资料没有改变！");
            PosMessageBox(m_lastError, 1);
            return false;
        }
        // The local side is committed first: if that raises, the server marks are rolled back
        // below, so rows are not marked as transferred when the register did not keep them.
        if (m_local.InTransaction())
            m_local.Commit();
        if (fromServer && m_source.InTransaction())
            m_source.Commit();
    } catch (const std::exception &e) {
        // The rollback comes before the message box, so the transactions are not held open while
        // the user reads it.
        rollBack(fromServer);
        m_progress.hidePanel();
        // The platform's own exceptions carry their text as a QString, which is taken unchanged;
        // for other exceptions what() is read as UTF-8.
        const auto *own = dynamic_cast<const platform::Exception *>(&e);
        m_lastError = own ? own->message() : QString::fromUtf8(e.what());
        // The cause goes with the failure, so the cashier can tell the back office.
        PosMessageBox(QStringLiteral("数据下载未成功！") + QStringLiteral("\n") + m_lastError, 2);
        return false;
    }
    // Runs after the commit, so trouble while gathering statistics cannot cost the data that was
    // just copied.
    analyseLocalTables(steps);
    m_progress.hidePanel();
    PosMessageBox(QStringLiteral("成功下载数据！"), 0);
    return true;
}

void TBaseDataDownload::analyseLocalTables(const QList<const CopyStep *> &steps)
{
    // The tables were rebuilt from nothing: without fresh statistics the planner
    // guesses their size, and a guess can read every unit to find one code.
    QStringList tables;
    // Names are compared without regard to case, as the database does, so that one table written
    // in two ways would not be analysed twice.
    for (const CopyStep *s : steps) {
        if (!tables.contains(s->localTable, Qt::CaseInsensitive))
            tables << s->localTable;
    }
    try {
        // PostgreSQL takes a list of tables in one ANALYZE, while SQLite's takes a single name, so
        // other engines get one statement for each table.
        if (m_local.engine() == platform::Engine::PostgreSQL) {
            m_local.execSQL(QStringLiteral("ANALYZE ") + tables.join(QStringLiteral(", ")));
        } else {
            for (const QString &table : std::as_const(tables))
                m_local.execSQL(QStringLiteral("ANALYZE ") + table);
        }
    } catch (const std::exception &e) {
        // The data is in; look-ups are only slower until the engine analyses by itself.
        qWarning().noquote() << QStringLiteral("statistics not refreshed after the download:")
                             << QString::fromUtf8(e.what());
    }
}

void TBaseDataDownload::DownloadAccountSetup()
{
    // Takes the step by position, so AccountSetup must remain the last entry that makePlan adds.
    // Any other step put there would be copied into its own table after AccountSetup had been
    // emptied.
    const CopyStep &s = baseDataCopyPlan().last();
    m_tbLcAccountSetup.Close();
    m_tbLcAccountSetup.EmptyTable();
    copyRows(s, {});
}

void TBaseDataDownload::RefreshAccountSetup()
{
    // Only the call that opened the transaction may end it. In a joined one, the commit or
    // rollback is left to whoever opened it, and a failure reaches them through the exception.
    const bool own = !m_local.InTransaction();
    if (own)
        m_local.StartTransaction();
    try {
        DownloadAccountSetup();
        if (own)
            m_local.Commit();
    } catch (const std::exception &) {
        if (own) {
            // A rollback that fails as well is swallowed, so that the rethrow below passes on the
            // first error, the one that explains what went wrong.
            try {
                m_local.Rollback();
            } catch (const std::exception &) {
            }
        }
        throw;
    }
}

void TBaseDataDownload::runStep(const CopyStep &step, bool fromServer)
{
    // The statements run in list order, which the discount step relies on to remove lines before
    // headers.
    for (const QString &statement : step.localDeletes)
        m_local.execSQL(statement);
    platform::BoundValues params;
    // The name must match the :StoreID placeholder in the batch select. The other selects have no
    // placeholder and get an empty list.
    if (step.batchesOnly)
        params << qMakePair(QStringLiteral("StoreID"), QVariant(StoreID));
    copyRows(step, params);
    // Checks the new rows before the server is marked. The clash is raised while the transaction
    // is still open, so the old codes come back with the rollback.
    checkBillCodeParts(step);
    if (fromServer) {
        for (const QString &mark : step.serverMarks)
            m_source.execSQL(mark);
    }
}

void TBaseDataDownload::checkBillCodeParts(const CopyStep &step)
{
    // Codes that go into every bill code: two that fill alike would number two
    // cashiers' (or shifts') bills alike. Operators who left (IsUse 1) ring up no bills.
    QString select;
    BillCodePart part;
    if (step.localTable.compare(QLatin1String("Operator"), Qt::CaseInsensitive) == 0) {
        // The test for null keeps operators whose IsUse was never filled in: IsUse<>1 alone is not
        // true for null and would leave their codes unchecked.
        select = QStringLiteral("select OperatorCode from Operator where IsUse is null or IsUse<>1 "
                                "order by OperatorCode");
        part = BillCodePart::Cashier;
    } else if (step.localTable.compare(QLatin1String("Class"), Qt::CaseInsensitive) == 0) {
        select = QStringLiteral("select ClassCode from Class order by ClassCode");
        part = BillCodePart::Shift;
    } else {
        // Other tables supply no code to compare, and part has no value on this path, so the
        // method must end here.
        return;
    }
    // Runs on the local connection, inside the download's transaction, and so sees the rows just
    // copied even though they are not committed yet.
    QSqlQuery rows = m_local.run(select);
    QStringList codes;
    while (rows.next())
        codes << rows.value(0).toString();
    // An empty answer means no two codes clash; otherwise the text itself becomes the message of
    // the exception and ends up in front of the user.
    const QString clash = BillCodePartClash(part, codes);
    if (!clash.isEmpty())
        throw platform::Exception(clash);
}

void TBaseDataDownload::copyRows(const CopyStep &step, const platform::BoundValues &params)
{
    // A batch at a time: a catalogue of any size never sits in memory whole.
    platform::RowStream rows(m_source, step.select, params);
    // The bound list is built once with the names and reused for each row; only the second half of
    // each pair changes in the loop.
    const int n = int(step.columns.size());
    platform::BoundValues values;
    values.reserve(n);
    for (const CopyColumn &c : step.columns)
        values << qMakePair(c.name, QVariant());
    qint64 copied = 0;
    while (rows.next()) {
        // By position: the select lists the columns in the insert's order,
        // whatever letter case the engine gives their names.
        for (int i = 0; i < n; ++i)
            values[i].second = copyValue(step.columns.at(i).type, rows.value(i));
        m_local.execSQL(step.insert, values);
        // The count goes up before the test, so the window gets its turn after rows 500, 1000 and
        // so on, not at the start. A step of 1,200 rows pauses twice.
        if (++copied % RowsPerBreath == 0)
            m_progress.processEvents(false);
    }
    // Added only when the whole step is through: a step that raises midway contributes nothing,
    // while the steps finished before it stay counted.
    m_rows += copied;
}

void TBaseDataDownload::rollBack(bool fromServer)
{
    // Each rollback on its own: a dead server must not keep the local one open.
    try {
        // The test matters because a failure may come before the transaction was opened or after
        // it was committed, when there is nothing to roll back. Errors are swallowed so that the
        // caller can still report the original cause.
        if (m_local.InTransaction())
            m_local.Rollback();
    } catch (const std::exception &) {
    }
    try {
        if (fromServer && m_source.InTransaction())
            m_source.Rollback();
    } catch (const std::exception &) {
    }
}

} // namespace posdata
