/*
 * Shows the text that belongs to a key, looked up in the dataset behind a drop-down grid, and lets
 * the user pick another row by mouse, arrows or typing. m_keyValue holds the key; in cdmBind mode
 * DataChange copies it from the bound field. ShowPopup may filter the dataset and remember its
 * row, and HidePopup undoes both. A choice runs through SelectOver, RowChange and SetData, while
 * typed text runs through KeyPress and afterTyping into m_search. m_savedText with m_restore
 * brings back the old text when the list closes without a choice.
 */
#include "components/widgets/pickers/lookupcombox.h"

#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/ui/messagebox.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace widgets {

namespace {

// The \r characters stand for line breaks; showPinyinHint turns them into \n before the text is
// shown.
const QString PinyinHintText = QStringLiteral(
    "    F2按拼音,F3按中文字查找下一个\r比如你输入SP，按下F2,你可以找到“署片”,\r再按F2可以找到“水泡”,"
    "再按可以找到“水\r瓶”同样按商品名的话，比如你输入“水瓶”\r可找到以“水瓶1”,“水瓶2”");

// An empty string that is not null still counts as a value, which is why LocateCurrentRecord tests
// for it separately.
bool isEmptyValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

} // namespace

TPopupGrid::TPopupGrid(QWidget *parent)
    : TFlatDBGrid(parent)
{
    SetOptions(dgRowSelect | dgAlwaysShowSelection | dgCancelOnExit);
    resize(320, 194);
    // The combo keeps the focus while the list is open, so keys still arrive here and
    // focusOutEvent does not close the list on a click in the grid.
    setFocusPolicy(Qt::NoFocus);
}

TCustomTSDBLookupCombox::TCustomTSDBLookupCombox(QWidget *parent)
    : TDBCombox(parent)
    , m_search(*this)
{
    m_grid = new TPopupGrid(this);
    setPopupControl(m_grid);
    m_grid->OnCellClick = [this](TTsCustomDBGrid &, TGXColumn *) { SelectOver(); };
    setPopupFullHeight(m_grid->height());
    SetGradualStep();
    // Goes through AssignGridHeight, so the grid leaves the constructor sized for 12 rows and not
    // with the height used above.
    SetDropDownMaxCount(12);
}

TCustomTSDBLookupCombox::~TCustomTSDBLookupCombox()
{
    // The grid is a child widget and is deleted only after this destructor has run, so its
    // callback to this object and its link to the data source are cut first.
    m_grid->OnCellClick = nullptr;
    m_grid->SetDataSource(nullptr);
}

platform::DataSet *TCustomTSDBLookupCombox::lookupDataSet() const
{
    platform::DataSource *source = m_grid->GetDataSource();
    return source ? source->dataSet() : nullptr;
}

// --- properties

platform::DataSource *TCustomTSDBLookupCombox::GetGridDataSource() const
{
    return m_grid->GetDataSource();
}

void TCustomTSDBLookupCombox::SetGridDataSource(platform::DataSource *source)
{
    m_grid->SetDataSource(source);
    DataChange();
}

TDBGridOptions TCustomTSDBLookupCombox::GetGridOptions() const
{
    return m_grid->Options();
}

void TCustomTSDBLookupCombox::SetGridOptions(TDBGridOptions options)
{
    m_grid->SetOptions(options);
}

TGXDBGridColumns &TCustomTSDBLookupCombox::GetGridColumns() const
{
    return m_grid->Columns();
}

void TCustomTSDBLookupCombox::SetGridColumns(const TGXDBGridColumns &columns)
{
    m_grid->SetColumns(columns);
}

int TCustomTSDBLookupCombox::GridHeight() const
{
    return m_grid->height();
}

void TCustomTSDBLookupCombox::SetGridHeight(int h)
{
    m_grid->resize(m_grid->width(), h);
    // A height of zero is not recorded: the last real height stays the full height of the drop.
    if (m_grid->height() != 0)
        setPopupFullHeight(m_grid->height());
    SetGradualStep();
}

