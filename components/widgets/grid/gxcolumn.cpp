/*
 * Holds the columns of a data grid: which field each one shows, how it looks, what an edit may do,
 * and how a set of columns is kept, moved and streamed. A bit in the column's m_assigned tells
 * whether a property has a value of its own; without it the getter asks the field or the grid, and
 * titles keep their bits in the same set. Setters report through Changed to the collection's
 * itemChanged, which runs Update at once or, inside BeginUpdate and EndUpdate, once at the end.
 * Passthrough columns hand settings such as alignment and caption on to the field.
 */
#include "components/widgets/grid/gxcolumn.h"

#include "components/widgets/grid/gxgriddatalink.h"
#include "components/widgets/grid/tscustomdbgrid.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"

#include <QFile>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

using platform::Field;

namespace widgets {

namespace {

const QString DefaultPromptText = QStringLiteral("<提示信息>");

// The list holds alternatives separated by semicolons, and the text has to equal one of them as a
// whole, ignoring case: "Y;Yes;1" matches "yes" but not "Ye". Spaces around an entry count as part
// of it.
bool matchesList(const QString &list, const QString &text)
{
    const QStringList entries = list.split(QLatin1Char(';'));
    return indexOfIgnoreCase(entries, text) >= 0;
}

// Decides which fields SetNextFieldValue may step by adding a number; a field of another type is
// left as it is there.
bool isNumericType(platform::TFieldType type)
{
    switch (type) {
    case platform::ftSmallint:
    case platform::ftInteger:
    case platform::ftWord:
    case platform::ftFloat:
    case platform::ftCurrency:
    case platform::ftBCD:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------- TGXColumnTitle

TGXColumnTitle::TGXColumnTitle(TGXColumn *column)
    : m_column(column)
{
}

TGXColumnTitle::~TGXColumnTitle() = default;

// Copies the alignment, colour, caption and font only where the source has its own value, through
// the setters so that the bits are set here too. Bits already set on this title stay, which is why
// TGXColumn::Assign restores the defaults before it gets here. The sort index is not copied:
// SetSortMarker gives the title its place in the order.
void TGXColumnTitle::Assign(const TGXColumnTitle &source)
{
    const TGXColumnValues assigned = source.m_column->m_assigned;
    if (assigned & cvTitleAlignment)
        setAlignment(source.m_alignment);
    if (assigned & cvTitleColor)
        setColor(source.m_color);
    if (assigned & cvTitleCaption)
        SetCaption(source.m_caption);
    if (assigned & cvTitleFont)
        setFont(source.m_font);
    setTitleButton(source.m_titleButton);
    SetSortMarker(source.m_sortMarker);
    setEndEllipsis(source.m_endEllipsis);
    ToolTips = source.ToolTips;
}

TAlignment TGXColumnTitle::Alignment() const
{
    return (m_column->m_assigned & cvTitleAlignment) ? m_alignment : taLeftJustify;
}

// Returns early only if the same value is already assigned. Setting a value that merely equals the
// default still has to set the bit, because from then on the title must stop following the
// default.
void TGXColumnTitle::setAlignment(TAlignment value)
{
    if ((m_column->m_assigned & cvTitleAlignment) && m_alignment == value)
        return;
    m_alignment = value;
    m_column->markAssigned(cvTitleAlignment);
    m_column->Changed(false);
}

QString TGXColumnTitle::DefaultCaption() const
{
    if (Field *field = m_column->GetField())
        return field->DisplayLabel();
    return m_column->FieldName();
}

QString TGXColumnTitle::GetCaption() const
{
    return (m_column->m_assigned & cvTitleCaption) ? m_caption : DefaultCaption();
}

void TGXColumnTitle::SetCaption(const QString &value)
{
    if ((m_column->m_assigned & cvTitleCaption) && m_caption == value)
        return;
    m_caption = value;
    m_column->markAssigned(cvTitleCaption);
    m_column->Changed(false);
}

// An assigned caption that equals the default is not streamed, so after loading the title follows
// the field's label again.
bool TGXColumnTitle::isCaptionStored() const
{
    return (m_column->m_assigned & cvTitleCaption) && m_caption != DefaultCaption();
}

// The fixed number serves a column without a grid; otherwise an unassigned title takes the grid's
// fixed colour each time it is asked.
TColor TGXColumnTitle::Color() const
{
    if (m_column->m_assigned & cvTitleColor)
        return m_color;
    if (TTsCustomDBGrid *grid = m_column->GetGrid())
        return grid->FixedColor();
    return 10272462;
}

void TGXColumnTitle::setColor(TColor value)
{
    if ((m_column->m_assigned & cvTitleColor) && m_color == value)
        return;
    m_color = value;
    m_column->markAssigned(cvTitleColor);
    m_column->Changed(false);
}

// Falls back in steps: the title's own font, the grid's title font, and without a grid the font of
// the column.
QFont TGXColumnTitle::Font() const
{
    if (m_column->m_assigned & cvTitleFont)
        return m_font;
    if (TTsCustomDBGrid *grid = m_column->GetGrid())
        return grid->TitleFont();
    return m_column->Font();
}

// Passes true, so the collection lays out the whole grid rather than refreshing this one column.
// There is no check for an equal font, so each call costs a layout.
void TGXColumnTitle::setFont(const QFont &value)
{
    m_font = value;
    m_column->markAssigned(cvTitleFont);
    m_column->Changed(true);
}

void TGXColumnTitle::setTitleButton(bool value)
{
    if (m_titleButton == value)
        return;
    m_titleButton = value;
    m_column->Changed(false);
}

void TGXColumnTitle::setEndEllipsis(bool value)
{
    m_endEllipsis = value;
    m_column->Changed(false);
}

void TGXColumnTitle::SetImageIndex(int value)
{
    m_imageIndex = value;
    if (TTsCustomDBGrid *grid = m_column->GetGrid())
        grid->LayoutChanged();
}

// Keeps three things in step: the marker, the title's place in the sort order and the grid's list
// of marked columns. Places run from 1, and 0 means not sorted. Without a grid, or while it loads,
// only the marker is stored. Turning a marker from down to up under dghMultiSortMarking meets none
// of the branches below, so the column keeps its place.
void TGXColumnTitle::SetSortMarker(TGXSortMarker value)
{
    if (m_sortMarker == value)
        return;
    m_sortMarker = value;
    TTsCustomDBGrid *grid = m_column->GetGrid();
    if (!grid || grid->isLoading()) {
        m_column->Changed(false);
        return;
    }
    QList<TGXColumn *> &sorted = grid->sortMarkedColumns();
    TGXDBGridColumns &columns = grid->Columns();
    if (!(grid->OptionsEx() & dghMultiSortMarking)) {
        if (value != smNone) {
            // The other titles are changed through their members, not through SetSortMarker, which
            // would clear the grid's list and report again for every column.
            for (int i = 0; i < columns.Count(); ++i) {
                TGXColumn *other = columns.GetColumn(i);
                if (other != m_column && other->Title()->m_sortMarker != smNone) {
                    other->Title()->m_sortMarker = smNone;
                    other->Title()->m_sortIndex = 0;
                    other->Changed(false);
                }
            }
            m_sortIndex = 1;
            sorted = { m_column };
        } else {
            m_sortIndex = 0;
            sorted.clear();
        }
    } else if (value != smNone && m_sortIndex == 0) {
        // This title's own index is still 0 here, so it is not counted: with two columns marked
        // already, it gets place 3.
        int marked = 0;
        for (int i = 0; i < columns.Count(); ++i)
            if (columns.GetColumn(i)->Title()->m_sortIndex != 0)
                ++marked;
        m_sortIndex = marked + 1;
        sorted.append(m_column);
    } else if (value == smNone && m_sortIndex != 0) {
        // Columns behind the removed one move up to close the gap: of places 1, 2 and 3, removing
        // 2 turns 3 into 2. The own index must be zeroed after the loop, since the loop compares
        // with it.
        for (int i = 0; i < columns.Count(); ++i) {
            TGXColumnTitle *t = columns.GetColumn(i)->Title();
            if (t->m_sortIndex > m_sortIndex)
                --t->m_sortIndex;
        }
        sorted.removeAll(m_column);
        m_sortIndex = 0;
    }
    m_column->Changed(false);
}

// With a grid the place is exchanged, not inserted: with A, B and C at 1, 2 and 3, giving C place
// 1 leaves C, B, A. A number that no other column holds changes nothing. Without a grid, or while
// it loads, the number is stored as given, and an unmarked title ignores the call.
void TGXColumnTitle::SetSortIndex(int value)
{
    value = std::max(0, value);
    if (value == m_sortIndex || m_sortMarker == smNone)
        return;
    TTsCustomDBGrid *grid = m_column->GetGrid();
    if (!grid || grid->isLoading()) {
        m_sortIndex = value;
        return;
    }
    TGXDBGridColumns &columns = grid->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        TGXColumn *other = columns.GetColumn(i);
        if (other == m_column || other->Title()->m_sortIndex != value)
            continue;
        other->Title()->m_sortIndex = m_sortIndex;
        m_sortIndex = value;
        QList<TGXColumn *> &sorted = grid->sortMarkedColumns();
        const int a = int(sorted.indexOf(m_column));
        const int b = int(sorted.indexOf(other));
        if (a >= 0 && b >= 0)
            sorted.swapItemsAt(a, b);
        m_column->Changed(false);
        return;
    }
}

// A title goes from no marker to down, then up. After up, keepMulti takes the marker off, while a
// single sort goes back to down, so repeated clicks never leave it unsorted. Without keepMulti the
// other columns lose their markers first.
void TGXColumnTitle::SetNextSortMarkerValue(bool keepMulti)
{
    if (!keepMulti) {
        if (TTsCustomDBGrid *grid = m_column->GetGrid()) {
            for (int i = 0; i < grid->Columns().Count(); ++i) {
                TGXColumn *other = grid->Columns().GetColumn(i);
                if (other != m_column)
                    other->Title()->SetSortMarker(smNone);
            }
        }
    }
    switch (m_sortMarker) {
    case smNone:
        SetSortMarker(smDown);
        break;
    case smDown:
        SetSortMarker(smUp);
        break;
    case smUp:
        SetSortMarker(keepMulti ? smNone : smDown);
        break;
    }
}

// The room a title must keep free for its sort arrow, plus the width of the order number when at
// least two columns are sorted.
int TGXColumnTitle::GetSortMarkingWidth() const
{
    if (m_sortIndex == 0)
        return 0;
    int width = 16;
    int digits = 0;
    TTsCustomDBGrid *grid = m_column->GetGrid();
    if (grid && grid->sortMarkedColumns().size() >= 2) {
        QFont small(QStringLiteral("Arial"));
        small.setPixelSize(8);
        digits = QFontMetrics(small).horizontalAdvance(QString::number(m_sortIndex));
        width += digits;
    }
    // A narrow column drops the arrow's 14 pixels first and then the rest. With a number 5 pixels
    // wide the start is 21: a column of 30 keeps 21, one of 20 gets 7, and one of 10 gets 7 - 7 =
    // 0. The result cannot fall below 0, because the two cuts add up to exactly the starting
    // width.
    if (width > m_column->Width() - 4)
        width -= 14;
    if (width > m_column->Width() - 4)
        width -= digits + 2;
    return width;
}

// Clearing the bits is enough to hide the old colour, alignment and font, whose members keep their
// values. Sort marker, button and tool tips are not touched. The font bit has to be read before it
// is cleared, as it decides whether the whole grid is laid out.
void TGXColumnTitle::RestoreDefaults()
{
    const bool fontAssigned = m_column->m_assigned & cvTitleFont;
    m_column->m_assigned &= ~TGXColumnValues(cvTitleColor | cvTitleCaption | cvTitleAlignment | cvTitleFont);
    m_caption.clear();
    m_column->Changed(fontAssigned);
}

// With active data the caption becomes the field's display label, and DefaultCaption reads it back
// from there. The caption bit stays clear, so the title goes on following the field.
void TPassthroughColumnTitle::SetCaption(const QString &value)
{
    TTsCustomDBGrid *grid = column()->GetGrid();
    Field *field = column()->GetField();
    if (grid && grid->dataLink()->Active() && field) {
        field->setDisplayLabel(value);
        return;
    }
    TGXColumnTitle::SetCaption(value);
}

// ---------------------------------------------------------------- TGXColumn

TGXColumn::TGXColumn(TGXDBGridColumns *collection)
    : m_collection(collection)
{
    // The layout bracket holds the grid back while the column is half built. The title does not
    // exist yet at this point; initTitle makes it.
    TTsCustomDBGrid *grid = collection ? collection->grid() : nullptr;
    if (grid)
        grid->BeginLayout();
    m_font = DefaultFont();
    PromptText = DefaultPromptText;
    ValueChecked = QStringLiteral("True");
    ValueUnchecked = QStringLiteral("False");
    m_calcLink = std::make_unique<TGXCalcDataLink>(this);
    if (grid)
        grid->EndLayout();
}

// Has to run after construction, because a virtual call to CreateTitle from the constructor would
// not reach the subclass that supplies its own title. Whoever makes a column must call this before
// using it, as addItem and customize do: Assign and RestoreDefaults use m_title without a check.
void TGXColumn::initTitle()
{
    m_title = CreateTitle();
    autoFitBaseWidth = Width();
}

TGXColumn::~TGXColumn() = default;

std::unique_ptr<TGXColumnTitle> TGXColumn::CreateTitle()
{
    return std::make_unique<TGXColumnTitle>(this);
}

// Null for a column outside a collection and for one in a collection without a grid, such as the
// temporary one in LoadFromStream. Callers have to be ready for that.
TTsCustomDBGrid *TGXColumn::GetGrid() const
{
    return m_collection ? m_collection->grid() : nullptr;
}

int TGXColumn::Index() const
{
    return m_collection ? m_collection->IndexOf(this) : -1;
}

void TGXColumn::SetIndex(int value)
{
    if (m_collection)
        m_collection->Move(Index(), value);
}

QString TGXColumn::GetDisplayName() const
{
    return m_fieldName.isEmpty() ? QStringLiteral("TGXColumn") : m_fieldName;
}

void TGXColumn::Changed(bool allItems)
{
    if (m_collection)
        m_collection->itemChanged(this, allItems);
}

// Finds the field on first use and keeps the pointer, taking over the field's own spelling of the
// name. A name that is not found is tried again on the next call, so a column may be set up before
// its dataset has fields. Once found, the pointer stays until SetField replaces it.
Field *TGXColumn::GetField() const
{
    TTsCustomDBGrid *grid = GetGrid();
    if (!m_field && !m_fieldName.isEmpty() && grid && grid->dataSet()) {
        Field *found = grid->dataSet()->FindField(m_fieldName);
        if (found) {
            m_field = found;
            m_fieldName = found->FieldName();
        }
    }
    return m_field;
}

// Setting null keeps the field name, so GetField can bind the column again later. A passthrough
// column clears the name as well.
void TGXColumn::SetField(Field *value)
{
    if (m_field == value)
        return;
    m_field = value;
    if (value)
        m_fieldName = value->FieldName();
    Changed(false);
}

// The name is stored before SetField runs, since SetField replaces it with the field's own
// spelling when there is a field. If none is found, the given name stays for GetField to try
// later. The base width for auto-fitting is then taken afresh, as the default width depends on the
// field.
void TGXColumn::SetFieldName(const QString &value)
{
    Field *field = nullptr;
    TTsCustomDBGrid *grid = GetGrid();
    if (grid && grid->dataSet() && !grid->isLoading() && !value.isEmpty())
        field = grid->dataSet()->FindField(value);
    m_fieldName = value;
    SetField(field);
    autoFitBaseWidth = Width();
    Changed(false);
}

// Defaults.

int TGXColumn::DefaultWidth() const
{
    // With a digit 7 pixels wide and a display width of 10, the column gets 7 * 10 + 4 = 74
    // pixels. Without a field the grid's default applies, and without a grid 64.
    TTsCustomDBGrid *grid = GetGrid();
    if (!grid)
        return 64;
    Field *field = GetField();
    if (!field)
        return grid->DefaultColWidth();
    const QFontMetrics fm(Font());
    return fm.horizontalAdvance(QLatin1Char('0')) * field->DisplayWidth() + 4;
}

QFont TGXColumn::DefaultFont() const
{
    if (TTsCustomDBGrid *grid = GetGrid())
        return grid->font();
    return m_font;
}

TColor TGXColumn::DefaultColor() const
{
    if (TTsCustomDBGrid *grid = GetGrid())
        return grid->Color();
    return clWindow;
}

TAlignment TGXColumn::DefaultAlignment() const
{
    if (Field *field = GetField())
        return alignmentFromQt(field->Alignment());
    return taLeftJustify;
}

// A read-only grid wins over the field, so a writable field does not open a column in it.
bool TGXColumn::DefaultReadOnly() const
{
    TTsCustomDBGrid *grid = GetGrid();
    if (grid && grid->ReadOnly())
        return true;
    if (Field *field = GetField())
        return field->ReadOnly();
    return false;
}

bool TGXColumn::DefaultWordWrap() const
{
    Field *field = GetField();
    if (!field || !GetGrid())
        return false;
    return field->DataType() == platform::ftString || field->DataType() == platform::ftMemo;
}

QString TGXColumn::DefaultLookupDisplayFields() const
{
    if (Field *field = GetField())
        return field->LookupResultField();
    return {};
}

// Assigned properties.

TAlignment TGXColumn::Alignment() const
{
    return (m_assigned & cvAlignment) ? m_alignment : DefaultAlignment();
}

void TGXColumn::SetAlignment(TAlignment value)
{
    if ((m_assigned & cvAlignment) && m_alignment == value)
        return;
    m_alignment = value;
    m_assigned |= cvAlignment;
    Changed(false);
}

TColor TGXColumn::Color() const
{
    return (m_assigned & cvColor) ? m_color : DefaultColor();
}

void TGXColumn::setColor(TColor value)
{
    if ((m_assigned & cvColor) && m_color == value)
        return;
    m_color = value;
    m_assigned |= cvColor;
    Changed(false);
}

QFont TGXColumn::Font() const
{
    return (m_assigned & cvFont) ? m_font : DefaultFont();
}

// A money column's width is worked out from the font size, so it has to be set again with the
// font.
void TGXColumn::setFont(const QFont &value)
{
    m_font = value;
    m_assigned |= cvFont;
    if (m_displayStyle == dsMoney)
        SetWidth(moneyWidth());
    Changed(false);
}

bool TGXColumn::ReadOnly() const
{
    return (m_assigned & cvReadOnly) ? m_readOnly : DefaultReadOnly();
}

void TGXColumn::SetReadOnly(bool value)
{
    if ((m_assigned & cvReadOnly) && m_readOnly == value)
        return;
    m_readOnly = value;
    m_assigned |= cvReadOnly;
}

int TGXColumn::Width() const
{
    return (m_assigned & cvWidth) ? m_width : DefaultWidth();
}

// While no width is assigned, a value equal to the default is not stored, so the column goes on
// following its field and font. Any other value is brought within the limits and pins the width.
void TGXColumn::SetWidth(int value)
{
    if (!(m_assigned & cvWidth) && value == DefaultWidth()) {
        Changed(false);
        return;
    }
    // The minimum is applied last and so wins over a smaller maximum: with maximum 100 and minimum
    // 120, a width of 150 becomes 100 and then 120. A maximum below 1 means no limit.
    if (m_maxWidth >= 1 && m_maxWidth < value)
        value = m_maxWidth;
    if (m_minWidth > value)
        value = m_minWidth;
    m_width = value;
    m_assigned |= cvWidth;
    Changed(false);
}

bool TGXColumn::WordWrap() const
{
    return (m_assigned & cvWordWrap) ? m_wordWrap : DefaultWordWrap();
}

// A value equal to the default is normally not pinned. While the grid loads it is, because the
// default depends on the field's type and may come out differently once the field is bound.
void TGXColumn::SetWordWrap(bool value)
{
    TTsCustomDBGrid *grid = GetGrid();
    if (!(m_assigned & cvWordWrap) && value == DefaultWordWrap() && !(grid && grid->isLoading())) {
        Changed(false);
        return;
    }
    m_wordWrap = value;
    m_assigned |= cvWordWrap;
    Changed(false);
}

QString TGXColumn::LookupDisplayFields() const
{
    return (m_assigned & cvLookupDisplayFields) ? m_lookupDisplayFields : DefaultLookupDisplayFields();
}

void TGXColumn::SetLookupDisplayFields(const QString &value)
{
    if (!(m_assigned & cvLookupDisplayFields) && value == DefaultLookupDisplayFields()) {
        Changed(false);
        return;
    }
    m_lookupDisplayFields = value;
    m_assigned |= cvLookupDisplayFields;
    Changed(false);
}

int TGXColumn::ImeMode() const
{
    return m_imeMode;
}

// The bit has no part in reading the mode; it tells Assign that the mode is to be copied.
void TGXColumn::SetImeMode(int value)
{
    m_imeMode = value;
    m_assigned |= cvImeMode;
    Changed(false);
}

QString TGXColumn::ImeName() const
{
    return m_imeName;
}

void TGXColumn::SetImeName(const QString &value)
{
    m_imeName = value;
    m_assigned |= cvImeName;
    Changed(false);
}

// Plain properties.

void TGXColumn::setButtonStyle(TGXColumnButtonStyle value)
{
    if (m_buttonStyle == value)
        return;
    m_buttonStyle = value;
    // An up-down column must be able to step its value, and SetNextFieldValue checks this flag.
    // Changing to another style later does not clear it.
    if (value == cbsUpDown)
        DblClickNextValue = true;
    Changed(false);
}

// The list is copied, so the caller keeps its own. Null and an empty list differ: with keys
// present, GetColumnType answers ctKeyPickList even for an empty pick list, but not for a missing
// one.
void TGXColumn::setPickList(const QStringList *value)
{
    if (!value)
        m_pickList.reset();
    else
        m_pickList = std::make_unique<QStringList>(*value);
}

void TGXColumn::setKeyList(const QStringList *value)
{
    if (!value)
        m_keyList.reset();
    else
        m_keyList = std::make_unique<QStringList>(*value);
    // The keys change what the cells show but not their size, so a repaint does instead of a
    // layout.
    if (TTsCustomDBGrid *grid = GetGrid())
        grid->viewport()->update();
}

void TGXColumn::setAlwaysShowEditor(bool value)
{
    if (m_alwaysShowEditor == value)
        return;
    m_alwaysShowEditor = value;
    Changed(false);
}

// In a grid that fits its columns, changing the flag also puts the width back to its starting
// point: the base width, or the computed width for a money column.
void TGXColumn::SetAutoFitColWidth(bool value)
{
    m_autoFit = value;
    TTsCustomDBGrid *grid = GetGrid();
    if (grid && grid->AutoFitColWidths() && !grid->isLoading())
        SetWidth(m_displayStyle == dsMoney ? moneyWidth() : autoFitBaseWidth);
    Changed(false);
}

void TGXColumn::setEndEllipsis(bool value)
{
    m_endEllipsis = value;
    Changed(false);
}

void TGXColumn::setDropDownWidth(int value)
{
    if (m_dropDownWidth == value)
        return;
    m_dropDownWidth = value;
    Changed(false);
}

void TGXColumn::setAutoDropDown(bool value)
{
    if (m_autoDropDown == value)
        return;
    m_autoDropDown = value;
    Changed(false);
}

// Showing or hiding a column shifts the others, so the whole grid is laid out.
void TGXColumn::setVisible(bool value)
{
    if (m_visible == value)
        return;
    m_visible = value;
    Changed(true);
}

void TGXColumn::setNotInKeyListIndex(int value)
{
    if (m_notInKeyListIndex == value)
        return;
    m_notInKeyListIndex = value;
    if (TTsCustomDBGrid *grid = GetGrid())
        grid->viewport()->update();
}

void TGXColumn::setImageList(const QList<QPixmap> &value)
{
    m_imageList = value;
    if (TTsCustomDBGrid *grid = GetGrid())
        grid->viewport()->update();
}

// The key's position in the key list is also the picture's position in the image list. Text that
// is not a key uses m_notInKeyListIndex, and a position outside the images gives a null pixmap.
QPixmap TGXColumn::keyImage() const
{
    Field *field = GetField();
    if (!field || !m_keyList)
        return {};
    int i = indexOfIgnoreCase(*m_keyList, field->Text());
    if (i < 0)
        i = m_notInKeyListIndex;
    return i >= 0 && i < m_imageList.size() ? m_imageList.at(i) : QPixmap();
}

// A column that is already too narrow is widened at once; 0 or less only stores the limit.
// setMaxWidth works the same way in the other direction.
void TGXColumn::setMinWidth(int value)
{
    m_minWidth = value;
    if (value > 0 && Width() < value)
        SetWidth(value);
}

void TGXColumn::setMaxWidth(int value)
{
    m_maxWidth = value;
    if (value > 0 && Width() > value)
        SetWidth(value);
}

// Answers what a width would become without changing the column. The minimum is tested first, so
// it wins over a conflicting maximum, as in SetWidth.
int TGXColumn::AllowableWidth(int width) const
{
    if (m_minWidth > 0 && m_minWidth > width)
        return m_minWidth;
    if (m_maxWidth > 0 && m_maxWidth < width)
        return m_maxWidth;
    return width;
}

// One point size per digit place: 9 points and 12 places make 108 pixels. QFont::pointSize() is -1
// for a font sized in pixels, so the lower bound of 1 keeps the width positive.
int TGXColumn::moneyWidth() const
{
    return std::max(1, Font().pointSize()) * m_moneyColCount;
}

// Normal and progress-bar columns return to the default width. A money column gets its computed
// width and leaves auto-fitting, which would otherwise stretch its digit places. Other styles keep
// the width they have.
void TGXColumn::SetDisplayStyle(TGXDisplayStyle value)
{
    if (m_displayStyle == value)
        return;
    m_displayStyle = value;
    if (value == dsNormal || value == dsProgressBar)
        SetWidth(DefaultWidth());
    else if (value == dsMoney) {
        SetWidth(moneyWidth());
        m_autoFit = false;
    }
    Changed(false);
}

// The range is checked before anything is stored. Only a money column takes its width from the
// count; for other styles the number waits until the style changes.
void TGXColumn::SetMoneyColCount(int value)
{
    if (m_moneyColCount == value)
        return;
    if (value > 14 || value < 3)
        RaiseGridError(QStringLiteral("MoneyColCount的值必须在3和14之间，请重新设置。"));
    m_moneyColCount = value;
    if (m_displayStyle == dsMoney)
        SetWidth(moneyWidth());
}

// CalcType has to be set first, as Assign does. When turned on, the link gets the grid's data
// source before it is asked to calculate.
void TGXColumn::SetShowCalcValue(bool value)
{
    if (value && CalcType == ctNone)
        RaiseGridError(QStringLiteral("此网格列的CalcType必须指定一个计算类型(CalcType)。"));
    if (value == m_showCalcValue)
        return;
    m_showCalcValue = value;
    TTsCustomDBGrid *grid = GetGrid();
    if (value && grid) {
        m_calcLink->setDataSource(grid->GetDataSource());
        m_calcLink->SetCalcValue();
    }
    if (grid)
        grid->viewport()->update();
}

// The first match counts when entries differ only in case. Callers use the position to reach into
// a parallel list, so key, pick and image lists must stay in the same order.
int indexOfIgnoreCase(const QStringList &list, const QString &text)
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::optional<corelink::Currency> TGXColumn::CalcValue() const
{
    return m_showCalcValue ? m_calcLink->value() : corelink::Currency {};
}

// Text and type.

QString TGXColumn::DisplayText() const
{
    Field *field = GetField();
    if (!field)
        return {};
    // The field's text is a key here, and the pick list holds what is shown for it. With keys 0
    // and 1 and picks No and Yes, the text 1 shows Yes. An unknown key shows the entry at
    // m_notInKeyListIndex if that is within the list, else nothing.
    if (m_keyList && !m_keyList->isEmpty()) {
        const int i = indexOfIgnoreCase(*m_keyList, field->Text());
        const QStringList pick = PickList();
        if (i >= 0 && i < pick.size())
            return pick.at(i);
        if (m_notInKeyListIndex >= 0 && m_notInKeyListIndex < pick.size())
            return pick.at(m_notInKeyListIndex);
        return {};
    }
    TTsCustomDBGrid *grid = GetGrid();
    if (grid && (grid->OptionsEx() & dghDrawMemoText) && field->DataType() == platform::ftMemo)
        return field->AsString();
    return field->DisplayText();
}

TGXColumnType TGXColumn::GetColumnType() const
{
    // The order of the tests matters. A lookup field stays one whatever lists the column has, a
    // pick list counts alone only without keys, and with keys the images go before the pick list.
    Field *field = GetField();
    if (field && field->FieldKind() == platform::fkLookup)
        return ctLookupField;
    const bool keys = m_keyList && !m_keyList->isEmpty();
    if (m_pickList && !m_pickList->isEmpty() && !keys)
        return ctPickList;
    if (!keys)
        return ctCommon;
    if (!m_imageList.isEmpty())
        return ctKeyImageList;
    return m_pickList ? ctKeyPickList : ctCommon;
}

// Steps 1 to 3 of the modify check; `checked` becomes the field that would be written.
bool TGXColumn::permittedToModify(Field *&checked) const
{
    // A true answer means that `checked` is set. After false it may be null or a field that failed
    // a later test, so callers must look at the result first.
    TTsCustomDBGrid *grid = GetGrid();
    checked = nullptr;
    if (!grid || grid->ReadOnly() || !grid->dataLink()->Active() || grid->dataLink()->ReadOnly()
        || ReadOnly())
        return false;
    if (!grid->canModifyDataSet())
        return false;
    Field *field = GetField();
    if (!field)
        return false;
    checked = field;
    // Editing a lookup field really writes its key field, so the later tests and the caller's
    // write go to that one.
    if (field->FieldKind() == platform::fkLookup) {
        if (field->KeyFields().isEmpty())
            return false;
        checked = grid->dataSet()->FindField(field->KeyFields());
        if (!checked)
            return false;
    }
    if (checked->ReadOnly() || checked->FieldKind() != platform::fkData)
        return false;
    // A blob can be changed from the grid only if the field has a handler that turns text into its
    // value.
    if (checked->IsBlob() && !checked->OnSetText)
        return false;
    // A record that is just being inserted may be filled in even where the grid does not allow
    // updates.
    const bool updateAllowed
        = (grid->AllowedOperations & alopUpdate) || grid->dataSet()->State() == platform::dsInsert;
    return updateAllowed;
}

// The column's own rules give the first answer, which then goes to callGetCellParams along with
// the look of the cell; whatever readOnly holds afterwards decides. The font and colours serve
// only that call. With tryEdit the dataset is also put into edit mode, and a refusal there makes
// the answer false.
bool TGXColumn::CanModify(bool tryEdit)
{
    Field *checked = nullptr;
    bool allowed = permittedToModify(checked);
    TTsCustomDBGrid *grid = GetGrid();
    bool readOnly = !allowed;
    if (grid) {
        QFont font = Font();
        TColor fontColor = clWindowText;
        TColor background = Color();
        grid->callGetCellParams(this, font, fontColor, background, readOnly, gdFocused);
    }
    bool result = !readOnly;
    if (tryEdit && result && grid) {
        result = grid->dataLink()->Edit();
        if (result)
            grid->dataLink()->Modified();
    }
    return result;
}

TCheckBoxState TGXColumn::GetCheckBoxState() const
{
    Field *field = GetField();
    if (!field)
        return cbUnchecked;
    // An empty field is the third state, neither checked nor unchecked.
    if (field->IsNull())
        return cbGrayed;
    if (field->DataType() == platform::ftBoolean)
        return field->AsBoolean() ? cbChecked : cbUnchecked;
    const QString text = field->Text();
    // Text that matches nothing stays grayed. The first key means checked and the second
    // unchecked; ValueChecked and ValueUnchecked are tested afterwards and override them. With
    // keys "Y;1" and "N;0" the text 1 is checked.
    TCheckBoxState state = cbGrayed;
    const QStringList keys = KeyList();
    if (!keys.isEmpty() && matchesList(keys.at(0), text))
        state = cbChecked;
    else if (keys.size() >= 2 && matchesList(keys.at(1), text))
        state = cbUnchecked;
    if (matchesList(ValueChecked, text))
        state = cbChecked;
    else if (matchesList(ValueUnchecked, text))
        state = cbUnchecked;
    return state;
}

// Only the first alternative is written: with ValueChecked "Y;Yes" the field gets Y, though
// GetCheckBoxState accepts both. The dataset must already be in edit mode, which SetNextFieldValue
// sees to.
void TGXColumn::SetCheckBoxState(TCheckBoxState state)
{
    Field *field = GetField();
    if (!field)
        return;
    if (state == cbGrayed)
        field->Clear();
    else if (field->DataType() == platform::ftBoolean)
        field->setAsBoolean(state == cbChecked);
    else
        field->setText((state == cbChecked ? ValueChecked : ValueUnchecked).section(QLatin1Char(';'), 0, 0));
}

// Moves the value one step in the way that suits the column: a check box flips, a list or lookup
// goes to its neighbour and wraps round, a number has the step added. The checks and Edit come
// first, so a column that may not change leaves the dataset alone. For lists and lookups only the
// sign of the step counts, and 0 goes backward.
void TGXColumn::SetNextFieldValue(double step)
{
    if (m_displayStyle != dsCheckBoxes && !DblClickNextValue)
        return;
    Field *target = nullptr;
    if (!permittedToModify(target))
        return;
    TTsCustomDBGrid *grid = GetGrid();
    if (!grid || !grid->dataLink()->Edit())
        return;
    grid->dataLink()->Modified();
    Field *field = GetField();
    if (m_displayStyle == dsCheckBoxes) {
        // A grayed box becomes checked, since anything other than checked turns into checked.
        SetCheckBoxState(GetCheckBoxState() == cbChecked ? cbUnchecked : cbChecked);
        return;
    }
    const TGXColumnType type = GetColumnType();
    // Any positive step is a step forward, whatever the column's increment.
    const bool forward = step > 0;
    if (type == ctKeyPickList || type == ctKeyImageList || type == ctPickList) {
        const QStringList list = type == ctPickList ? PickList() : KeyList();
        const int n = int(list.size());
        if (n == 0)
            return;
        // Both ends wrap, and text that is not in the list enters at an end: with A, B and C,
        // forward from C or from unknown text gives A, backward from A or from unknown text gives
        // C.
        const int i = indexOfIgnoreCase(list, field->Text());
        QString next;
        if ((i == -1 || i == n - 1) && forward)
            next = list.at(0);
        else if ((i == -1 || i == 0) && !forward)
            next = list.at(n - 1);
        else
            next = list.at(forward ? i + 1 : i - 1);
        field->setText(next);
        return;
    }
    if (type == ctLookupField) {
        platform::DataSet *lookup = field->LookupDataSet();
        if (!lookup || !target)
            return;
        // Locate puts the lookup dataset on the current key, and the step is made from there. An
        // empty or unknown key begins at the first record in either direction. This moves the
        // lookup dataset's own cursor.
        if (target->IsNull() || !lookup->Locate(field->LookupKeyFields(), target->AsVariant()))
            lookup->First();
        else if (forward) {
            if (lookup->Eof())
                lookup->First();
            else {
                lookup->Next();
                if (lookup->Eof())
                    lookup->First();
            }
        } else {
            if (lookup->Bof())
                lookup->Last();
            else {
                lookup->Prior();
                if (lookup->Bof())
                    lookup->Last();
            }
        }
        // The key of the record reached goes into the key field, not into the lookup field.
        target->setText(lookup->FieldByName(field->LookupKeyFields())->Text());
        return;
    }
    if (isNumericType(field->DataType())) {
        const double value = (field->IsNull() ? 0.0 : field->AsFloat()) + step;
        // A database error keeps the old value and goes to the caller, who reports it.
        if (field->DataType() == platform::ftFloat || field->DataType() == platform::ftCurrency
            || field->DataType() == platform::ftBCD)
            field->setAsFloat(value);
        else {
            // A result outside the 32-bit range is dropped: 2147483647 plus 1 leaves the field as
            // it was. Otherwise the sum is rounded to a whole number, so 5 + 0.4 stays 5.
            if (value > 2147483647.0 || value < -2147483648.0)
                return;
            field->setAsVariant(QVariant(qlonglong(std::llround(value))));
        }
    }
}

void TGXColumn::RestoreDefaults()
{
    const bool fontAssigned = m_assigned & cvFont;
    // The title goes first because it reads its font bit from m_assigned, which the next line
    // empties.
    m_title->RestoreDefaults();
    m_assigned = {};
    m_pickList.reset();
    m_buttonStyle = cbsAuto;
    Changed(fontAssigned);
    m_keyList.reset();
}

// Starts from the defaults so that properties the source has not assigned follow the field or grid
// here too. The field name comes before the other properties, since the setters compare with
// defaults that depend on the field. The update bracket turns the many changes into one, and the
// catch keeps its count balanced. Visibility and the width limits are not copied; customize
// carries them over itself.
void TGXColumn::Assign(const TGXColumn &source)
{
    if (m_collection)
        m_collection->BeginUpdate();
    try {
        RestoreDefaults();
        setFieldName(source.m_fieldName);
        if (source.m_assigned & cvColor)
            setColor(source.m_color);
        if (source.m_assigned & cvWidth)
            SetWidth(source.m_width);
        if (source.m_assigned & cvFont)
            setFont(source.m_font);
        if (source.m_assigned & cvImeMode)
            SetImeMode(source.m_imeMode);
        if (source.m_assigned & cvImeName)
            SetImeName(source.m_imeName);
        if (source.m_assigned & cvAlignment)
            SetAlignment(source.m_alignment);
        if (source.m_assigned & cvReadOnly)
            SetReadOnly(source.m_readOnly);
        m_title->Assign(*source.m_title);
        DropDownRows = source.DropDownRows;
        setButtonStyle(source.m_buttonStyle);
        setPickList(source.m_pickList.get());
        PopupMenu = source.PopupMenu;
        autoFitBaseWidth = source.autoFitBaseWidth;
        m_autoFit = source.m_autoFit;
        if (source.m_assigned & cvWordWrap)
            SetWordWrap(source.m_wordWrap);
        setEndEllipsis(source.m_endEllipsis);
        setDropDownWidth(source.m_dropDownWidth);
        if (source.m_assigned & cvLookupDisplayFields)
            SetLookupDisplayFields(source.m_lookupDisplayFields);
        setAutoDropDown(source.m_autoDropDown);
        setAlwaysShowEditor(source.m_alwaysShowEditor);
        // Word wrap is copied as it takes effect in the source, assigned or not, and pinned. The
        // copy then no longer follows its field's type.
        m_wordWrap = source.WordWrap();
        m_assigned |= cvWordWrap;
        setKeyList(source.m_keyList.get());
        Increment = source.Increment;
        ToolTips = source.ToolTips;
        // Has to precede SetShowCalcValue, which refuses a column without a calculation type.
        CalcType = source.CalcType;
        if (source.m_showCalcValue)
            SetShowCalcValue(true);
        SetDisplayStyle(source.m_displayStyle);
        Tag = source.Tag;
    } catch (...) {
        if (m_collection)
            m_collection->EndUpdate();
        throw;
    }
    if (m_collection)
        m_collection->EndUpdate();
}

// ---------------------------------------------------------------- TPassthroughColumn

std::unique_ptr<TGXColumnTitle> TPassthroughColumn::CreateTitle()
{
    return std::make_unique<TPassthroughColumnTitle>(this);
}

// With active data the field holds the alignment and DefaultAlignment reads it back, so no bit is
// set here. The change shows wherever that field's alignment is used.
void TPassthroughColumn::SetAlignment(TAlignment value)
{
    TTsCustomDBGrid *grid = GetGrid();
    Field *field = GetField();
    if (grid && grid->dataLink()->Active() && field) {
        field->setAlignment(qtFromAlignment(value));
        Changed(false);
        return;
    }
    TGXColumn::SetAlignment(value);
}

void TPassthroughColumn::SetReadOnly(bool value)
{
    TTsCustomDBGrid *grid = GetGrid();
    Field *field = GetField();
    if (grid && grid->dataLink()->Active() && field) {
        field->setReadOnly(value);
        return;
    }
    TGXColumn::SetReadOnly(value);
}

// A passthrough column stands for its field, so changing the field drops everything assigned
// before, and without a field the name goes as well.
void TPassthroughColumn::SetField(Field *value)
{
    TGXColumn::SetField(value);
    if (!value)
        m_fieldName.clear();
    RestoreDefaults();
    autoFitBaseWidth = Width();
}

// Turns pixels back into the field's display width, roughly the reverse of DefaultWidth. With
// digits of 7 pixels, an average width of 6 and a value of 74, this is (3 + 74 - 3) / 7 = 10
// characters. The lower bound of 1 keeps a font without a digit width from dividing by zero.
void TPassthroughColumn::SetWidth(int value)
{
    TTsCustomDBGrid *grid = GetGrid();
    Field *field = GetField();
    if (grid && field) {
        const QFontMetrics fm(Font());
        const int zero = std::max(1, fm.horizontalAdvance(QLatin1Char('0')));
        field->setDisplayWidth((fm.averageCharWidth() / 2 + value - 3) / zero);
    }
    // While the layout comes from the dataset the field's display width is enough, and pinning the
    // width would stop the column from following it.
    if (grid && grid->layoutFromDataSet() && !(m_assigned & cvWidth))
        return;
    TGXColumn::SetWidth(value);
}

// ---------------------------------------------------------------- TGXDBGridColumns

TGXDBGridColumns::TGXDBGridColumns(TTsCustomDBGrid *grid)
    : m_grid(grid)
{
}

TGXDBGridColumns::~TGXDBGridColumns()
{
    // Columns ask the grid about themselves while they go; the grid is going too.
    m_grid = nullptr;
    for (auto &item : m_items)
        item->m_collection = nullptr;
    m_items.clear();
}

// The title is made before the column joins the list, so the layout that itemChanged may start
// finds it complete. The returned pointer belongs to the collection and stays valid when the
// vector grows, since the vector holds only the owners.
template<class T> T *TGXDBGridColumns::addItem()
{
    auto item = std::make_unique<T>(this);
    T *raw = item.get();
    raw->initTitle();
    m_items.push_back(std::move(item));
    itemChanged(nullptr, true);
    return raw;
}

TGXColumn *TGXDBGridColumns::Add()
{
    return addItem<TGXColumn>();
}

TPassthroughColumn *TGXDBGridColumns::AddPassthrough()
{
    return addItem<TPassthroughColumn>();
}

TGXColumn *TGXDBGridColumns::GetColumn(int index) const
{
    if (index < 0 || index >= Count())
        RaiseGridError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_items[size_t(index)].get();
}

int TGXDBGridColumns::IndexOf(const TGXColumn *column) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == column)
            return int(i);
    return -1;
}

// Unlike GetColumn, an index out of range is ignored. The grid's list of sorted columns holds
// plain pointers, so the column has to leave it before it is destroyed.
void TGXDBGridColumns::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    TGXColumn *column = m_items[size_t(index)].get();
    if (m_grid) {
        m_grid->sortMarkedColumns().removeAll(column);
    }
    m_items.erase(m_items.begin() + index);
    itemChanged(nullptr, true);
}

