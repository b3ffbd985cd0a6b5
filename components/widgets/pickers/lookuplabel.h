#pragma once

#include <QLabel>
#include <functional>
#include <memory>

namespace platform {
class DataSource;
class FieldDataLink;
} // namespace platform

namespace widgets {

// A label that shows, for the key in a data field, the text of DisplayField of the lookup
// dataset's record whose LookupField holds that key.
class TCustomTSDBLookupLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TCustomTSDBLookupLabel(QWidget *parent = nullptr);
    ~TCustomTSDBLookupLabel() override;

    platform::DataSource *DataSource() const;
    void SetDataSource(platform::DataSource *source);
    QString DataField() const;
    void SetDataField(const QString &name);
    platform::DataSource *LookupDataSource() const;
    void SetLookupDataSource(platform::DataSource *source);
    QString LookupField() const { return m_lookupField; }
    void SetLookupField(const QString &name);
    QString DisplayField() const { return m_displayField; }
    void SetDisplayField(const QString &name);

    std::function<void(QObject *sender)> OnDataChange;
    std::function<void(QObject *sender, QString &text)> OnGetText;

    QString GetText() const;
    QString GetDisplayText() const;
    bool CheckLink() const;
    void DataChange();

private:
    class LookupSourceLink;

    std::unique_ptr<platform::FieldDataLink> m_dataLink;
    // Linked, not just pointed at, so a destroyed lookup source lets go of the label.
    std::unique_ptr<LookupSourceLink> m_lookupLink;
    QString m_lookupField;
    QString m_displayField;
};

class TTSDBLookupLabel : public TCustomTSDBLookupLabel
{
    Q_OBJECT
public:
    using TCustomTSDBLookupLabel::TCustomTSDBLookupLabel;
};

} // namespace widgets
