// Column widths in "GridIniFile.ini" and the layout records of the data grid.
#include "components/widgets/grid/gxgriddatalink.h"
#include "components/widgets/grid/tscustomdbgrid.h"
#include "components/widgets/grid/gxwritetext.h"
#include "platform/settings/inifile.h"
#include "platform/settings/registry.h"
#include "platform/text/conversion.h"

#include <QRegularExpression>

namespace widgets {

namespace {

// Section names are built from two names; '.' joins them, so it and the characters an
// INI section cannot hold are escaped inside each name.
QString escapeName(const QString &name)
{
    // '%' is itself escaped, so two different names cannot end up as the same text. "A.B" becomes
    // "A%2EB" and a line feed becomes "%0A", two upper-case hex digits each time.
    QString out;
    for (const QChar c : name) {
        if (c == QLatin1Char('%') || c == QLatin1Char('.') || c == QLatin1Char('[') || c == QLatin1Char(']')
            || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            out += QStringLiteral("%%1").arg(int(c.unicode()), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

// Words are numbered from 1, as the fields of a layout record are, so n must be at least 1. A word
// that is absent or not a number leaves the caller's current value in force.
int wordInt(const QStringList &words, int n, int current)
{
    int value = current;
    if (n - 1 < words.size() && platform::TryStrToInt(words.at(n - 1), value))
        return value;
    // Returns current rather than value, so the result does not depend on what a failed conversion
    // leaves in value.
    return current;
}

// Counts from 1 like wordInt, but a word past the end gives an empty string, with no current value
// to fall back on.
QString word(const QStringList &words, int n)
{
    return n - 1 < words.size() ? words.at(n - 1) : QString();
}

// A layout record: ten fields joined by commas. The caption (field 7) may itself hold
// commas or blanks, so the fields around it are taken from both ends.
QStringList splitLayoutRecord(const QString &record)
{
    // With a caption "Last, First" the record "0,80,0,1,0,NAME,Last, First,0,0,5" splits into 11
    // parts. Parts 0 to 5 are the leading fields, mid(6, 2) is joined back into the caption, and
    // parts 8 to 10 are the last three, so ten words come out again.
    const QStringList parts = record.split(QLatin1Char(','));
    if (parts.size() >= 10) {
        QStringList words;
        for (int i = 0; i < 6; ++i)
            words.append(parts.at(i).trimmed());
        // The caption is not trimmed, unlike its neighbours, because its blanks are part of the
        // text.
        words.append(parts.mid(6, parts.size() - 9).join(QLatin1Char(',')));
        for (int i = int(parts.size()) - 3; i < parts.size(); ++i)
            words.append(parts.at(i).trimmed());
        return words;
    }
    // Shorter records, such as the grid's "20,1", are cut at runs of commas and blanks. An empty
    // record gives an empty list, so each wordInt call on it returns its fallback.
    static const QRegularExpression separators(QStringLiteral("[, ]+"));
    return record.split(separators, Qt::SkipEmptyParts);
}

} // namespace

// Where layout records go: an INI file, or a registry key whose sections are subkeys.
// The grid record is the key's default value there and "(Default)" in a file.
struct TGXLayoutStore
{
    virtual ~TGXLayoutStore() = default;
    virtual QString read(const QString &section, const QString &ident) = 0;
    virtual void write(const QString &section, const QString &ident, const QString &value) = 0;
    virtual void erase(const QString &section) = 0;
    virtual QString gridRecordName() const = 0;
    // A store that writes each value at once can leave begin and end empty. saveColumnsLayout
    // calls them in pairs, also when a write throws.
    virtual void begin() { }
    virtual void end() { }
};

namespace {

// Holds a reference to the INI object and does not own it, so the object must outlive the store.
class IniLayoutStore : public TGXLayoutStore
{
public:
    explicit IniLayoutStore(platform::IniFile &ini)
        : m_ini(ini)
    {
    }
    QString read(const QString &section, const QString &ident) override
    {
        // The default is an empty string, which restoreColumnsLayout takes to mean that the column
        // has no record.
        return m_ini.ReadString(section, ident, {});
    }
    void write(const QString &section, const QString &ident, const QString &value) override
    {
        m_ini.WriteString(section, ident, value);
    }
    void erase(const QString &section) override { m_ini.EraseSection(section); }
    QString gridRecordName() const override { return QStringLiteral("(Default)"); }
    // One locked replacement of the file for the whole save.
    void begin() override { m_ini.beginUpdate(); }
    void end() override { m_ini.endUpdate(); }

private:
    platform::IniFile &m_ini;
};

// Sections are subkeys of the key open in the registry object; that key is open again
// after every call, so callers see their registry object as they left it.
class RegistryLayoutStore : public TGXLayoutStore
{
public:
    // The base path is taken once, here, so the wanted key has to be open before the store is
    // made.
    explicit RegistryLayoutStore(platform::Registry &reg)
        : m_reg(reg)
        , m_base(reg.CurrentPath())
    {
    }
    QString read(const QString &section, const QString &ident) override
    {
        QString value;
        // When the key does not open, value stays empty and the caller sees the same result as for
        // a record that was never written.
        if (m_reg.OpenKey(path(section), false))
            value = m_reg.ReadString(ident);
        reopenBase();
        return value;
    }
    void write(const QString &section, const QString &ident, const QString &value) override
    {
        // A failed write must also leave the caller's key open, so the base is reopened before the
        // exception goes on.
        try {
            m_reg.OpenKey(path(section), true);
            m_reg.WriteString(ident, value);
        } catch (...) {
            reopenBase();
            throw;
        }
        reopenBase();
    }
    void erase(const QString &section) override
    {
        m_reg.DeleteKey(path(section));
        reopenBase();
    }
    QString gridRecordName() const override { return {}; }

private:
    // The leading '\' makes the path start at the root, whatever key is open at the moment. Base
    // "Software\App" and section "Form.Grid" give "\Software\App\Form.Grid"; with no base it is
    // "\Form.Grid".
    QString path(const QString &section) const
    {
        // A '\' inside a name would open a deeper key than the section.
        QString name = section;
        name.replace(QLatin1Char('\\'), QLatin1Char('_'));
        return m_base.isEmpty() ? QLatin1Char('\\') + name : QLatin1Char('\\') + m_base + QLatin1Char('\\') + name;
    }
    void reopenBase()
    {
        // An empty base means that there was no key path to go back to, so closing the key
        // restores that state.
        if (m_base.isEmpty())
            m_reg.CloseKey();
        else
            m_reg.OpenKey(QLatin1Char('\\') + m_base, false);
    }

    platform::Registry &m_reg;
    QString m_base;
};

} // namespace

QString TTsCustomDBGrid::gridIniFileName()
{
    return QStringLiteral("GridIniFile.ini");
}

// window() returns the grid itself when it is a top-level widget; the owner name is then empty, as
// there is no form around it.
QString TTsCustomDBGrid::ownerName() const
{
    const QWidget *form = window();
    return form && form != this ? form->objectName() : QString();
}

// "MainForm" and "Grid1" give "MainForm.Grid1". Dots inside the names are escaped, so the one left
// in the result marks where the names meet, and "A.B" with "C" cannot clash with "A" and "B.C".
QString TTsCustomDBGrid::gridIniSectionFor(const QString &ownerName, const QString &gridName)
{
    return escapeName(ownerName) + QLatin1Char('.') + escapeName(gridName);
}

QString TTsCustomDBGrid::gridIniSection() const
{
    return gridIniSectionFor(ownerName(), objectName());
}

// Applies stored widths to the columns that have a field at this moment. With none bound it
// returns before opening the file.
void TTsCustomDBGrid::readGridIniWidths()
{
    QList<TGXColumn *> bound;
    for (int i = 0; i < m_columns->Count(); ++i)
        if (m_columns->GetColumn(i)->GetField())
            bound.append(m_columns->GetColumn(i));
    if (bound.isEmpty())
        return;
    platform::IniFile ini(gridIniFileName());
    const QString section = gridIniSection();
    BeginLayout();
    try {
        for (TGXColumn *column : bound) {
            // -1 stands for "nothing stored": neither style acts on a negative number, so such a
            // column keeps its width and visibility.
            const int w = ini.ReadInteger(section, column->FieldName(), -1);
            if (m_iniWidthStyle == IniWidthStyle::DataGrid) {
                // In the DataGrid style a stored 0 means a hidden column, as writeGridIniWidths
                // stores it. In the other style 0 is applied as a width like any other number.
                if (w == 0)
                    column->setVisible(false);
                else if (w > 0)
                    column->SetWidth(w);
            } else if (w >= 0) {
                column->SetWidth(w);
            }
        }
    } catch (...) {
        // Closes the BeginLayout above on the failing path too, so the layout is not left
        // suspended.
        EndLayout();
        throw;
    }
    EndLayout();
}

// Gathers all the values before the file is opened, so that the file is held for the writing alone
// and is not touched when no column qualifies.
void TTsCustomDBGrid::writeGridIniWidths()
{
    QList<QPair<QString, int>> values;
    for (int i = 0; i < m_columns->Count(); ++i) {
        TGXColumn *column = m_columns->GetColumn(i);
        // A column bound while the dataset was open keeps its name for the write after a close.
        if (!column->hasCachedField() && !column->GetField())
            continue;
        // A width recorded in m_squeezedWidths under the column's index goes before the column's
        // current one, which is used when there is no such entry.
        int width = m_squeezedWidths.value(column->Index(), column->Width());
        if (m_iniWidthStyle == IniWidthStyle::DataGrid && !column->Visible())
            width = 0;
        values.append({ column->FieldName(), width });
    }
    if (values.isEmpty())
        return;
    platform::IniFile ini(gridIniFileName());
    const QString section = gridIniSection();
    // One locked replacement of the file: other programs' sections survive.
    ini.beginUpdate();
    for (const auto &value : values)
        ini.WriteInteger(section, value.first, value.second);
    ini.endUpdate();
}

void TTsCustomDBGrid::SaveColumnsLayoutProducer(
    platform::IniFile &storage, const QString &section, bool deleteSection)
{
    IniLayoutStore store(storage);
    saveColumnsLayout(store, section, deleteSection);
}

// Writes one record per column under "<grid>.<field>", so several grids can keep their columns in
// one section. begin and end enclose the erase and all column writes.
void TTsCustomDBGrid::saveColumnsLayout(TGXLayoutStore &storage, const QString &section, bool deleteSection)
{
    storage.begin();
    try {
        // Erasing drops the whole section, including records of columns that no longer exist and
        // those of other grids stored there. Without it, such records stay.
        if (deleteSection)
            storage.erase(section);
        for (int i = 0; i < m_columns->Count(); ++i) {
            TGXColumn *c = m_columns->GetColumn(i);
            // The order of these fields fixes the word numbers 1 to 10 that restoreColumnsLayout
            // reads, so both must change together. A typical record is
            // "0,120,1,1,1,NAME,Customer,0,0,0".
            const QString record = QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9,%10")
                                       .arg(c->Index())
                                       .arg(c->Width())
                                       .arg(int(c->Title()->SortMarker()))
                                       .arg(c->Visible() ? 1 : 0)
                                       .arg(c->Title()->SortIndex())
                                       .arg(c->FieldName(), c->Title()->Caption())
                                       .arg(int(c->Alignment()))
                                       .arg(int(c->Title()->Alignment()))
                                       .arg(c->Tag);
            storage.write(section, objectName() + QLatin1Char('.') + c->FieldName(), record);
        }
    } catch (...) {
        // A second failure in end is swallowed, so that the caller gets the exception that stopped
        // the save.
        try {
            storage.end();
        } catch (...) {
        }
        throw;
    }
    storage.end();
}

void TTsCustomDBGrid::RestoreColumnsLayoutProducer(
    platform::IniFile &storage, const QString &section, TGXColumnRestoreParams params)
{
    IniLayoutStore store(storage);
    restoreColumnsLayout(store, section, params);
}

void TTsCustomDBGrid::restoreColumnsLayout(
    TGXLayoutStore &storage, const QString &section, TGXColumnRestoreParams params)
{
    // Restored places only hold among the user's own columns (made-from-field columns
    // follow the field order); make them so before keeping pointers to them.
    if ((params & crpColIndex) && m_columns->State() == csDefault && m_dataLink->Active())
        m_columns->customize();
    // Begun after customize, so the column pointers collected below belong to the final set of
    // columns.
    BeginLayout();
    // Auto-fit is off while the stored widths are applied; the flag is put back on both ways out,
    // before EndLayout.
    const bool autoFit = m_autoFitColWidths;
    if (autoFit)
        m_autoFitColWidths = false;
    struct Entry
    {
        TGXColumn *column;
        int target;
        int sortIndex;
    };
    // Columns are remembered by pointer because their indexes change as soon as the first one is
    // moved. Moving therefore waits until all records have been read.
    QList<Entry> table;
    try {
        for (int i = 0; i < m_columns->Count(); ++i) {
            TGXColumn *c = m_columns->GetColumn(i);
            // A column without a record aims at the place it already has, with sort index 0.
            Entry entry { c, c->Index(), 0 };
            const QString record = storage.read(section, objectName() + QLatin1Char('.') + c->FieldName());
            if (!record.isEmpty()) {
                const QStringList words = splitLayoutRecord(record);
                entry.target = wordInt(words, 1, c->Index());
                if (params & crpColWidths)
                    c->SetWidth(wordInt(words, 2, c->Width()));
                if (params & crpSortMarker) {
                    // Numbers are clamped to 0..2 before the cast, so a stored 7 becomes 2 and a
                    // stored -1 becomes 0, and no value outside that range reaches the enum.
                    c->Title()->SetSortMarker(
                        TGXSortMarker(std::clamp(wordInt(words, 3, c->Title()->SortMarker()), 0, 2)));
                    entry.sortIndex = wordInt(words, 5, 0);
                }
                if (params & crpColVisible)
                    c->setVisible(wordInt(words, 4, c->Visible() ? 1 : 0) != 0);
                if (params & crpFieldName)
                    c->setFieldName(word(words, 6));
                if (params & crpTitleCaption)
                    c->Title()->SetCaption(word(words, 7));
                if (params & crpAlignment)
                    c->SetAlignment(TAlignment(std::clamp(wordInt(words, 8, c->Alignment()), 0, 2)));
                if (params & crpTitleAlignment)
                    c->Title()->setAlignment(
                        TAlignment(std::clamp(wordInt(words, 9, c->Title()->Alignment()), 0, 2)));
                if (params & crpTag)
                    c->Tag = wordInt(words, 10, c->Tag);
            }
            table.append(entry);
        }
        // Sort indexes follow in a second pass, once the loop has set the markers. A column with
        // no record gets 0 here, although its marker was left alone.
        if (params & crpSortMarker)
            for (const Entry &entry : table)
                entry.column->Title()->SetSortIndex(entry.sortIndex);
        // For A, B, C with targets 2, 0, 1, step 0 gives B, A, C, step 1 gives B, C, A, and step 2
        // finds A in place. If two columns claim one place, the first in the table gets it; a
        // target outside the column range is never matched.
        if (params & crpColIndex) {
            for (int k = 0; k < m_columns->Count(); ++k) {
                for (const Entry &entry : table) {
                    if (entry.target == k) {
                        entry.column->SetIndex(k);
                        break;
                    }
                }
            }
        }
    } catch (...) {
        m_autoFitColWidths = autoFit;
        EndLayout();
        throw;
    }
    m_autoFitColWidths = autoFit;
    // The restored widths become the base widths for auto-fit, replacing those from before the
    // restore.
    if (autoFit)
        for (int i = 0; i < m_columns->Count(); ++i)
            m_columns->GetColumn(i)->autoFitBaseWidth = m_columns->GetColumn(i)->Width();
    EndLayout();
}

void TTsCustomDBGrid::SaveGridLayoutProducer(
    platform::IniFile &storage, const QString &section, bool deleteSection)
{
    IniLayoutStore store(storage);
    saveGridLayout(store, section, deleteSection);
}

void TTsCustomDBGrid::saveGridLayout(TGXLayoutStore &storage, const QString &section, bool deleteSection)
{
    // Columns go first because this call may erase the section, which would take a grid record
    // written earlier with it. The grid record is written after the column update has ended, as a
    // separate write.
    saveColumnsLayout(storage, section, deleteSection);
    storage.write(section, storage.gridRecordName(), QStringLiteral("%1,%2").arg(m_rowHeight).arg(m_rowLines));
}

void TTsCustomDBGrid::RestoreGridLayoutProducer(
    platform::IniFile &storage, const QString &section, TGXDBGridRestoreParams params)
{
    IniLayoutStore store(storage);
    restoreGridLayout(store, section, params);
}

void TTsCustomDBGrid::restoreGridLayout(
    TGXLayoutStore &storage, const QString &section, TGXDBGridRestoreParams params)
{
    // The grid flags are translated one by one into column flags. Field names, captions,
    // alignments and tags have no grid flag here, so a grid restore leaves them as they are.
    TGXColumnRestoreParams columnParams = 0;
    if (params & grpColIndex)
        columnParams |= crpColIndex;
    if (params & grpColWidths)
        columnParams |= crpColWidths;
    if (params & grpSortMarker)
        columnParams |= crpSortMarker;
    if (params & grpColVisible)
        columnParams |= crpColVisible;
    restoreColumnsLayout(storage, section, columnParams);
    if (params & grpRowHeight) {
        // The grid record has two words, row height and row lines. When it is missing or
        // unreadable, both setters receive 0, not the current values.
        const QStringList words = splitLayoutRecord(storage.read(section, storage.gridRecordName()));
        SetRowHeight(wordInt(words, 1, 0));
        SetRowLines(wordInt(words, 2, 0));
    }
}

void TTsCustomDBGrid::SaveColumnsLayoutIni(
    const QString &iniFileName, const QString &section, bool deleteSection)
{
    // The INI object lives for this one call, and the producer form does the work on it.
    platform::IniFile ini(iniFileName);
    SaveColumnsLayoutProducer(ini, section, deleteSection);
}

void TTsCustomDBGrid::RestoreColumnsLayoutIni(
    const QString &iniFileName, const QString &section, TGXColumnRestoreParams params)
{
    platform::IniFile ini(iniFileName);
    RestoreColumnsLayoutProducer(ini, section, params);
}

void TTsCustomDBGrid::SaveGridLayoutIni(
    const QString &iniFileName, const QString &section, bool deleteSection)
{
    platform::IniFile ini(iniFileName);
    SaveGridLayoutProducer(ini, section, deleteSection);
}

void TTsCustomDBGrid::RestoreGridLayoutIni(
    const QString &iniFileName, const QString &section, TGXDBGridRestoreParams params)
{
    platform::IniFile ini(iniFileName);
    RestoreGridLayoutProducer(ini, section, params);
}

// The registry forms: the section is the grid's component section under the open key,
// erased before every save.
void TTsCustomDBGrid::SaveColumnsLayout(platform::Registry &reg)
{
    // The key that is open now becomes the base, so the caller opens its key before calling.
    RegistryLayoutStore store(reg);
    saveColumnsLayout(store, ComponentSectionName(this), true);
}

void TTsCustomDBGrid::RestoreColumnsLayout(platform::Registry &reg, TGXColumnRestoreParams params)
{
    RegistryLayoutStore store(reg);
    // Uses the same section name as SaveColumnsLayout, which is how the records are found again.
    restoreColumnsLayout(store, ComponentSectionName(this), params);
}

void TTsCustomDBGrid::SaveGridLayout(platform::Registry &reg)
{
    RegistryLayoutStore store(reg);
    saveGridLayout(store, ComponentSectionName(this), true);
}

void TTsCustomDBGrid::RestoreGridLayout(platform::Registry &reg, TGXDBGridRestoreParams params)
{
    RegistryLayoutStore store(reg);
    // Column records and the row record both come from the section SaveGridLayout writes; params
    // decides which parts are applied.
    restoreGridLayout(store, ComponentSectionName(this), params);
}

} // namespace widgets
