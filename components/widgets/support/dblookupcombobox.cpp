/*
 * Shows rows of one dataset as choices and keeps the chosen key in step with a field of another.
 * The list link triggers loadList(), which rebuilds the model and the parallel key list and then
 * calls showKey() to select the row again. The data link triggers fieldChanged(), which copies the
 * field's value into the combo. A user's choice runs the other way, through SelectKeyValue() into
 * the field and back through fieldChanged(). The m_syncing flag keeps the combo's own work on the
 * list dataset from causing another reload.
 */
#include "components/widgets/support/dblookupcombobox.h"

#include "components/widgets/figuredrawing.h"

#include "platform/db/datalink.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

namespace widgets {

namespace {

// A null key matches nothing, not even another null, so an empty value selects no row. The text
// comparison lets keys of different types match, such as the number 5 and the string "5".
bool sameKey(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return false;
    return a == b || a.toString() == b.toString();
}

} // namespace

// Reloads the list when the list dataset opens, closes or changes as a whole.
class DBLookupComboBox::ListLink : public platform::DataLink
{
public:
    explicit ListLink(DBLookupComboBox &combo)
        : m_combo(combo)
    {
    }

protected:
    void ActiveChanged() override { m_combo.loadList(); }
    void DataSetChanged() override
    {
        // A change reported while the combo is reading rows or moving the cursor is skipped;
        // otherwise loadList() could be entered again halfway through.
        if (!m_combo.m_syncing)
            m_combo.loadList();
    }
    void LayoutChanged() override { DataSetChanged(); }

private:
    DBLookupComboBox &m_combo;
};

DBLookupComboBox::DBLookupComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_listLink(std::make_unique<ListLink>(*this))
    , m_dataLink(std::make_unique<platform::FieldDataLink>())
    , m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    auto *view = new QTableView(this);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setItemDelegate(new FigureItemDelegate(view));
    setView(view);

    m_dataLink->OnDataChange = [this](platform::FieldDataLink &) { fieldChanged(); };
    m_dataLink->OnActiveChange = [this](platform::FieldDataLink &) { fieldChanged(); };
    // activated is emitted for a user's choice and not for setCurrentIndex(), so showKey() can't
    // write back into the field by this path.
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (row >= 0 && row < m_keys.size())
            SelectKeyValue(m_keys.at(row));
    });
}

DBLookupComboBox::~DBLookupComboBox()
{
    // Both links call back into this object, so they are detached while all its members still
    // exist.
    m_dataLink->setDataSource(nullptr);
    m_listLink->setDataSource(nullptr);
}

platform::DataSource *DBLookupComboBox::ListSource() const
{
    return m_listLink->dataSource();
}

void DBLookupComboBox::SetListSource(platform::DataSource *source)
{
    m_listLink->setDataSource(source);
    loadList();
}

void DBLookupComboBox::SetKeyField(const QString &name)
{
    m_keyField = name;
    loadList();
}

void DBLookupComboBox::SetListField(const QString &names)
{
    m_listField = names;
    loadList();
}

void DBLookupComboBox::SetListFieldIndex(int index)
{
    // Only the lower bound can be checked here; loadList() caps the index to the number of fields
    // actually listed.
    m_listFieldIndex = qMax(0, index);
    loadList();
}

platform::DataSource *DBLookupComboBox::DataSource() const
{
    return m_dataLink->dataSource();
}

void DBLookupComboBox::SetDataSource(platform::DataSource *source)
{
    m_dataLink->setDataSource(source);
    fieldChanged();
}

QString DBLookupComboBox::DataField() const
{
    return m_dataLink->FieldName();
}

void DBLookupComboBox::SetDataField(const QString &name)
{
    m_dataLink->setFieldName(name);
    fieldChanged();
}

platform::Field *DBLookupComboBox::Field() const
{
    return m_dataLink->field();
}