void TCustomTSDBLookupCombox::AssignGridHeight(int rows)
{
    int titles = 0;
    if (m_grid->Options() & dgTitles)
        titles = m_grid->RowHeights(0) + m_grid->GridLineWidth();
    // With rows of 17, a grid line of 1, a title of 17 and 12 rows this gives 18 * 12 + 18 + 2 =
    // 236.
    SetGridHeight((m_grid->DefaultRowHeight() + m_grid->GridLineWidth()) * rows + titles + 2);
}

int TCustomTSDBLookupCombox::GetGridWidth() const
{
    return m_grid->width();
}

void TCustomTSDBLookupCombox::SetGridWidth(int w)
{
    m_grid->resize(w, m_grid->height());
}

TColor TCustomTSDBLookupCombox::GetGridColor() const
{
    return m_grid->Color();
}

void TCustomTSDBLookupCombox::SetGridColor(TColor c)
{
    m_grid->setColor(c);
}

QFont TCustomTSDBLookupCombox::GetGridFont() const
{
    return m_grid->font();
}

void TCustomTSDBLookupCombox::SetGridFont(const QFont &f)
{
    m_grid->setFont(f);
}

void TCustomTSDBLookupCombox::SetDisplayField(const QString &name)
{
    // The search fields follow the display field only while they are empty or hold just the old
    // one: after a change from Name to Code, {Name} becomes {Code}, but {Name, Spell} stays. The
    // column test below works the same way, so m_displayField must keep its old value until both
    // are done.
    QStringList &fields = m_search.KeyDownLocateFields;
    if (fields.isEmpty() || (fields.size() == 1 && fields.first() == m_displayField))
        fields = QStringList { name };
    TGXDBGridColumns &columns = m_grid->Columns();
    // Columns made from the dataset's fields are no columns of the user's.
    if (columns.Count() == 0 || columns.State() == csDefault
        || (columns.Count() == 1
            && (columns[0]->FieldName() == m_displayField || columns[0]->FieldName().isEmpty()))) {
        columns.Clear();
        columns.Add()->SetFieldName(name);
    }
    m_displayField = name;
    DataChange();
}

void TCustomTSDBLookupCombox::SetLookupField(const QString &name)
{
    m_lookupField = name;
    DataChange();
}

void TCustomTSDBLookupCombox::SetDataField(const QString &name)
{
    // The key field follows the data field unless it names another field.
    if (m_lookupField.isEmpty() || m_lookupField == GetDataField())
        m_lookupField = name;
    // The base class gets the new name last, because the test above compares with the old one.
    TDBCombox::SetDataField(name);
}

void TCustomTSDBLookupCombox::SetDropDownMaxCount(int n)
{
    // With a minimum of 7, the counts 7 to 30 are accepted. A refused value throws before anything
    // is stored.
    if (n >= 31 || n < m_dropDownMinCount)
        throw EComboxError(ComboxErrorPrefix + QStringLiteral("DropDownMaxCount属性>30或小于DropDownMinCount!"));
    m_dropDownMaxCount = n;
    AssignGridHeight(n);
}

void TCustomTSDBLookupCombox::SetDropDownMinCount(int n)
{
    if (n < 0 || n > m_dropDownMaxCount)
        throw EComboxError(ComboxErrorPrefix + QStringLiteral("DropDownMinCount属性<0或大于DropDownMaxCount!"));
    // Does not resize the grid; the minimum counts when ShowPopup fits the height to the number of
    // records.
    m_dropDownMinCount = n;
}

void TCustomTSDBLookupCombox::SetAutoCount(bool on)
{
    m_autoCount = on;
    // ShowPopup may have left the grid sized to a record count, so the fixed height is set again.
    if (!on)
        SetDropDownMaxCount(m_dropDownMaxCount);
}

