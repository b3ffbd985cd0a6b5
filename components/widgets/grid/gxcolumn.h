#pragma once

#include "components/widgets/grid/gxwritetext.h"
#include "components/widgets/support/tcolor.h"
#include "corelink/currency.h"

#include <QFlags>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;
class QMenu;

namespace platform {
class Field;
}

namespace widgets {

class TTsCustomDBGrid;
class TGXColumn;
class TGXDBGridColumns;
class TGXCalcDataLink;

enum TGXColumnButtonStyle {
    cbsAuto,
    cbsEllipsis,
    cbsNone,
    cbsUpDown,
    cbsDropDown,
    cbsCalendar,
    cbsCalculator,
    cbsCheckListBox
};
enum TGXInputStyle { isDefault, isString, isInteger, isFloat };
enum TGXCalcType { ctNone, ctSum, ctCount, ctAveg, ctMax, ctMin };
enum TGXDisplayStyle { dsNormal, dsMoney, dsProgressBar, dsCheckBoxes };
enum TGXSortMarker { smNone, smDown, smUp };
enum TGXColumnType { ctCommon, ctPickList, ctLookupField, ctKeyPickList, ctKeyImageList };
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// Which properties hold a value of their own instead of following the grid or the field.
enum TGXColumnValue {
    cvColor = 0x1,
    cvWidth = 0x2,
    cvFont = 0x4,
    cvAlignment = 0x8,
    cvReadOnly = 0x10,
    cvTitleColor = 0x20,
    cvTitleCaption = 0x40,
    cvTitleAlignment = 0x80,
    cvTitleFont = 0x100,
    cvImeMode = 0x200,
    cvImeName = 0x400,
    cvWordWrap = 0x800,
    cvLookupDisplayFields = 0x1000,
};
Q_DECLARE_FLAGS(TGXColumnValues, TGXColumnValue)

// The first entry equal to text, letter case ignored (key and pick lists); -1 when none.
int indexOfIgnoreCase(const QStringList &list, const QString &text);

// A column's title: caption ("|" separates the levels of a multi-level title), colours,
// font, sort marker.
class TGXColumnTitle
{
public:
    explicit TGXColumnTitle(TGXColumn *column);
    virtual ~TGXColumnTitle();

    TGXColumn *column() const { return m_column; }
    void Assign(const TGXColumnTitle &source);

    TAlignment Alignment() const;
    void setAlignment(TAlignment value);
    // The assigned caption as set (levels included), else DefaultCaption.
    QString GetCaption() const;
    QString Caption() const { return GetCaption(); }
    virtual void SetCaption(const QString &value);
    void setCaption(const QString &value) { SetCaption(value); }
    QString DefaultCaption() const;
    TColor Color() const;
    void setColor(TColor value);
    QFont Font() const;
    void setFont(const QFont &value);
    bool TitleButton() const { return m_titleButton; }
    void setTitleButton(bool value);
    TGXSortMarker SortMarker() const { return m_sortMarker; }
    void SetSortMarker(TGXSortMarker value);
    bool EndEllipsis() const { return m_endEllipsis; }
    void setEndEllipsis(bool value);
    int SortIndex() const { return m_sortIndex; }
    void SetSortIndex(int value);
    QString Hint;
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int value);
    bool ToolTips = false;

    void SetNextSortMarkerValue(bool keepMulti);
    int GetSortMarkingWidth() const;
    virtual void RestoreDefaults();

    bool isCaptionStored() const;

private:
    friend class TGXColumn;
    friend class TGXDBGridColumns;
    TGXColumn *m_column;
    TAlignment m_alignment = taLeftJustify;
    QString m_caption;
    TColor m_color = 0;
    QFont m_font;
    bool m_titleButton = false;
    TGXSortMarker m_sortMarker = smNone;
    bool m_endEllipsis = false;
    int m_sortIndex = 0;
    int m_imageIndex = -1;
};

// Writes the caption into the field's label while the column passes through to its field.
class TPassthroughColumnTitle : public TGXColumnTitle
{
public:
    using TGXColumnTitle::TGXColumnTitle;
    void SetCaption(const QString &value) override;
};

// One grid column: the field it binds by name and how it is shown, edited and summed.
class TGXColumn
{
public:
    explicit TGXColumn(TGXDBGridColumns *collection);
    virtual ~TGXColumn();
    TGXColumn(const TGXColumn &) = delete;
    TGXColumn &operator=(const TGXColumn &) = delete;

    virtual bool isPassthrough() const { return false; }
    void Assign(const TGXColumn &source);
    TGXDBGridColumns *collection() const { return m_collection; }
    TTsCustomDBGrid *GetGrid() const;
    int Index() const;
    virtual void SetIndex(int value);
    QString GetDisplayName() const;

