/*
 * Keeps the engine's field and variable lists and writes them into layout files. The lists live in
 * the engine and are changed in place, so an edit here is at once what the engine holds. Dataset
 * fields are named with a prefix, "D." for the detail set and "M." for the master set, and
 * writeFieldsFile takes that prefix apart again to fill the cells of a new layout. Both writers
 * work on a ReportSheet of their own: load or build a layout, replace one of its lists, save.
 */
#include "components/report/reportfieldsetup.h"

#include "components/report/reportsheet.h"
#include "components/report/reportstyle.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"

#include <QFile>
#include <QFileInfo>

namespace report {

namespace {

// A missing source and a source without a dataset both come out as null, so callers test only the
// result.
platform::DataSet *dataSetOf(platform::DataSource *source)
{
    return source ? source->dataSet() : nullptr;
}

// Calls f with the prefix and each field, detail set first and then master. A set that is null is
// passed over, so without datasets f is never called.
template<class F> void forEachField(const TVantrelReportStyle &engine, F f)
{
    const QList<QPair<QString, platform::DataSet *>> sets = { { QStringLiteral("D."), dataSetOf(engine.GetDataSource()) },
        { QStringLiteral("M."), dataSetOf(engine.GetMasterSource()) } };
    for (const auto &[prefix, set] : sets)
        if (set)
            for (int i = 0; i < set->FieldCount(); ++i)
                f(prefix, set->Fields(i));
}

// Takes the size after the removal. The item that moved up into the gap becomes current, or the
// new last one: deleting index 2 of 3 leaves size 2 and gives 1, deleting index 0 of 3 gives 0.
int currentAfterDelete(int index, int size)
{
    if (size == 0)
        return -1;
    return qMin(index, size - 1);
}

} // namespace

ReportFieldSetup::ReportFieldSetup(TVantrelReportStyle &engine)
    : m_engine(engine)
{
}

// Appends without looking at what is listed, so callers make sure the list is empty first. Only
// the fill with labels passes over fields that have no name.
void ReportFieldSetup::fillFromDatasets(bool withLabels)
{
    forEachField(m_engine, [&](const QString &prefix, const platform::Field *field) {
        if (withLabels && field->FieldName().isEmpty())
            return;
        TReportField item;
        item.FieldName = prefix + field->FieldName();
        if (withLabels)
            item.DisplayText = field->DisplayLabel();
        m_engine.ReportFields.append(item);
    });
}

void ReportFieldSetup::openFields(bool withLabels)
{
    // A list that already has items is kept, so opening again does not discard earlier changes.
    if (m_engine.ReportFields.isEmpty())
        fillFromDatasets(withLabels);
}

QStringList ReportFieldSetup::fieldNames() const
{
    QStringList names;
    for (const TReportField &f : m_engine.ReportFields)
        names << f.FieldName;
    return names;
}

QStringList ReportFieldSetup::addCandidates() const
{
    const QStringList listed = fieldNames();
    QStringList candidates;
    forEachField(m_engine, [&](const QString &prefix, const platform::Field *field) {
        const QString name = prefix + field->FieldName();
        // The prefix is part of the comparison: with "D.Name" listed, "M.Name" is still offered.
        if (!listed.contains(name))
            candidates << name;
    });
    return candidates;
}

int ReportFieldSetup::addField(const QString &fieldName)
{
    TReportField item;
    item.FieldName = fieldName;
    m_engine.ReportFields.append(item);
    return int(m_engine.ReportFields.size()) - 1;
}

int ReportFieldSetup::deleteField(int index)
{
    if (index < 0 || index >= m_engine.ReportFields.size())
        return -1;
    m_engine.ReportFields.removeAt(index);
    return currentAfterDelete(index, int(m_engine.ReportFields.size()));
}

void ReportFieldSetup::resetFields()
{
    // fillFromDatasets appends, so without this every field would be listed twice.
    m_engine.ReportFields.clear();
    fillFromDatasets(false);
}

QString ReportFieldSetup::writeFieldsFile(const QString &fileName)
{
    QString path = fileName;
    if (!path.endsWith(QStringLiteral(".rpt"), Qt::CaseInsensitive))
        path += QStringLiteral(".rpt");
    ReportSheet sheet;
    if (QFileInfo::exists(path)) {
        // Never written over: the file is someone else's.
        if (!sheet.LoadFromFile(path))
            return QString();
    } else {
        ReportLayout layout = sheet.copyLayout();
        // Adds a line of one cell, 650 wide. It appends to layout, so it has to be called before
        // layout is moved into the sheet.
        auto single = [&](const QString &text) {
            auto line = std::make_unique<TReportLine>();
            line->CreateLine(10, 1, 650);
            line->Cells[0]->SetCellText(text);
            layout.lines.push_back(std::move(line));
        };
        single(m_engine.ReportTitle);
        auto data = std::make_unique<TReportLine>();
        data->BandProPerty = QStringLiteral("内容");
        // CreateLine makes no cells for a count of 0, so an empty field list still gets one blank
        // cell here.
        data->CreateLine(10, qMax(1, int(m_engine.ReportFields.size())), 600);
        for (int i = 0; i < m_engine.ReportFields.size(); ++i) {
            const TReportField &f = m_engine.ReportFields[i];
            TReportCell *cell = data->Cells[i];
            // The first character is the source kind and the name starts after the dot: "D.Price"
            // gives 'D' and "Price". The brackets around the text mark a data cell, see
            // isBracketed.
            cell->SetCellContain(f.FieldName.isEmpty() ? char(0) : f.FieldName.at(0).toLatin1(), f.FieldName.mid(2),
                QStringLiteral("0.00"), QStringLiteral("[") + f.DisplayText + QStringLiteral("]"));
            cell->ValueOrText = f.ValueOrText;
        }
        layout.lines.push_back(std::move(data));
        single(QString());
        sheet.setLayout(std::move(layout));
    }
    // For an existing file only this list is replaced; its lines stay as loaded. Fields without a
    // display text are left out.
    sheet.fieldList().clear();
    for (const TReportField &f : m_engine.ReportFields)
        if (!f.DisplayText.isEmpty())
            sheet.fieldList().append({ f.DisplayText, f.FieldName, f.ValueOrText });
    sheet.SaveToFile(path);
    return path;
}

QStringList ReportFieldSetup::varNames() const
{
    QStringList names;
    for (const TReportVar &v : m_engine.ReportVarS)
        names << v.VarName;
    return names;
}

int ReportFieldSetup::addVar()
{
    m_engine.ReportVarS.append({ QStringLiteral("_Var"), QString() });
    return int(m_engine.ReportVarS.size()) - 1;
}

int ReportFieldSetup::deleteVar(int index)
{
    if (index < 0 || index >= m_engine.ReportVarS.size())
        return -1;
    m_engine.ReportVarS.removeAt(index);
    return currentAfterDelete(index, int(m_engine.ReportVarS.size()));
}

void ReportFieldSetup::writeVarsFile(const QString &fileName)
{
    ReportSheet sheet;
    if (!sheet.LoadFromFile(fileName))
        return;
    QList<TFieldVarItem> &vars = sheet.varList();
    // The assignment drops the variables the file had, so writing repeatedly does not pile up the
    // built-in ones.
    vars = { { QStringLiteral("系统日期"), QStringLiteral("Date") }, { QStringLiteral("系统时间"), QStringLiteral("Time") },
        { QStringLiteral("系统日期时间"), QStringLiteral("DateTime") }, { QStringLiteral("第##页"), QStringLiteral("PageNum") },
        { QStringLiteral("第##页 ，共##页"), QStringLiteral("PageCount") } };
    for (const TReportVar &v : m_engine.ReportVarS)
        if (!v.DisplayText.isEmpty())
            vars.append({ v.DisplayText, v.VarName });
    sheet.SaveToFile(fileName);
}

QString checkReportFileName(const QString &fileName)
{
    if (fileName.isEmpty())
        return QString();
    QFile file(fileName);
    if (!file.exists())
        return QStringLiteral("该文件不存在！");
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("文件格式不对！");
    const QByteArray head = file.read(2);
    // The version is the first two bytes, low byte first: 0x2A 0x01 reads as 0x012A. A file
    // shorter than two bytes counts as version 0.
    const quint16 version = head.size() == 2 ? quint16(quint8(head[0]) | (quint8(head[1]) << 8)) : 0;
    if (version < RptVersionFirst || version > RptVersionLast)
        return QStringLiteral("文件格式不对！");
    return QString();
}

} // namespace report
