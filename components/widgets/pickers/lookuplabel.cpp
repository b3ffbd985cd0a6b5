/*
 * Keeps a label's text in step with a key field by looking the key up in a second dataset. Changes
 * of the data field arrive through the field link, and the setters that affect the result call
 * DataChange themselves. DataChange checks the whole setup first and only then lets
 * GetDisplayText, and through it GetText, read the key and the lookup record.
 */
#include "components/widgets/pickers/lookuplabel.h"

#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"

namespace widgets {

// The label's hold on its lookup source: the source detaches it when it is destroyed, and
// the label then shows what a label without a lookup source shows.
class TCustomTSDBLookupLabel::LookupSourceLink : public platform::DataLink
{
public:
    explicit LookupSourceLink(TCustomTSDBLookupLabel &label)
        : m_label(label)
    {
    }

protected:
    void ActiveChanged() override
    {
        if (!dataSource())
            m_label.DataChange();
    }

private:
    TCustomTSDBLookupLabel &m_label;
};

TCustomTSDBLookupLabel::TCustomTSDBLookupLabel(QWidget *parent)
    : QLabel(parent)
    , m_dataLink(std::make_unique<platform::FieldDataLink>())
    , m_lookupLink(std::make_unique<LookupSourceLink>(*this))
{
    m_dataLink->OnDataChange = [this](platform::FieldDataLink &) { DataChange(); };
}

TCustomTSDBLookupLabel::~TCustomTSDBLookupLabel()
{
    // The handler goes first, so that detaching the source cannot call DataChange on a label being
    // destroyed.
    m_dataLink->OnDataChange = nullptr;
    m_dataLink->setDataSource(nullptr);
    // Members die in reverse order of declaration, so the strings DataChange reads would go before
    // this link. Dropping it here ends its calls while they still exist.
    m_lookupLink.reset();
}

platform::DataSource *TCustomTSDBLookupLabel::DataSource() const
{
    return m_dataLink->dataSource();
}

void TCustomTSDBLookupLabel::SetDataSource(platform::DataSource *source)
{
    m_dataLink->setDataSource(source);
    DataChange();
}

QString TCustomTSDBLookupLabel::DataField() const
{
    return m_dataLink->FieldName();
}

void TCustomTSDBLookupLabel::SetDataField(const QString &name)
{
    // The key field follows the data field unless it names another field.
    if (m_lookupField.isEmpty() || m_lookupField == m_dataLink->FieldName())
        m_lookupField = name;
    // Must follow the comparison above, which needs the old name. With both fields "a", setting
    // "b" changes both; with a key field of "id", only the data field changes.
    m_dataLink->setFieldName(name);
    DataChange();
}

platform::DataSource *TCustomTSDBLookupLabel::LookupDataSource() const
{
    return m_lookupLink->dataSource();
}

void TCustomTSDBLookupLabel::SetLookupDataSource(platform::DataSource *source)
{
    m_lookupLink->setDataSource(source);
    DataChange();
}

void TCustomTSDBLookupLabel::SetLookupField(const QString &name)
{
    m_lookupField = name;
    DataChange();
}

void TCustomTSDBLookupLabel::SetDisplayField(const QString &name)
{
    m_displayField = name;
    DataChange();
}

bool TCustomTSDBLookupLabel::CheckLink() const
{
    // The order matters: lookup dataSet() is tested for null before Active() is called on it.
    return m_dataLink->dataSource() && !m_dataLink->FieldName().isEmpty() && m_dataLink->field()
        && !m_displayField.isEmpty() && m_lookupLink->dataSet() && !m_lookupField.isEmpty()
        && m_lookupLink->dataSet()->Active();
}

QString TCustomTSDBLookupLabel::GetText() const
{
    // Requires CheckLink() to have passed, since the field and the lookup dataset are used here
    // without a null test.
    const QVariant key = m_dataLink->field()->Value();
    if (!key.isValid() || key.isNull())
        return {};
    const QVariant v = m_lookupLink->dataSet()->Lookup(m_lookupField, key, m_displayField);
    return v.isNull() ? QString() : v.toString();
}

QString TCustomTSDBLookupLabel::GetDisplayText() const
{
    // The handler also runs when the text is empty, for instance for a null key, so it can supply
    // a placeholder.
    QString t = GetText();
    if (OnGetText)
        OnGetText(const_cast<TCustomTSDBLookupLabel *>(this), t);
    return t;
}

void TCustomTSDBLookupLabel::DataChange()
{
    if (!CheckLink()) {
        setText(QString());
        return;
    }
    // Runs before the text is worked out, so the label shows whatever state the handler leaves. An
    // incomplete link never gets this far.
    if (OnDataChange)
        OnDataChange(this);
    setText(GetDisplayText());
}

} // namespace widgets
