/*
 * Joins a database-bound combo, its drop-down grid and an incremental search into one control. The
 * combo owns a LookupSearch and is also its host: the search asks it for the lookup dataset and
 * the typed text, and reports back through the same interface with a completed text, a selection
 * bar or a hint. A hit moves the cursor of the dataset that lookupDataSet() returns, and
 * SelectOver takes that dataset's current row, so searching and picking share one cursor. The host
 * interface is inherited as protected, so outside code cannot drive the combo through it.
 */
#pragma once

#include "components/widgets/grid/flatdbgrid.h"
#include "components/widgets/pickers/combox.h"
#include "components/widgets/pickers/lookupsearch.h"

#include <QVariant>

namespace platform {
class DataSet;
} // namespace platform

namespace widgets {

enum TGridWidthMode { gwmColumns, gwmCustom };

// The drop-down list of a lookup combo: the flat grid as a borderless tool window.
class TPopupGrid : public TFlatDBGrid
{
    Q_OBJECT
public:
    explicit TPopupGrid(QWidget *parent = nullptr);
};

// A popup combo over a lookup dataset: shows, for a key, the text of DisplayField of the
// record whose LookupField holds it; a picked row's key goes into the bound field (cdmBind)
// or is kept by the combo (cdmUnBind). Typing while the list is open searches the lookup
// dataset through KeyDownLocateFields (see LookupSearch).
class TCustomTSDBLookupCombox : public TDBCombox, protected LookupSearchHost
{
    Q_OBJECT
public:
    explicit TCustomTSDBLookupCombox(QWidget *parent = nullptr);
    ~TCustomTSDBLookupCombox() override;

    TPopupGrid *popupGrid() const { return m_grid; }
    platform::DataSource *GetGridDataSource() const;
    void SetGridDataSource(platform::DataSource *source);
    TDBGridOptions GetGridOptions() const;
    void SetGridOptions(TDBGridOptions options);
    TGXDBGridColumns &GetGridColumns() const;
    void SetGridColumns(const TGXDBGridColumns &columns);
    int GridHeight() const;
    void SetGridHeight(int h);
    void AssignGridHeight(int rows);
    int GetGridWidth() const;
    void SetGridWidth(int w);
    TGridWidthMode GridWidthMode() const { return m_gridWidthMode; }
    // Only stores the mode: nothing is resized here, so a new mode shows once the width is next
    // worked out.
    void SetGridWidthMode(TGridWidthMode m) { m_gridWidthMode = m; }
    TColor GetGridColor() const;
    virtual void SetGridColor(TColor c);
    QFont GetGridFont() const;
    virtual void SetGridFont(const QFont &f);
    QString DisplayField() const { return m_displayField; }
    void SetDisplayField(const QString &name);
    QString LookupField() const { return m_lookupField; }
    void SetLookupField(const QString &name);
    void SetDataField(const QString &name) override;
    bool AutoDropDown = false;
    // The order is the search order, and the last character of an entry picks the test: "name#"
    // matches pinyin initials, "name*" matches the text anywhere in the value, and a plain "name"
    // matches the beginning of the value. With an empty list, typing searches nothing.
    QStringList KeyDownLocateFields() const { return m_search.KeyDownLocateFields; }
    void SetKeyDownLocateFields(const QStringList &fields) { m_search.KeyDownLocateFields = fields; }
    // While this is on, LookupSearch::LocateKeyRecord returns at once, leaving the cursor and the
    // selection bar as they are.
    bool IsUseFilterEvent() const { return m_search.IsUseFilterEvent; }
    void SetIsUseFilterEvent(bool on) { m_search.IsUseFilterEvent = on; }
    bool DataMark() const { return m_dataMark; }
    void SetDataMark(bool on);
    QString DropDownFilter() const { return m_dropDownFilter; }
    void SetDropDownFilter(const QString &filter);
    int DropDownMaxCount() const { return m_dropDownMaxCount; }
    void SetDropDownMaxCount(int n);
    int DropDownMinCount() const { return m_dropDownMinCount; }
    void SetDropDownMinCount(int n);
    bool AutoCount() const { return m_autoCount; }
    void SetAutoCount(bool on);
    TColor FindHintColor = 15724519;