void TCustomTSDBLookupCombox::SetDataMark(bool on)
{
    // DataMark and DropDownFilter exclude each other, but not alike: switching DataMark on beside
    // a filter throws, while setting a filter quietly switches DataMark off.
    if (on && !m_dropDownFilter.isEmpty())
        throw ETSDBLookupComboxLinkError(
            ComboxErrorPrefix + QStringLiteral("用DataMark属性应把DropDownFilter属性设为空!"));
    m_dataMark = on;
}

void TCustomTSDBLookupCombox::SetDropDownFilter(const QString &filter)
{
    if (!filter.isEmpty())
        m_dataMark = false;
    m_dropDownFilter = filter;
}

// --- key and text

void TCustomTSDBLookupCombox::SetData(const QVariant &value)
{
    // In bind mode only the field is written; the key and the text are left for DataChange to take
    // from it. Otherwise both are set here, after OnOrientationChange has been called with the old
    // key still in m_keyValue.
    if (ComboxDBMode() == cdmBind) {
        if (dataLink()->Edit() && field())
            field()->setValue(value);
    } else {
        QVariant newData = value;
        if (OnOrientationChange)
            OnOrientationChange(this, m_keyValue, newData);
        m_keyValue = newData;
        setText(GetDisplayText());
    }
    // The choice is final: HidePopup must not bring the old text back, and the next typing has to
    // save the text afresh.
    m_restore = false;
    m_textSaved = false;
}

void TCustomTSDBLookupCombox::RowChange(const QVariant &key)
{
    if (ComboxDBMode() == cdmBind) {
        if (!dataLink()->Edit() || !field())
            return;
        QVariant newData = key;
        if (OnModify)
            OnModify(this, field()->Value(), newData);
        SetData(newData);
    } else if (isEmptyValue(m_keyValue) || m_keyValue != key) {
        SetData(key);
    }
}

void TCustomTSDBLookupCombox::SelectOver()
{
    platform::DataSet *ds = lookupDataSet();
    QVariant newKey;
    bool changed = false;
    if (ds && ds->Active() && !ds->IsEmpty()) {
        // The key is read before HidePopup, which may move the dataset back to its marked row.
        // RowChange comes after it, since HidePopup may also write the saved text over the new
        // one. With no active dataset, no rows or an unchanged key the list just closes.
        const QVariant rowKey = ds->FieldByName(m_lookupField)->Value();
        const QVariant current = ComboxDBMode() == cdmBind ? m_boundValue : m_keyValue;
        if (isEmptyValue(current) || current != rowKey) {
            newKey = rowKey;
            changed = true;
        }
    }
    HidePopup();
    if (changed)
        RowChange(newKey);
}

QString TCustomTSDBLookupCombox::GetText() const
{
    platform::DataSet *ds = lookupDataSet();
    // No active dataset, no key or no matching record all end in an empty text.
    if (!ds || !ds->Active() || isEmptyValue(m_keyValue))
        return {};
    const QVariant v = ds->Lookup(m_lookupField, m_keyValue, m_displayField);
    return isEmptyValue(v) ? QString() : v.toString();
}

QString TCustomTSDBLookupCombox::GetDisplayText() const
{
    QString t = GetText();
    if (OnGetText)
        OnGetText(const_cast<TCustomTSDBLookupCombox *>(this), t);
    return t;
}

void TCustomTSDBLookupCombox::RefreshText()
{
    if (!CheckLink(true))
        return;
    setText(QString());
    setText(GetDisplayText());
    m_enterFlag = false;
}