void TGXDBGridColumns::Clear()
{
    if (m_items.empty())
        return;
    BeginUpdate();
    if (m_grid)
        m_grid->sortMarkedColumns().clear();
    m_items.clear();
    EndUpdate();
}

void TGXDBGridColumns::customize()
{
    // Columns made from fields follow the field order on every layout pass; a column the
    // user moves keeps its place only among columns of the user's, so they become such.
    BeginUpdate();
    // Each replacement is built outside m_items, where its Index() is -1. The update bracket
    // therefore has to be open, so that its changes are only noted and not applied to a grid
    // column.
    std::vector<std::unique_ptr<TGXColumn>> items;
    for (auto &old : m_items) {
        auto column = std::make_unique<TGXColumn>(this);
        column->initTitle();
        column->Assign(*old);
        // These go straight to the members because Assign leaves them out, and the limits must be
        // in place before SetWidth applies them.
        column->m_visible = old->m_visible;
        column->m_minWidth = old->m_minWidth;
        column->m_maxWidth = old->m_maxWidth;
        // A width that came from the field is pinned only if the new column would come out
        // different.
        if (old->m_assigned & cvWidth || old->Width() != column->Width())
            column->SetWidth(old->Width());
        column->autoFitBaseWidth = old->autoFitBaseWidth;
        items.push_back(std::move(column));
    }
    // The list still points at columns that the next step destroys, so it is emptied before and
    // set up again after.
    if (m_grid)
        m_grid->sortMarkedColumns().clear();
    m_items = std::move(items);
    if (m_grid)
        m_grid->SetSortMarkedColumns();
    // Exchanging the vector reports nothing by itself; the flag makes sure that the closing
    // EndUpdate lays the grid out.
    m_pendingUpdate = true;
    EndUpdate();
}