    // Field binding.
    platform::Field *GetField() const;
    virtual void SetField(platform::Field *value);
    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &value);
    void setFieldName(const QString &value) { SetFieldName(value); }
    // Forgets the cached field without touching it (it may be gone already).
    void unbindField() { m_field = nullptr; }
    bool hasCachedField() const { return m_field != nullptr; }

    // Assigned properties.
    TAlignment Alignment() const;
    virtual void SetAlignment(TAlignment value);
    TColor Color() const;
    void setColor(TColor value);
    QFont Font() const;
    void setFont(const QFont &value);
    bool ReadOnly() const;
    virtual void SetReadOnly(bool value);
    int Width() const;
    virtual void SetWidth(int value);
    void setWidth(int value) { SetWidth(value); }
    bool WordWrap() const;
    void SetWordWrap(bool value);
    QString LookupDisplayFields() const;
    void SetLookupDisplayFields(const QString &value);
    int ImeMode() const;
    void SetImeMode(int value);
    QString ImeName() const;
    void SetImeName(const QString &value);
    TGXColumnValues AssignedValues() const { return m_assigned; }

    int DefaultWidth() const;
    QFont DefaultFont() const;
    TColor DefaultColor() const;
    TAlignment DefaultAlignment() const;
    bool DefaultReadOnly() const;
    bool DefaultWordWrap() const;
    QString DefaultLookupDisplayFields() const;

    // Plain properties.
    TGXColumnButtonStyle ButtonStyle() const { return m_buttonStyle; }
    void setButtonStyle(TGXColumnButtonStyle value);
    unsigned DropDownRows = 7;
    QStringList PickList() const { return m_pickList ? *m_pickList : QStringList(); }
    bool hasPickList() const { return bool(m_pickList); }
    void setPickList(const QStringList *value);
    QStringList KeyList() const { return m_keyList ? *m_keyList : QStringList(); }
    bool hasKeyList() const { return bool(m_keyList); }
    void setKeyList(const QStringList *value);
    QPointer<QMenu> PopupMenu;
    TGXColumnTitle *Title() const { return m_title.get(); }
    void setTitle(const TGXColumnTitle &value) { m_title->Assign(value); }
    bool AlwaysShowEditor() const { return m_alwaysShowEditor; }
    void setAlwaysShowEditor(bool value);
    bool AutoFitColWidth() const { return m_autoFit && m_displayStyle != dsMoney; }
    void SetAutoFitColWidth(bool value);
    bool EndEllipsis() const { return m_endEllipsis; }
    void setEndEllipsis(bool value);
    int DropDownWidth() const { return m_dropDownWidth; }
    void setDropDownWidth(int value);
    bool AutoDropDown() const { return m_autoDropDown; }
    void setAutoDropDown(bool value);
    bool Visible() const { return m_visible; }
    void setVisible(bool value);
    int NotInKeyListIndex() const { return m_notInKeyListIndex; }
    void setNotInKeyListIndex(int value);
    // Pictures shown for key-list values, by key index: with keys the column shows these.
    const QList<QPixmap> &ImageList() const { return m_imageList; }
    void setImageList(const QList<QPixmap> &value);
    // The picture for the field's value (NotInKeyListIndex when not a key); null for none.
    QPixmap keyImage() const;
    int MinWidth() const { return m_minWidth; }
    void setMinWidth(int value);
    int MaxWidth() const { return m_maxWidth; }
    void setMaxWidth(int value);
    double Increment = 1.0;
    bool ToolTips = false;
    TGXInputStyle InputStyle = isDefault;
    TGXCalcType CalcType = ctNone;
    bool ShowCalcValue() const { return m_showCalcValue; }
    void SetShowCalcValue(bool value);
    bool PromptOnEmpty = false;
    QString PromptText;
    TGXDisplayStyle DisplayStyle() const { return m_displayStyle; }
    void SetDisplayStyle(TGXDisplayStyle value);
    int MoneyColCount() const { return m_moneyColCount; }
    void SetMoneyColCount(int value);
    bool DblClickNextValue = false;
    bool FixedWidth = false;
    int MaxValue = 100;
    QString ValueChecked;
    QString ValueUnchecked;
    int Tag = 0;

    // The footer value (none without a calculation or a bound dataset).
    // None when the total is beyond what money holds.
    std::optional<corelink::Currency> CalcValue() const;
    TGXCalcDataLink *calcDataLink() const { return m_calcLink.get(); }

    // Auto-fit bookkeeping (the grid's layout pass).
    int autoFitBaseWidth = 0;
    bool fitted = false;
    // The width before auto-fit was switched on.
    int savedWidth = 0;

    int AllowableWidth(int width) const;
    int moneyWidth() const;
    QString DisplayText() const;
    TGXColumnType GetColumnType() const;
    bool CanModify(bool tryEdit);
    void SetNextFieldValue(double step);
    TCheckBoxState GetCheckBoxState() const;
    void SetCheckBoxState(TCheckBoxState state);
    virtual void RestoreDefaults();
    void RefreshDefaultFont() { }

    // The property-change notice: the collection updates this column (false) or the whole grid.
    void Changed(bool allItems);