QStringList DBLookupComboBox::listFieldNames() const
{
    QStringList names;
    for (const QString &name : m_listField.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        names << name.trimmed();
    // Without a list field the key itself is shown.
    if (names.isEmpty() && !m_keyField.isEmpty())
        names << m_keyField;
    return names;
}

void DBLookupComboBox::loadList()
{
    // The previous value is restored rather than false, so a call nested in another synchronizing
    // step doesn't end that step's protection early.
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    m_model->clear();
    m_keys.clear();
    platform::DataSet *ds = m_listLink->dataSet();
    const QStringList names = listFieldNames();
    if (ds && ds->Active() && !m_keyField.isEmpty() && !names.isEmpty()) {
        platform::Field *key = ds->FindField(m_keyField);
        QList<platform::Field *> fields;
        for (const QString &name : names)
            fields << ds->FindField(name);
        // A single unknown field name leaves the whole list empty, so a row never has missing
        // columns.
        if (key && !fields.contains(nullptr)) {
            // Read every row through the link's window, without moving the cursor.
            const int rows = ds->viewRowCount();
            for (int row = 0; row < rows; ++row) {
                ds->setReadRow(row);
                QList<QStandardItem *> items;
                for (platform::Field *f : fields) {
                    auto *item = new QStandardItem(f->DisplayText());
                    // A number field's value is a figure; a text field's a text, digits or not.
                    if (f->isNumeric()) {
                        item->setData(true, FigureRole);
                        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    }
                    items << item;
                }
                // The key is appended together with its model row, so m_keys.at(row) is the key of
                // that row. The activated handler and showKey() depend on this.
                m_keys << key->AsVariant();
                m_model->appendRow(items);
            }
            ds->setReadRow(-1);
        }
        // With "A;B" as list fields and an index of 5, column 1 is shown.
        setModelColumn(qMin(m_listFieldIndex, int(names.size()) - 1));
        if (auto *table = qobject_cast<QTableView *>(view()))
            table->resizeColumnsToContents();
    }
    m_syncing = wasSyncing;
    // Clearing the model dropped the selection but not m_keyValue, so the same key is looked up
    // again in the new rows.
    showKey();
}

// When keys repeat, the first matching row wins.
int DBLookupComboBox::rowOfKey(const QVariant &key) const
{
    for (int row = 0; row < m_keys.size(); ++row)
        if (sameKey(m_keys.at(row), key))
            return row;
    return -1;
}

void DBLookupComboBox::showKey()
{
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    const int row = rowOfKey(m_keyValue);
    // A key that isn't in the list gives -1, which clears the shown choice while m_keyValue keeps
    // the key.
    setCurrentIndex(row);
    // The list dataset's cursor follows the key, as callers read the chosen row from it.
    platform::DataSet *ds = m_listLink->dataSet();
    // Limited to the browse state, so a list dataset in the middle of an edit isn't moved to
    // another row.
    if (row >= 0 && ds && ds->Active() && ds->State() == platform::dsBrowse)
        ds->Locate(m_keyField, m_keyValue);
    m_syncing = wasSyncing;
}

void DBLookupComboBox::SetKeyValue(const QVariant &value)
{
    m_keyValue = value;
    showKey();
}

QString DBLookupComboBox::Text() const
{
    return currentIndex() < 0 ? QString() : currentText();
}

int DBLookupComboBox::listRowCount() const
{
    return int(m_keys.size());
}

QVariant DBLookupComboBox::listKey(int row) const
{
    // A row out of range yields an invalid QVariant instead of failing.
    return m_keys.value(row);
}

void DBLookupComboBox::fieldChanged()
{
    platform::Field *field = m_dataLink->field();
    if (!field && !m_dataLink->dataSource())
        return; // unbound: the key stays as chosen
    // With a data source set but no usable field, or an inactive link, the key becomes null and
    // the combo shows no choice.
    SetKeyValue(field && m_dataLink->Active() ? field->AsVariant() : QVariant());
}

void DBLookupComboBox::SelectKeyValue(const QVariant &value)
{
    if (m_dataLink->dataSource() && m_dataLink->field()) {
        platform::Field *field = m_dataLink->field();
        try {
            // Edit() is requested even when the value is the same; the comparison only avoids
            // assigning an equal value again.
            if (m_dataLink->Edit() && field->AsVariant() != value)
                field->setAsVariant(value);
        } catch (...) {
            // A refused edit leaves the combo showing what the field still holds.
            fieldChanged();
            throw;
        }
        // Reading the field back also undoes the user's choice on screen when Edit() returned
        // false and nothing was written.
        fieldChanged();
    } else {
        SetKeyValue(value);
    }
    // Runs after the key is settled, so the handler sees the new KeyValue(). A thrown error skips
    // it.
    if (OnClick)
        OnClick(this);
}

} // namespace widgets