// A bad source index is ignored, while the target is clamped to the ends. The column ends up at
// `to` in both directions: moving A from 0 to 2 in A, B, C gives B, C, A.
void TGXDBGridColumns::Move(int from, int to)
{
    if (from < 0 || from >= Count())
        return;
    to = std::clamp(to, 0, Count() - 1);
    if (from == to)
        return;
    // The layout pass itself may reorder passthrough columns without making them the user's.
    // Otherwise customize replaces all the column objects, so pointers taken before the move are
    // no longer valid; the order stays, and so does the meaning of `from`.
    if (m_items[size_t(from)]->isPassthrough() && !(m_grid && m_grid->layoutRunning()))
        customize();
    auto item = std::move(m_items[size_t(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(item));
    itemChanged(nullptr, true);
}

void TGXDBGridColumns::Assign(const TGXDBGridColumns &source)
{
    BeginUpdate();
    try {
        m_items.clear();
        if (m_grid)
            m_grid->sortMarkedColumns().clear();
        for (int i = 0; i < source.Count(); ++i)
            Add()->Assign(*source.GetColumn(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The first column speaks for all, so plain and passthrough columns must not be mixed. An empty
// collection counts as default.
TDBGridColumnsState TGXDBGridColumns::State() const
{
    return (m_items.empty() || m_items.front()->isPassthrough()) ? csDefault : csCustomized;
}

// Going to customized makes a plain column for each field of the dataset; going back to default
// removes the columns.
void TGXDBGridColumns::SetState(TDBGridColumnsState value)
{
    if (value == State())
        return;
    if (value == csCustomized)
        RebuildColumns();
    else
        Clear();
}

void TGXDBGridColumns::RebuildColumns()
{
    platform::DataSet *ds = m_grid ? m_grid->dataSet() : nullptr;
    if (!ds) {
        Clear();
        return;
    }
    // Holds the grid's layout until all fields have their columns. The catch must end it too, or
    // the grid would stay held after an error.
    m_grid->BeginLayout();
    try {
        m_items.clear();
        m_grid->sortMarkedColumns().clear();
        for (Field *field : ds->fieldList())
            Add()->setFieldName(field->FieldName());
    } catch (...) {
        m_grid->EndLayout();
        throw;
    }
    m_grid->EndLayout();
}

void TGXDBGridColumns::RestoreDefaults()
{
    BeginUpdate();
    for (auto &item : m_items)
        item->RestoreDefaults();
    EndUpdate();
}

// Brackets can be nested, and the outermost one runs a single full update if anything was noted
// meanwhile. A surplus call does not take the count below zero.
void TGXDBGridColumns::EndUpdate()
{
    if (m_updateCount > 0)
        --m_updateCount;
    if (m_updateCount == 0 && m_pendingUpdate) {
        m_pendingUpdate = false;
        Update(nullptr);
    }
}

// Inside a bracket only the fact of a change is kept, not which column it was, so the later update
// covers the whole grid.
void TGXDBGridColumns::itemChanged(TGXColumn *item, bool allItems)
{
    if (m_updateCount > 0) {
        m_pendingUpdate = true;
        return;
    }
    Update(allItems ? nullptr : item);
}

// Brings the grid in line with one column, or with all of them when the item is null. Nothing
// happens without a grid or while it loads.
void TGXDBGridColumns::Update(TGXColumn *item)
{
    TTsCustomDBGrid *grid = m_grid;
    if (!grid || grid->isLoading())
        return;
    if (!item) {
        grid->LayoutChanged();
    } else {
        grid->invalidateColumn(item);
        const int raw = grid->DataToRawColumn(item->Index());
        if (!grid->AutoFitColWidths()) {
            // A hidden column keeps its place among the raw columns and gets width 0, or -1 when
            // column lines are drawn.
            const int want = item->Visible() ? item->Width() : ((grid->Options() & dgColLines) ? -1 : 0);
            if (raw < grid->ColCount() && grid->ColWidths(raw) != want)
                grid->setColWidthsRaw(raw, want);
        } else if (grid->MultiTitle()) {
            grid->LayoutChanged();
        } else if (raw < grid->ColCount() && grid->ColWidths(raw) != -1) {
            // A width set in a fitted grid is turned back into a base width, and the next column
            // gives or takes the difference. With base 100, a shown width of 80 and a new width of
            // 120, the base becomes 100 * 120 / 80 = 150, and a neighbour with base 90 drops to
            // 40. The neighbour stops at 0.
            const int gridWidth = grid->ColWidths(raw);
            const int oldBase = item->autoFitBaseWidth;
            const int newBase
                = gridWidth == 0 ? -1 : int(std::lround(double(oldBase) * item->Width() / gridWidth));
            item->autoFitBaseWidth = newBase;
            const int index = item->Index();
            if (index + 1 < Count()) {
                TGXColumn *next = m_items[size_t(index + 1)].get();
                next->autoFitBaseWidth = std::max(0, next->autoFitBaseWidth + oldBase - newBase);
            }
            grid->LayoutChanged();
        }
    }
    // The current cell must not stay in a hidden column, so it goes to the first visible one if
    // there is any.
    if (grid->SelectedIndex() >= 0 && grid->SelectedIndex() < Count()
        && !GetColumn(grid->SelectedIndex())->Visible() && !grid->visibleColumns().isEmpty())
        grid->SetSelectedIndex(grid->visibleColumns().first()->Index());
    grid->LayoutChanged();
}

// Streaming: the collection as JSON, one object per column with its stored properties.

void TGXDBGridColumns::SaveToStream(QIODevice &stream) const
{
    // Writes mostly what was assigned; a missing entry makes the column follow its default again
    // after loading. A new property needs an entry here and a reader under the same key in
    // LoadFromStream. Enumerations are written as numbers, so changing their order would change
    // the meaning of saved streams.
    QJsonArray items;
    for (const auto &item : m_items) {
        const TGXColumn &c = *item;
        QJsonObject o;
        o[QStringLiteral("FieldName")] = c.FieldName();
        if (c.m_assigned & cvWidth)
            o[QStringLiteral("Width")] = c.m_width;
        if (c.m_assigned & cvAlignment)
            o[QStringLiteral("Alignment")] = int(c.m_alignment);
        if (c.m_assigned & cvColor)
            o[QStringLiteral("Color")] = c.m_color;
        if (c.m_assigned & cvReadOnly)
            o[QStringLiteral("ReadOnly")] = c.m_readOnly;
        if (c.m_assigned & cvFont)
            o[QStringLiteral("Font")] = c.m_font.toString();
        if (c.m_assigned & cvWordWrap)
            o[QStringLiteral("WordWrap")] = c.m_wordWrap;
        if (c.m_title->isCaptionStored())
            o[QStringLiteral("Title.Caption")] = c.m_title->m_caption;
        if (c.m_assigned & cvTitleAlignment)
            o[QStringLiteral("Title.Alignment")] = int(c.m_title->m_alignment);
        if (c.m_assigned & cvTitleColor)
            o[QStringLiteral("Title.Color")] = c.m_title->m_color;
        if (c.m_title->m_sortMarker != smNone)
            o[QStringLiteral("Title.SortMarker")] = int(c.m_title->m_sortMarker);
        if (!c.m_visible)
            o[QStringLiteral("Visible")] = false;
        if (c.m_displayStyle != dsNormal)
            o[QStringLiteral("DisplayStyle")] = int(c.m_displayStyle);
        if (c.CalcType != ctNone)
            o[QStringLiteral("CalcType")] = int(c.CalcType);
        if (c.m_keyList)
            o[QStringLiteral("KeyList")] = QJsonArray::fromStringList(*c.m_keyList);
        if (c.m_pickList)
            o[QStringLiteral("PickList")] = QJsonArray::fromStringList(*c.m_pickList);
        o[QStringLiteral("Tag")] = c.Tag;
        items.append(o);
    }
    QJsonObject root;
    root[QStringLiteral("class")] = QStringLiteral("TColumnsWrapper");
    root[QStringLiteral("Columns")] = items;
    stream.write(QJsonDocument(root).toJson());
}

void TGXDBGridColumns::LoadFromStream(QIODevice &stream)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(stream.readAll(), &error);
    if (doc.isNull()
        || doc.object().value(QStringLiteral("class")).toString() != QLatin1String("TColumnsWrapper"))
        RaiseGridError(QStringLiteral("Invalid column stream"));
    // Read into a fresh collection first so a bad stream changes nothing.
    TGXDBGridColumns loaded(nullptr);
    for (const QJsonValue &v : doc.object().value(QStringLiteral("Columns")).toArray()) {
        const QJsonObject o = v.toObject();
        TGXColumn *c = loaded.Add();
        // Set directly because the temporary collection has no grid, and so no dataset to find the
        // field in.
        c->m_fieldName = o.value(QStringLiteral("FieldName")).toString();
        if (o.contains(QStringLiteral("Width")))
            c->SetWidth(o.value(QStringLiteral("Width")).toInt());
        if (o.contains(QStringLiteral("Alignment")))
            c->SetAlignment(TAlignment(o.value(QStringLiteral("Alignment")).toInt()));
        if (o.contains(QStringLiteral("Color")))
            c->setColor(o.value(QStringLiteral("Color")).toInt());
        if (o.contains(QStringLiteral("ReadOnly")))
            c->SetReadOnly(o.value(QStringLiteral("ReadOnly")).toBool());
        if (o.contains(QStringLiteral("Font"))) {
            QFont f;
            f.fromString(o.value(QStringLiteral("Font")).toString());
            c->setFont(f);
        }
        if (o.contains(QStringLiteral("WordWrap")))
            c->SetWordWrap(o.value(QStringLiteral("WordWrap")).toBool());
        if (o.contains(QStringLiteral("Title.Caption")))
            c->Title()->SetCaption(o.value(QStringLiteral("Title.Caption")).toString());
        if (o.contains(QStringLiteral("Title.Alignment")))
            c->Title()->setAlignment(TAlignment(o.value(QStringLiteral("Title.Alignment")).toInt()));
        if (o.contains(QStringLiteral("Title.Color")))
            c->Title()->setColor(o.value(QStringLiteral("Title.Color")).toInt());
        // Stored without SetSortMarker, as there is no grid to keep an order for. The places are
        // given out when Assign copies the titles into the real collection, in column order.
        if (o.contains(QStringLiteral("Title.SortMarker")))
            c->Title()->m_sortMarker = TGXSortMarker(o.value(QStringLiteral("Title.SortMarker")).toInt());
        // Only hidden columns are written with this entry, so a missing one means visible.
        c->m_visible = o.value(QStringLiteral("Visible")).toBool(true);
        if (o.contains(QStringLiteral("DisplayStyle")))
            c->SetDisplayStyle(TGXDisplayStyle(o.value(QStringLiteral("DisplayStyle")).toInt()));
        c->CalcType = TGXCalcType(o.value(QStringLiteral("CalcType")).toInt());
        if (o.contains(QStringLiteral("KeyList"))) {
            QStringList list;
            for (const QJsonValue &s : o.value(QStringLiteral("KeyList")).toArray())
                list.append(s.toString());
            c->setKeyList(&list);
        }
        if (o.contains(QStringLiteral("PickList"))) {
            QStringList list;
            for (const QJsonValue &s : o.value(QStringLiteral("PickList")).toArray())
                list.append(s.toString());
            c->setPickList(&list);
        }
        c->Tag = o.value(QStringLiteral("Tag")).toInt();
    }
    // The outer bracket keeps the grid from being laid out between the copy and the visibility
    // that follows it.
    BeginUpdate();
    try {
        Assign(loaded);
        // A column's own Assign leaves these alone; a stream must bring them back too.
        for (int i = 0; i < Count(); ++i)
            m_items[size_t(i)]->m_visible = loaded.m_items[size_t(i)]->m_visible;
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// An existing file is emptied when it is opened. A file that cannot be opened is reported before
// anything is written.
void TGXDBGridColumns::SaveToFile(const QString &fileName) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        RaiseGridError(QStringLiteral("Cannot create file \"%1\"").arg(fileName));
    SaveToStream(file);
}

void TGXDBGridColumns::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        RaiseGridError(QStringLiteral("Cannot open file \"%1\"").arg(fileName));
    LoadFromStream(file);
}

} // namespace widgets
