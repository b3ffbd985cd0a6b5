#pragma once

#include "platform/exception.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace platform {

class DataSet;

// Dataset failures that are not engine errors (unknown field, wrong state,
// missing required value...), like the old class library's database error.
class EDatabaseError : public Exception
{
public:
    using Exception::Exception;
};

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftLargeint,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftMemo,
    ftBlob,
    ftAutoInc,
    // A table of rows of its own per record (DataSetField).
    ftDataSet,
};

enum TFieldKind { fkData, fkCalculated, fkLookup };

// A value a result row holds that does not convert to its column's type: the
// data is at fault, not the statement, so the column and the value are named.
class EFieldValueError : public EConvertError
{
public:
    EFieldValueError(const QString &fieldName, TFieldType fieldType, const QString &value, const QString &reason);

    const QString &fieldName() const noexcept { return m_fieldName; }
    TFieldType fieldType() const noexcept { return m_fieldType; }
    const QString &value() const noexcept { return m_value; }
    // The conversion's own account ("'x' is not a valid integer value").
    const QString &reason() const noexcept { return m_reason; }

private:
    QString m_fieldName;
    TFieldType m_fieldType;
    QString m_value;
    QString m_reason;
};

// One column of a dataset. A field has no storage of its own: it reads and
// writes the dataset's active record buffer (the current row, the edit buffer,
// a row of a data link's window, or the row being calculated).
//
// Values are held in one canonical QVariant type per field type: QString for
// strings and memos, int for the small integers and auto-increment, qlonglong,
// bool, double for float/currency/BCD, QDate, QTime, QDateTime, QByteArray.
class Field
{
public:
    Field(DataSet *dataSet, const QString &fieldName, TFieldType dataType, int size = 0,
        TFieldKind kind = fkData);
    virtual ~Field();

    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    DataSet *dataSet() const { return m_dataSet; }
    const QString &FieldName() const { return m_fieldName; }
    TFieldType DataType() const { return m_dataType; }
    TFieldKind FieldKind() const { return m_kind; }
    int Size() const { return m_size; }
    int Index() const { return m_index; }
    bool Calculated() const { return m_kind != fkData; }
    bool IsBlob() const { return m_dataType == ftMemo || m_dataType == ftBlob; }
    bool isNumeric() const;

    bool Required() const { return m_required; }
    void setRequired(bool value) { m_required = value; }
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool value) { m_readOnly = value; }
    bool Visible() const { return m_visible; }
    void setVisible(bool value);
    QString DisplayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void setDisplayLabel(const QString &value);
    int DisplayWidth() const;
    void setDisplayWidth(int value);
    // FormatFloat masks for numbers, FormatDateTime masks for dates and times.
    const QString &DisplayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &value);
    const QString &EditFormat() const { return m_editFormat; }
    void setEditFormat(const QString &value) { m_editFormat = value; }
    // Boolean fields: "TrueText;FalseText" for AsString and the display.
    const QString &DisplayValues() const { return m_displayValues; }
    void setDisplayValues(const QString &value) { m_displayValues = value; }
    // Currency fields show money with two decimals unless a format says otherwise.
    bool currency() const { return m_currency || m_dataType == ftCurrency; }
    void setCurrency(bool value) { m_currency = value; }
    Qt::Alignment Alignment() const;
    void setAlignment(Qt::Alignment value)
    {
        m_alignment = value;
        m_alignmentSet = true;
    }

    // Lookup fields: KeyFields of this dataset matched against LookupKeyFields of
    // LookupDataSet give LookupResultField.
    DataSet *LookupDataSet() const { return m_lookupDataSet; }
    void setLookupDataSet(DataSet *value) { m_lookupDataSet = value; }
    const QString &KeyFields() const { return m_keyFields; }
    void setKeyFields(const QString &value) { m_keyFields = value; }
    const QString &LookupKeyFields() const { return m_lookupKeyFields; }
    void setLookupKeyFields(const QString &value) { m_lookupKeyFields = value; }
    const QString &LookupResultField() const { return m_lookupResultField; }
    void setLookupResultField(const QString &value) { m_lookupResultField = value; }

    // Typed access to the active record.
    QVariant AsVariant() const { return value(); }
    void setAsVariant(const QVariant &v);
    QVariant Value() const { return value(); }
    void setValue(const QVariant &v) { setAsVariant(v); }
    QString AsString() const;
    void setAsString(const QString &v);
    int AsInteger() const;
    void setAsInteger(int v);
    qlonglong AsLargeInt() const;
    void setAsLargeInt(qlonglong v);
    double AsFloat() const;
    void setAsFloat(double v);
    double AsCurrency() const { return AsFloat(); }
    void setAsCurrency(double v) { setAsFloat(v); }
    QDateTime AsDateTime() const;
    void setAsDateTime(const QDateTime &v);
    bool AsBoolean() const;
    void setAsBoolean(bool v);
    QByteArray AsBytes() const;
    bool IsNull() const;
    void Clear();

    // The text shown in browse mode and the text given to an editor.
    QString DisplayText() const;
    QString Text() const;
    void setText(const QString &v);

    // Events, as the old class library had them. OnGetText(field, text, displayText).
    std::function<void(Field &)> OnChange;
    std::function<void(Field &)> OnValidate;
    std::function<void(Field &, QString &, bool)> OnGetText;
    std::function<void(Field &, const QString &)> OnSetText;

    // Converts a value to this field's canonical type; throws EConvertError.
    // Engine values (date texts, 0/1, 'T'/'F') are accepted.
    static QVariant convertValue(TFieldType type, const QVariant &v, const QString &fieldName = {});
    virtual QVariant convert(const QVariant &v) const { return convertValue(m_dataType, v, m_fieldName); }
    // A loaded text of a date, time or date-time column that reads as none stays
    // that text (SQLite keeps what it was given): only what reads it as a date
    // fails, not the whole result. Any other value that does not convert does.
    static bool keepsUnreadable(TFieldType type, const QVariant &v);

    // Compares two canonical values of this field's type (null sorts first).
    int compareValues(const QVariant &a, const QVariant &b, bool caseInsensitive = false) const;

protected:
    // The value in the dataset's active record buffer.
    QVariant value() const;
    QString formatValue(const QVariant &v, bool display) const;

private:
    friend class DataSet;

    DataSet *m_dataSet;
    QString m_fieldName;
    TFieldType m_dataType;
    int m_size;
    TFieldKind m_kind;
    int m_index = -1;
    bool m_persistent = false;
    bool m_required = false;
    bool m_readOnly = false;
    bool m_visible = true;
    bool m_currency = false;
    bool m_alignmentSet = false;
    Qt::Alignment m_alignment;
    QString m_displayLabel;
    int m_displayWidth = -1;
    QString m_displayFormat;
    QString m_editFormat;
    QString m_displayValues;
    DataSet *m_lookupDataSet = nullptr;
    QString m_keyFields;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
};

QString fieldTypeName(TFieldType type);

} // namespace platform