void TCustomTSDBLookupCombox::DataChange()
{
    if (!m_grid)
        return; // still constructing
    // Checks without raising, so the property setters can call this in any order while the link is
    // still incomplete; the text stays empty until then.
    if (!CheckLink(false)) {
        setText(QString());
        return;
    }
    if (OnDataChange)
        OnDataChange(this);
    bool refresh = true;
    if (ComboxDBMode() == cdmBind) {
        m_boundValue = field()->Value();
        // Skips the refresh only when both keys have a value and are equal, so a notification for
        // the same key leaves half-typed text alone. The comparison must come before m_keyValue is
        // overwritten.
        refresh = isEmptyValue(m_keyValue) || isEmptyValue(m_boundValue) || m_keyValue != m_boundValue;
        m_keyValue = m_boundValue;
        m_enterFlag = false;
    }
    if (refresh) {
        setText(GetDisplayText());
        m_savedText = text();
    }
}

void TCustomTSDBLookupCombox::ActiveChange()
{
    // With the key forgotten, the next DataChange refreshes the text even if the field comes back
    // with the same value.
    if (ComboxDBMode() == cdmBind && !dataLink()->Active())
        m_keyValue = QVariant();
}

// Stops at the first failing check. True guarantees that lookupDataSet() is not null and is
// active, which KeyDown relies on when it moves through the rows.
bool TCustomTSDBLookupCombox::CheckLink(bool raiseError)
{
    using E = ETSDBLookupComboxLinkError;
    if (ComboxDBMode() == cdmBind && !TDBCombox::CheckLink(false)) {
        if (raiseError)
            TDBCombox::CheckLink(true);
        return false;
    }
    if (m_displayField.isEmpty())
        return linkFailure<E>(raiseError, QStringLiteral("DisplayField属性还没设置!"));
    if (!m_grid->GetDataSource())
        return linkFailure<E>(raiseError, QStringLiteral("GridDataSource属性还没设置!"));
    platform::DataSet *ds = lookupDataSet();
    if (!ds)
        return linkFailure<E>(raiseError, QStringLiteral("GridDataSource的DataSet还没设置!"));
    if (m_lookupField.isEmpty())
        return linkFailure<E>(raiseError, QStringLiteral("LookupField属性还没设置!"));
    if (!ds->Active())
        return linkFailure<E>(raiseError, QStringLiteral("GridDataSource的DataSet还没打开!"));
    return true;
}

// --- the list

void TCustomTSDBLookupCombox::AssignPopupWidth()
{
    if (m_gridWidthMode != gwmColumns)
        return;
    // Two visible columns of 100 and 80 with an indicator give 20 + 180 + 10 = 210; hidden columns
    // add nothing.
    int w = 20;
    const TGXDBGridColumns &columns = m_grid->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        if (columns[i]->Visible())
            w += columns[i]->Width();
    }
    if (m_grid->Options() & dgIndicator)
        w += 10;
    m_grid->resize(w, m_grid->height());
}

void TCustomTSDBLookupCombox::RefreshDropDownFilter()
{
    platform::DataSet *ds = lookupDataSet();
    if (!ds || m_dropDownFilter.isEmpty())
        return;
    // Saved once per opening, or a second call would record the drop-down filter itself as the one
    // to put back.
    if (!m_filterSaved) {
        m_savedFilter = ds->Filter();
        m_savedFiltered = ds->Filtered();
        m_filterSaved = true;
    }
    ds->setFilter(m_dropDownFilter);
    ds->setFiltered(true);
}

void TCustomTSDBLookupCombox::ShowPopup(int downOffset, int upOffset)
{
    if (isReadOnly())
        return;
    // The filter goes on first, so that the record count below is taken from the dataset with the
    // filter set.
    RefreshDropDownFilter();
    platform::DataSet *ds = lookupDataSet();
    if (m_dataMark && ds && ds->Active()) {
        m_mark = ds->Bookmark();
        m_markTaken = true;
    }
    saveTextOnce();
    if (m_autoCount && ds && ds->Active()) {
        m_grid->viewport()->update();
        m_recordCount = ds->RecordCount();
        // With a minimum of 7 and a maximum of 12, 3 records give 7 rows, 9 give 9 and 40 give 12.
        AssignGridHeight(m_recordCount < m_dropDownMaxCount ? qMax(m_dropDownMinCount, m_recordCount)
                                                            : m_dropDownMaxCount);
    }
    TDBCombox::ShowPopup(downOffset, upOffset);
    if (!dropAnimating())
        AssignScrollBar();
}