protected:
    virtual std::unique_ptr<TGXColumnTitle> CreateTitle();
    void initTitle();
    bool permittedToModify(platform::Field *&checked) const;
    void markAssigned(TGXColumnValue value) { m_assigned |= value; }

private:
    friend class TGXColumnTitle;
    friend class TGXDBGridColumns;
    friend class TPassthroughColumn;
    TGXDBGridColumns *m_collection;
    mutable platform::Field *m_field = nullptr;
    mutable QString m_fieldName;
    TGXColumnValues m_assigned;
    TAlignment m_alignment = taLeftJustify;
    TColor m_color = 0;
    QFont m_font;
    bool m_readOnly = false;
    int m_width = 0;
    bool m_wordWrap = false;
    QString m_lookupDisplayFields;
    int m_imeMode = 3; // don't care
    QString m_imeName;
    TGXColumnButtonStyle m_buttonStyle = cbsAuto;
    std::unique_ptr<QStringList> m_pickList;
    std::unique_ptr<QStringList> m_keyList;
    std::unique_ptr<TGXColumnTitle> m_title;
    bool m_alwaysShowEditor = false;
    bool m_autoFit = true;
    bool m_endEllipsis = false;
    int m_dropDownWidth = 0;
    bool m_autoDropDown = false;
    bool m_visible = true;
    int m_notInKeyListIndex = -1;
    QList<QPixmap> m_imageList;
    int m_minWidth = 0;
    int m_maxWidth = 0;
    bool m_showCalcValue = false;
    TGXDisplayStyle m_displayStyle = dsNormal;
    int m_moneyColCount = 11;
    std::unique_ptr<TGXCalcDataLink> m_calcLink;
};

// A column made from a dataset field while the columns are not customised: its settings
// pass straight through to the field.
class TPassthroughColumn : public TGXColumn
{
public:
    using TGXColumn::TGXColumn;
    bool isPassthrough() const override { return true; }
    void SetAlignment(TAlignment value) override;
    void SetReadOnly(bool value) override;
    void SetField(platform::Field *value) override;
    void SetWidth(int value) override;

protected:
    std::unique_ptr<TGXColumnTitle> CreateTitle() override;
};

enum TDBGridColumnsState { csDefault, csCustomized };

// The grid's columns.
class TGXDBGridColumns
{
public:
    explicit TGXDBGridColumns(TTsCustomDBGrid *grid);
    ~TGXDBGridColumns();
    TGXDBGridColumns(const TGXDBGridColumns &) = delete;
    TGXDBGridColumns &operator=(const TGXDBGridColumns &) = delete;

    TTsCustomDBGrid *grid() const { return m_grid; }
    int Count() const { return int(m_items.size()); }
    // Raises EInvalidGridOperation "List index out of bounds (n)" outside 0..Count-1.
    TGXColumn *GetColumn(int index) const;
    TGXColumn *operator[](int index) const { return GetColumn(index); }
    void SetColumn(int index, const TGXColumn &column) { GetColumn(index)->Assign(column); }
    TGXColumn *Add();
    TPassthroughColumn *AddPassthrough();
    void Delete(int index);
    void Clear();
    int IndexOf(const TGXColumn *column) const;
    void Move(int from, int to);
    // Turns columns made from fields into the user's own, keeping their settings.
    void customize();
    void Assign(const TGXDBGridColumns &source);

    TDBGridColumnsState State() const;
    void SetState(TDBGridColumnsState value);
    void RebuildColumns();
    void RestoreDefaults();

    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate();
    int updateCount() const { return m_updateCount; }
    void Update(TGXColumn *item);
    // Called by a column's Changed.
    void itemChanged(TGXColumn *item, bool allItems);

    // The column collection in a self-describing form (JSON) and back.
    void SaveToStream(QIODevice &stream) const;
    void LoadFromStream(QIODevice &stream);
    void SaveToFile(const QString &fileName) const;
    void LoadFromFile(const QString &fileName);

private:
    friend class TGXColumn;
    template<class T> T *addItem();
    TTsCustomDBGrid *m_grid;
    std::vector<std::unique_ptr<TGXColumn>> m_items;
    int m_updateCount = 0;
    bool m_pendingUpdate = false;
};

} // namespace widgets

Q_DECLARE_OPERATORS_FOR_FLAGS(widgets::TGXColumnValues)
