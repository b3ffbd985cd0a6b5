// Editing in the data grid: when the in-place editor shows, its text, and how that text goes
// back into the field.
#include "components/widgets/grid/gxgriddatalink.h"
#include "components/widgets/grid/gxinplaceedit.h"
#include "components/widgets/grid/tscustomdbgrid.h"
#include "components/widgets/support/keyinput.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"

using platform::DataSet;
using platform::Field;

namespace widgets {

namespace {

// Filters one character at a time by field type and doesn't judge the whole text: "1-+" passes for
// an integer field, since each character is allowed alone. CanEditAcceptKey uses it for columns
// whose InputStyle is isDefault.
bool acceptsChar(const Field *field, QChar key)
{
    switch (field->DataType()) {
    case platform::ftSmallint:
    case platform::ftInteger:
    case platform::ftWord:
    case platform::ftLargeint:
    case platform::ftAutoInc:
        return key.isDigit() || key == QLatin1Char('+') || key == QLatin1Char('-');
    case platform::ftFloat:
    case platform::ftCurrency:
    case platform::ftBCD:
        return key.isDigit() || QStringLiteral("+-.eE").contains(key);
    case platform::ftDate:
    case platform::ftTime:
    case platform::ftDateTime:
        // Letters pass as well as digits and separators, so month names or AM/PM can be typed.
        return key.isDigit() || QStringLiteral("-/:. ").contains(key) || key.isLetter();
    case platform::ftBoolean:
        return key.isLetterOrNumber();
    case platform::ftDataSet:
        // Rows are edited in their own grid (the edit button), never typed.
        return false;
    default:
        return true;
    }
}

} // namespace

// Returns null when the selected index falls outside the columns, so callers test the result
// before using it.
TGXColumn *TTsCustomDBGrid::currentColumn() const
{
    const int i = SelectedIndex();
    return i >= 0 && i < m_columns->Count() ? m_columns->GetColumn(i) : nullptr;
}

// The editor is made on first need. Until then m_editor is null, which is why the other methods
// test it.
TGXInplaceEdit *TTsCustomDBGrid::CreateEditor()
{
    if (!m_editor)
        m_editor = new TGXInplaceEdit(this);
    return m_editor;
}

bool TTsCustomDBGrid::EditorMode() const
{
    return m_editorMode;
}

void TTsCustomDBGrid::SetEditorMode(bool value)
{
    if (value)
        ShowEditor();
    else
        HideEditor();
}

// Besides answering, this hides an existing editor when the answer is no. It leaves m_editorMode
// alone, so a later InvalidateEditor can bring the editor back once the cell qualifies again.
bool TTsCustomDBGrid::CanEditShow()
{
    // RowCount() must exceed the title offset so that there is at least one row below the titles:
    // with an offset of 1, a count of 1 is refused and a count of 2 passes.
    bool result = m_layoutLock == 0 && !m_updatingRowCount && (m_options & dgEditing) && !m_readOnly
        && m_dataLink->Active() && RowCount() > m_titleOffset && Col() >= m_indicatorOffset
        && Row() >= m_titleOffset;
    TGXColumn *col = currentColumn();
    if (result && (!col || col->GetColumnType() == ctKeyImageList || col->DisplayStyle() == dsCheckBoxes
                      || col->DisplayStyle() == dsProgressBar))
        result = false;
    if (result && hasSelection() && (m_optionsEx & dghClearSelection))
        result = false;
    // col can't be null here, because the column test above has already cleared result in that
    // case.
    if (result) {
        Field *field = col->GetField();
        if (!field)
            result = false;
        else if (field->DataType() == platform::ftMemo)
            result = m_optionsEx & dghDrawMemoText;
        else if (field->DataType() == platform::ftBlob)
            result = false;
    }
    if (!result && m_editor)
        m_editor->hideEditor();
    return result;
}

bool TTsCustomDBGrid::CanEditAcceptKey(QChar key)
{
    TGXColumn *col = currentColumn();
    if (!col)
        return false;
    // With a key list the user types pick-list text, not the stored key, so the field's type says
    // nothing about which characters fit. UpdateData later matches the whole text against the
    // list.
    if (!col->KeyList().isEmpty())
        return true;
    Field *field = col->GetField();
    const bool base = m_dataLink->Active() && field;
    bool result = base;
    switch (col->InputStyle) {
    case isDefault:
        result = base && acceptsChar(field, key);
        break;
    case isString:
        result = true;
        break;
    case isInteger:
        result = base && (key.isDigit() || key == QLatin1Char('+') || key == QLatin1Char('-'));
        break;
    case isFloat:
        // Unlike the isDefault rule for float fields, this style takes no exponent letter: "1.5"
        // can be typed, "1e5" can't.
        result = base && (key.isDigit() || QStringLiteral("+-.").contains(key));
        break;
    }
    if (col->DisplayStyle() == dsProgressBar || col->DisplayStyle() == dsCheckBoxes)
        result = false;
    return result;
}

// The plain refusals come first because the final CanModify call has side effects; a read-only
// column or field must return before the dataset is put into edit mode.
bool TTsCustomDBGrid::CanEditModifyText()
{
    if (m_readOnly || !m_dataLink->Active() || m_dataLink->ReadOnly() || !canModifyDataSet())
        return false;
    TGXColumn *col = currentColumn();
    Field *field = col ? col->GetField() : nullptr;
    if (!col || col->ReadOnly() || !field || field->ReadOnly())
        return false;
    // A blob field can take text in just two cases: it has an OnSetText handler to convert the
    // text, or it is a memo and the grid shows memo text.
    if (field->IsBlob() && !field->OnSetText && !((m_optionsEx & dghDrawMemoText) && field->DataType() == platform::ftMemo))
        return false;
    // CanModify puts the dataset into edit mode and marks the link modified.
    return col->CanModify(true) && m_dataLink->Editing();
}

bool TTsCustomDBGrid::CanEditModify()
{
    TGXColumn *col = currentColumn();
    Field *field = col ? col->GetField() : nullptr;
    // For a calculated field the OnCalcFieldInput handler alone decides, and without a handler the
    // answer is no. This path returns before CanEditModifyText, so it doesn't start a dataset
    // edit.
    if (field && field->Calculated() && field->FieldKind() == platform::fkCalculated) {
        bool canInput = false;
        if (OnCalcFieldInput)
            OnCalcFieldInput(*this, field, canInput);
        return canInput;
    }
    return CanEditModifyText() && col->GetColumnType() != ctKeyPickList;
}

QString TTsCustomDBGrid::GetEditText(int rawCol, int row)
{
    (void)row;
    const int dataCol = RawToDataColumn(rawCol);
    TGXColumn *col = dataCol >= 0 && dataCol < m_columns->Count() ? m_columns->GetColumn(dataCol) : nullptr;
    Field *field = col ? col->GetField() : nullptr;
    QString result;
    // Cleared on each call so that a key remembered for an earlier lookup cell can't be written to
    // another one by UpdateData.
    m_editKeyValue = QVariant();
    if (!m_dataLink->Active() || !field)
        return result;
    const QStringList keys = col->KeyList();
    if (!keys.isEmpty()) {
        // Keys and pick texts are paired by position. With keys "1", "2" and picks "Open",
        // "Closed", a field text of "2" gives index 1 and shows "Closed". An unknown key, or one
        // without a pick text, shows as empty.
        const int i = indexOfIgnoreCase(keys, field->Text());
        const QStringList pick = col->PickList();
        result = i >= 0 && i < pick.size() ? pick.at(i) : QString();
    } else if ((m_optionsEx & dghDrawMemoText) && field->DataType() == platform::ftMemo) {
        result = field->AsString();
        // Line ends are first reduced to "\n" and then widened. Widening directly would turn an
        // existing "\r\n" into "\r\r\n"; this way "a\r\nb\nc" becomes "a\r\nb\r\nc".
        result.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    } else {
        result = field->Text();
    }
    // A lookup field displays a value found through its key field, so the current key is kept here
    // for UpdateData, which writes the key and not the text.
    if (field->FieldKind() == platform::fkLookup && !field->KeyFields().isEmpty()) {
        if (Field *key = dataSet()->FindField(field->KeyFields()))
            m_editKeyValue = key->AsVariant();
    }
    return result;
}

// Only buffers the text and marks it pending; the field stays unchanged until UpdateData runs.
// Money columns also notify the calculation handlers at this point.
void TTsCustomDBGrid::SetEditText(int rawCol, int row, const QString &value)
{
    (void)rawCol;
    (void)row;
    m_editText = value;
    m_editPending = true;
    TGXColumn *col = currentColumn();
    if (col && col->DisplayStyle() == dsMoney)
        DoCalcFieldAfterInput(value);
}

QString TTsCustomDBGrid::GetEditMask(int rawCol, int row)
{
    (void)rawCol;
    (void)row;
    // Fields carry no edit masks here; key lists never had one.
    return {};
}

int TTsCustomDBGrid::GetEditLimit()
{
    TGXColumn *col = currentColumn();
    Field *field = col ? col->GetField() : nullptr;
    // A key list rules out the limit because the field's size measures the key, not the typed
    // text: a two-character field holding "NY" may be edited as "New York".
    if (!col || !col->KeyList().isEmpty() || !field || field->DataType() != platform::ftString)
        return 0;
    return field->Size();
}

void TTsCustomDBGrid::UpdateText()
{
    if (!m_editor)
        return;
    TGXColumn *col = currentColumn();
    const QString text = col && col->DisplayStyle() == dsMoney ? m_editor->moneyEdit()->GetValueText()
                                                               : m_editor->text();
    SetEditText(Col(), Row(), text);
}

void TTsCustomDBGrid::UpdateData()
{
    TGXColumn *col = currentColumn();
    Field *field = col ? col->GetField() : nullptr;
    if (!field || !m_editPending)
        return;
    // Reset before any write, so a second or nested call finds nothing pending and returns.
    m_editPending = false;
    const QStringList keys = col->KeyList();
    if (!keys.isEmpty()) {
        // The reverse of the mapping in GetEditText: "closed" matches pick "Closed" at index 1 and
        // stores key "2". Empty text that matches no pick clears the field; other unmatched text
        // leaves it as it was.
        const int i = indexOfIgnoreCase(col->PickList(), m_editText);
        if (i > -1 && i < keys.size())
            field->setText(keys.at(i));
        else if (i == -1 && m_editText.isEmpty())
            field->Clear();
        return;
    }
    if (field->FieldKind() == platform::fkLookup && !field->KeyFields().isEmpty()) {
        Field *key = dataSet()->FindField(field->KeyFields());
        // Edit() is tried last, so a missing or read-only key field doesn't start an edit.
        if (key && !key->ReadOnly() && m_dataLink->Edit())
            key->setAsVariant(m_editKeyValue);
        return;
    }
    if (col->DisplayStyle() == dsCheckBoxes) {
        switch (col->GetCheckBoxState()) {
        case cbUnchecked:
            // The value may list several accepted spellings split by semicolons, and the first is
            // the one stored: "Y;Yes;1" writes "Y".
            field->setText(col->ValueUnchecked.section(QLatin1Char(';'), 0, 0));
            break;
        case cbChecked:
            field->setText(col->ValueChecked.section(QLatin1Char(';'), 0, 0));
            break;
        case cbGrayed:
            field->Clear();
            break;
        }
        return;
    }
    if ((m_optionsEx & dghDrawMemoText) && field->DataType() == platform::ftMemo)
        field->setAsString(m_editText);
    else
        field->setText(m_editText);
}

void TTsCustomDBGrid::UpdateEdit()
{
    if (!CanEditShow())
        return;
    TGXInplaceEdit *editor = CreateEditor();
    editor->UpdateContents();
    // Reset after the contents are loaded, so that text coming from the field doesn't count as
    // user input. m_editText then starts out equal to what the editor shows.
    m_editPending = false;
    m_editText = editor->text();
    // Tested again after loading; if the cell no longer qualifies, the call itself hides the
    // editor and the move is skipped.
    if (CanEditShow()) {
        editor->Move(CellRect(Col(), Row()));
        editor->selectAll();
    }
}

void TTsCustomDBGrid::ShowEditor()
{
    if (!CanEditShow())
        return;
    m_editorMode = true;
    UpdateEdit();
}

// Doesn't write the edit text. A caller that wants to keep it must take it over first, as KeyPress
// does for Enter.
void TTsCustomDBGrid::HideEditor()
{
    m_editorMode = false;
    if (m_editor)
        m_editor->hideEditor();
}

// Reloads the editor from the current cell, but only in editor mode, so it never opens an editor
// by itself.
void TTsCustomDBGrid::InvalidateEditor()
{
    if (m_editorMode)
        UpdateEdit();
}

void TTsCustomDBGrid::ShowEditorChar(QChar ch)
{
    ShowEditor();
    // ShowEditor may have refused the cell, in which case the character is dropped.
    if (!m_editor || !m_editor->editorVisible())
        return;
    if (m_editor->EditStyle() == esMoney) {
        m_editor->moneyEdit()->KeyPress(ch);
        return;
    }
    // A copy is handed over because the editor's key handling may null it to show that the
    // character is used up; nothing is inserted then.
    QChar key = ch;
    m_editor->KeyPress(key);
    if (key.isNull())
        return;
    m_editor->insert(QString(key));
    m_editor->setModifiedText(true);
    UpdateText();
}

void TTsCustomDBGrid::DoCalcFieldAfterInput(const QString &text)
{
    DataSet *ds = dataSet();
    if (!ds || !ds->Active() || !m_editor)
        return;
    TGXColumn *col = currentColumn();
    if (!col)
        return;
    // Money columns have their own change flag in the money edit, and they qualify even when the
    // field isn't calculated. Other columns need a modified editor and a calculated field.
    const bool money = col->DisplayStyle() == dsMoney;
    if (money && !m_editor->moneyEdit()->Changed())
        return;
    if (!money && !m_editor->isModified())
        return;
    Field *field = col->GetField();
    if (!field || (!field->Calculated() && !money))
        return;
    bool canInput = false;
    if (OnCalcFieldInput)
        OnCalcFieldInput(*this, field, canInput);
    // OnCalcFieldInput has to allow input first, so without that handler OnCalcFieldAfterInput
    // isn't called.
    if (canInput && OnCalcFieldAfterInput)
        OnCalcFieldAfterInput(*this, field, text);
}

void TTsCustomDBGrid::DoCellEditing()
{
    if (!m_editor || !m_editor->editorVisible() || !OnCellEditing || visibleColumns().isEmpty())
        return;
    OnCellEditing(*this, currentColumn(), CellRect(Col(), Row()));
}

void TTsCustomDBGrid::EditButtonClick()
{
    // A handler replaces the built-in popup editor; the two never both run.
    if (OnEditButtonClick)
        OnEditButtonClick(*this, SelectedIndex(), currentColumn());
    else
        ShowPopupEditor(currentColumn(), NoPosition, NoPosition);
}

int TTsCustomDBGrid::GetMoneyColCount(int rawCol) const
{
    const int dataCol = RawToDataColumn(rawCol);
    if (dataCol < 0 || dataCol >= m_columns->Count())
        return 11;
    return m_columns->GetColumn(dataCol)->MoneyColCount();
}

bool TTsCustomDBGrid::AllowedOperationUpdate() const
{
    if (!m_dataLink->Active())
        return false;
    if (AllowedOperations & alopUpdate)
        return true;
    // A record still being inserted can be filled in even where updates are not allowed.
    return dataSet() && dataSet()->State() == platform::dsInsert;
}

void TTsCustomDBGrid::WMChar(QChar ch, platform::ShiftState shift)
{
    TGXColumn *col = currentColumn();
    // Worked out before KeyPress runs, because that call can change m_editorMode. A space then
    // steps the cell forward, or backward with Shift.
    const bool steps = ch == QLatin1Char(' ') && col
        && (col->DisplayStyle() == dsCheckBoxes || col->GetColumnType() == ctKeyImageList)
        && (m_options & dgEditing) && !(m_options & dgRowSelect) && !m_editorMode;
    KeyPress(ch);
    // The key-press handling may have taken the space away.
    if (steps && ch == QLatin1Char(' '))
        col->SetNextFieldValue((shift & platform::ssShift) ? -1 : 1);
}

void TTsCustomDBGrid::KeyPress(QChar &key)
{
    if (key == QChar(13) && !(m_options & dgAlwaysShowEditor)) {
        // Enter writes the edit text into the field and leaves the editor.
        if (m_editorMode) {
            // Must come before UpdateRecord: it copies the editor's text and sets m_editPending,
            // without which UpdateData writes nothing.
            UpdateText();
            m_dataLink->UpdateRecord();
            HideEditor();
        }
        return;
    }
    TGXColumn *col = currentColumn();
    const ushort code = key.unicode();
    // With dgAlwaysShowEditor set, Enter gets past the block above and stops here, since 13 is
    // below 32.
    if (code < 32 || !(m_options & dgEditing) || m_editorMode)
        return;
    // Check-box and key-picture cells are stepped by WMChar, never typed into.
    if (col && (col->DisplayStyle() == dsCheckBoxes || col->GetColumnType() == ctKeyImageList))
        return;
    if (col && col->DisplayStyle() == dsMoney && !key.isDigit() && key != QLatin1Char('.')
        && key != QLatin1Char('-'))
        return;
    // The order matters: CanEditModify can put the dataset into edit mode, so an unsuitable
    // character must be turned down first. The beep is for such characters only; a cell that
    // merely refuses changes stays silent.
    if (CanEditAcceptKey(key) && CanEditModify())
        ShowEditorChar(key);
    else if (code >= 32 && col && !CanEditAcceptKey(key))
        MessageBeep();
}

} // namespace widgets