void TCustomTSDBLookupCombox::HidePopup()
{
    platform::DataSet *ds = lookupDataSet();
    // The two flags tell which of ShowPopup's changes are still to be undone, so a call with
    // nothing outstanding skips both steps.
    if (m_markTaken) {
        if (ds && ds->Active() && ds->BookmarkValid(m_mark))
            ds->setBookmark(m_mark);
        m_mark.clear();
        m_markTaken = false;
    }
    if (m_filterSaved) {
        if (ds) {
            ds->setFiltered(m_savedFiltered);
            ds->setFilter(m_savedFilter);
        }
        m_filterSaved = false;
    }
    // Set when the user typed or moved away without choosing. After a choice SelectOver writes the
    // new text over this one.
    if (m_restore) {
        setText(m_savedText);
        m_restore = false;
    }
    m_search.Reset();
    TDBCombox::HidePopup();
}

void TCustomTSDBLookupCombox::ChangeHeight()
{
    // One step of the gradual drop or close. A false result means there is no further step, so the
    // timer stops, and after a drop the scroll bar is settled.
    if (droppedDown()) {
        if (!ChangeControlHeight(m_grid, 0, true)) {
            stopDropTimer();
            AssignScrollBar();
        }
    } else if (!ChangeControlHeight(m_grid, 0, false)) {
        stopDropTimer();
    }
}