    // Each of these callbacks holds one handler, and assigning another replaces it. They start
    // empty, and calling an empty std::function throws, so test one before calling it.
    std::function<void(QObject *sender)> OnDataChange;
    std::function<void(QObject *sender, const QString &text)> OnTextChange;
    std::function<void(QObject *sender, QString &text)> OnGetText;
    // newData is passed by reference, so the handler can replace the value as well as look at it.
    std::function<void(QObject *sender, const QVariant &oldData, QVariant &newData)> OnModify;
    std::function<void(QObject *sender, const QVariant &oldData, QVariant &newData)> OnOrientationChange;
    std::function<void(QObject *sender, const QString &newText, bool &displayNewText)> OnSelectNil;

    // Sets the combo's key: bound, through the field; unbound, kept by the combo.
    void SetData(const QVariant &value);
    // Returns the combo's own copy of the key and does not read the bound field.
    QVariant keyValue() const { return m_keyValue; }
    // The user picked the row whose key is key.
    void RowChange(const QVariant &key);
    // Takes the lookup dataset's current row and closes the list.
    void SelectOver();

    QString GetText() const;
    QString GetDisplayText() const;
    void RefreshText() override;
    void DataChange() override;
    void ActiveChange() override;
    bool CheckLink(bool raiseError) override;
    virtual void AssignPopupWidth();
    // An empty hook: the base class has no panel to hide, and a subclass that has one overrides
    // this.
    virtual void HidePanel() { }
    void RefreshDropDownFilter();
    void ShowPopup(int downOffset, int upOffset) override;
    void HidePopup() override;
    void ChangeHeight() override;
    void AssignScrollBar();
    void LocateCurrentRecord();
    void ButtonMouseDown(Qt::MouseButton button, platform::ShiftState shift, int x, int y) override;
    void GridCellEditing(TGXColumn *column, const QRect &rect) override;
    void PlaceInControl(QWidget *parent, const QRect &rect) override;

    // The typing search.
    LookupSearch &search() { return m_search; }
    const LookupSearch &search() const { return m_search; }
    // The typing search runs on this dataset and moves its cursor. The search checks the result
    // for null and for a closed dataset before using it.
    platform::DataSet *lookupDataSet() const;
    bool selectionBarShown() const;
    bool restoreFlag() const { return m_restore; }

protected:
    bool pressInside(const QPoint &globalPoint) const override;
    void KeyDown(int &key, platform::ShiftState shift) override;
    void KeyPress(QChar &key) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // Opens the list as the button does.
    void dropList();

    // LookupSearchHost
    platform::DataSet *searchDataSet() const override { return lookupDataSet(); }
    // The search works on what the edit holds at this moment, not on the result of GetText().
    QString searchText() const override { return text(); }
    // text is the whole value of the record found, and selStart is the length of what the user
    // typed, so the part from selStart on is what completion added.
    void completeSearchText(const QString &text, int selStart) override;
    void setSelectionBar(bool on) override;
    // fragment holds the characters of the record that matched, not the letters typed.
    void showPinyinHint(const QString &fragment) override;
    // Needs no argument, because the matched fragment is the typed text itself.
    void showContainHint() override;
    void releaseSearchHint() override { releaseHint(); }

private:
    void afterTyping();
    void handleKeyPress(QKeyEvent *event);
    bool keyLinkOk();
    void saveTextOnce();

    TPopupGrid *m_grid = nullptr;
    // Works through the combo's LookupSearchHost base. Bases are built before members and
    // destroyed after them, so the host outlives the search.
    LookupSearch m_search;
    TGridWidthMode m_gridWidthMode = gwmColumns;
    QString m_displayField;
    QString m_lookupField;
    QVariant m_boundValue;
    QString m_savedText;
    bool m_textSaved = false;
    bool m_restore = false;
    bool m_dataMark = false;
    QByteArray m_mark;
    bool m_markTaken = false;
    QString m_savedFilter;
    bool m_savedFiltered = false;
    bool m_filterSaved = false;
    QString m_dropDownFilter;
    QVariant m_keyValue;
    bool m_enterFlag = false;
    int m_dropDownMaxCount = 12;
    int m_dropDownMinCount = 2;
    bool m_autoCount = true;
    int m_recordCount = 0;
    bool m_typed = false;
};

// Adds no behaviour: it inherits the constructors, and Q_OBJECT gives it a meta-object and class
// name of its own.
class TTSDBLookupCombox : public TCustomTSDBLookupCombox
{
    Q_OBJECT
public:
    using TCustomTSDBLookupCombox::TCustomTSDBLookupCombox;
};

} // namespace widgets