void TCustomTSDBLookupCombox::AssignScrollBar()
{
    if (m_gridWidthMode == gwmColumns) {
        // Kept off through the grid's later layouts too.
        m_grid->HorzScrollBar.Visible = false;
        m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
}

void TCustomTSDBLookupCombox::LocateCurrentRecord()
{
    platform::DataSet *ds = lookupDataSet();
    if (!ds || !ds->Active())
        return;
    QVariant key;
    if (field())
        key = field()->Value();
    else if (!isEmptyValue(m_keyValue) && !m_keyValue.toString().isEmpty())
        key = m_keyValue;
    const bool found = !isEmptyValue(key) && ds->Locate(m_lookupField, key, platform::loCaseInsensitive);
    // Without a match the bar goes off, so Enter does not take whatever row happens to be current;
    // KeyPress then offers the text to OnSelectNil.
    setSelectionBar(found);
}

bool TCustomTSDBLookupCombox::pressInside(const QPoint &globalPoint) const
{
    return TDBCombox::pressInside(globalPoint);
}

void TCustomTSDBLookupCombox::dropList()
{
    // The width is settled before the list opens; a derived class also uses this call to fit what
    // it shows beside the grid.
    AssignPopupWidth();
    ShowPopup(0, 0);
}

void TCustomTSDBLookupCombox::ButtonMouseDown(Qt::MouseButton button, platform::ShiftState shift, int x, int y)
{
    TDBCombox::ButtonMouseDown(button, shift, x, y);
    if (!droppedDown()) {
        // A missing link raises an error here, since the user asked for the list. The record is
        // located only after opening, so the bookmark ShowPopup takes still names the row from
        // before the move.
        if (CheckLink(true)) {
            dropList();
            LocateCurrentRecord();
        }
    } else {
        HidePopup();
    }
}

void TCustomTSDBLookupCombox::GridCellEditing(TGXColumn *column, const QRect &rect)
{
    TDBCombox::GridCellEditing(column, rect);
    if (isVisible())
        selectAll();
}

void TCustomTSDBLookupCombox::PlaceInControl(QWidget *parent, const QRect &rect)
{
    // Set by Enter on a closed list: the text is looked up again before the control is placed,
    // which drops anything typed but not chosen.
    if (m_enterFlag)
        RefreshText();
    TDBCombox::PlaceInControl(parent, rect);
}

void TCustomTSDBLookupCombox::focusInEvent(QFocusEvent *event)
{
    TDBCombox::focusInEvent(event);
    // Gaining the focus must not raise an error, so an incomplete link just leaves the list
    // closed.
    if (AutoDropDown && !droppedDown() && CheckLink(false)) {
        dropList();
        LocateCurrentRecord();
        m_restore = true;
    }
}

void TCustomTSDBLookupCombox::focusOutEvent(QFocusEvent *event)
{
    TDBCombox::focusOutEvent(event);
    if (droppedDown())
        HidePopup();
}

// --- search host

void TCustomTSDBLookupCombox::completeSearchText(const QString &newText, int selStart)
{
    setText(newText);
    // Selects the completed part, so the next typed character replaces it: "sh" completed to
    // "shirt" with selStart 2 selects the 3 characters "irt".
    setSelection(selStart, int(newText.size()) - selStart);
}

bool TCustomTSDBLookupCombox::selectionBarShown() const
{
    // The grid option doubles as the record of whether a row counts as chosen; KeyPress reads it
    // on Enter.
    return m_grid->Options() & dgAlwaysShowSelection;
}

void TCustomTSDBLookupCombox::setSelectionBar(bool on)
{
    const TDBGridOptions options = m_grid->Options();
    const TDBGridOptions wanted = on ? options | dgAlwaysShowSelection : options & ~TDBGridOptions(dgAlwaysShowSelection);
    if (wanted != options)
        m_grid->SetOptions(wanted);
    m_grid->viewport()->update();
}

void TCustomTSDBLookupCombox::showPinyinHint(const QString &fragment)
{
    const QRect r(mapToGlobal(QPoint(0, 0)), size());
    const int top = r.top() - 5 * height();
    const int left = r.left() - 20;
    const QString text = QLatin1Char('"') + fragment + QLatin1Char('"') + QStringLiteral("\n")
        + QString(PinyinHintText).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    showHint(QRect(left, top, 250, 2 * fontMetrics().height() + 50), text, FindHintColor);
}

void TCustomTSDBLookupCombox::showContainHint()
{
    const QString text = QStringLiteral("F2查找下一个,");
    const QRect r(mapToGlobal(QPoint(0, 0)), size());
    const int left = r.left() - 20;
    const int top = r.top() - height() - 4;
    showHint(QRect(left, top, fontMetrics().horizontalAdvance(text) + 10, fontMetrics().height() + 2), text,
        FindHintColor);
}

// --- typing

void TCustomTSDBLookupCombox::saveTextOnce()
{
    // Keeps the text from before the first keystroke; later ones do not overwrite it until SetData
    // clears the flag.
    if (!m_textSaved) {
        m_savedText = text();
        m_textSaved = true;
    }
}

bool TCustomTSDBLookupCombox::keyLinkOk()
{
    return CheckLink(true) && !isReadOnly();
}

void TCustomTSDBLookupCombox::KeyDown(int &key, platform::ShiftState shift)
{
    // Kept because the base class may change key, while the cases below still need the original.
    const int pressed = key;
    TDBCombox::KeyDown(key, shift);
    if (pressed == 0 || !keyLinkOk())
        return;
    platform::DataSet *ds = lookupDataSet();
    if (droppedDown()) {
        // Completion is off after Delete and Backspace, or the search would put the removed
        // characters straight back.
        m_search.Completion = pressed != platform::VK_DELETE && pressed != platform::VK_BACK;
        switch (pressed) {
        case platform::VK_UP:
            // An arrow key makes the row it lands on a choice that Enter will accept, even if no
            // match was marked before.
            setSelectionBar(true);
            ds->Prior();
            key = 0;
            break;
        case platform::VK_DOWN:
            setSelectionBar(true);
            ds->Next();
            key = 0;
            break;
        case platform::VK_ESCAPE:
            HidePopup();
            break;
        case platform::VK_F2:
            m_search.NextHit();
            break;
        case platform::VK_F3:
            if (!m_search.NextChineseHit())
                m_restore = true;
            break;
        default:
            // Enter passes here too: if the row then holds the current key, HidePopup puts the
            // saved text back in place of the typed fragment.
            m_restore = true;
            break;
        }
    } else if (pressed == platform::VK_RETURN) {
        m_enterFlag = true;
    } else {
        m_restore = true;
    }
}

void TCustomTSDBLookupCombox::KeyPress(QChar &key)
{
    TDBCombox::KeyPress(key);
    if (key.isNull())
        return;
    if (key.unicode() == 27) {
        key = QChar();
        return;
    }
    if (key.unicode() == 13) {
        if (isVisible() && droppedDown()) {
            if (selectionBarShown()) {
                SelectOver();
            } else {
                HidePanel();
                TDBCombox::HidePopup();
                // Enter without a marked row chooses nothing. The handler gets the typed text, and
                // unless displayNewText comes back true the saved text returns.
                bool displayNewText = false;
                if (OnSelectNil)
                    OnSelectNil(this, text(), displayNewText);
                if (!displayNewText)
                    setText(m_savedText);
            }
        }
        key = QChar();
        return;
    }
    // Control characters do not start a search; handleKeyPress deals with Backspace itself.
    if (key.unicode() < 0x20)
        return;
    saveTextOnce();
    if (OnTextChange)
        OnTextChange(this, text());
    // Only a note for handleKeyPress, which searches after the base class has finished with the
    // key.
    m_typed = true;
}

void TCustomTSDBLookupCombox::afterTyping()
{
    // The list opens first, so that the search runs on the dataset with the drop-down filter set.
    if (!droppedDown())
        dropList();
    m_search.ReadOnly = isReadOnly();
    m_search.LocateKeyRecord();
}

void TCustomTSDBLookupCombox::keyPressEvent(QKeyEvent *event)
{
    // Qt does not support exceptions leaving an event handler, so errors such as those from
    // CheckLink(true) end in a message here.
    try {
        handleKeyPress(event);
    } catch (const platform::Exception &e) {
        platform::ShowMessage(e.message());
    }
}

void TCustomTSDBLookupCombox::handleKeyPress(QKeyEvent *event)
{
    m_typed = false;
    // Backspace is a typed character too: the shorter text is searched again.
    if (event->key() == Qt::Key_Backspace && !isReadOnly()) {
        // Must run before the base class handles the key, while the text is still whole.
        saveTextOnce();
        if (OnTextChange)
            OnTextChange(this, text());
        m_typed = true;
    }
    TDBCombox::keyPressEvent(event);
    if (m_typed) {
        m_typed = false;
        afterTyping();
    }
}

void TCustomTSDBLookupCombox::keyReleaseEvent(QKeyEvent *event)
{
    TDBCombox::keyReleaseEvent(event);
    // Delete produces no typed character, so its search waits for the release, when the key press
    // has already shortened the text.
    if (event->key() != Qt::Key_Delete || isReadOnly())
        return;
    try {
        if (!droppedDown())
            dropList();
        m_search.LocateKeyRecord();
    } catch (const platform::Exception &e) {
        platform::ShowMessage(e.message());
    }
}

void TCustomTSDBLookupCombox::inputMethodEvent(QInputMethodEvent *event)
{
    // Text from an input method arrives here and not as key presses, so the steps of KeyPress are
    // repeated. Events that only update the composition commit nothing and start no search.
    const bool commits = !event->commitString().isEmpty();
    if (commits) {
        saveTextOnce();
        if (OnTextChange)
            OnTextChange(this, text());
    }
    TDBCombox::inputMethodEvent(event);
    if (!commits)
        return;
    try {
        afterTyping();
    } catch (const platform::Exception &e) {
        platform::ShowMessage(e.message());
    }
}

} // namespace widgets
