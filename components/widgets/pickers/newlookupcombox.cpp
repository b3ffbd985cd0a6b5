/*
 * The combo keeps three things in step: the visible entries, a parallel array of codes and the
 * field behind the data link. AddListsString fills entries and codes from the list dataset, and
 * DataChange selects the entry that matches the field. A user's choice runs through Change, which
 * puts the link into edit state and marks it modified; leaving the combo then has the link update
 * the record, with UpdateData storing the code or name. Two leading entries, when enabled, shift
 * entry indexes against code indexes by leadingCount().
 */
#include "components/widgets/pickers/newlookupcombox.h"

#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/exception.h"
#include "platform/ui/messagebox.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace widgets {

const QString TTSDBNewLookupCombox::MessageCaption = QStringLiteral("Warning: TSDBNewLookupComboxBox ");

namespace {

// Decides which code array is used: these types are read as 64-bit integers, and a code field of
// another type is kept as text.
bool isIntegerType(platform::TFieldType t)
{
    switch (t) {
    case platform::ftSmallint:
    case platform::ftInteger:
    case platform::ftWord:
    case platform::ftLargeint:
    case platform::ftAutoInc:
        return true;
    default:
        return false;
    }
}

} // namespace

// Draws the add-new and find entries as "<caption...>", an empty find entry as a line.
class TTSDBNewLookupCombox::ItemDelegate : public QStyledItemDelegate
{
public:
    explicit ItemDelegate(TTSDBNewLookupCombox *combo)
        : QStyledItemDelegate(combo)
        , m_combo(combo)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Only rows 0 and 1 are special, and only while the leading entries are enabled. The
        // brackets are painted, not stored: an AddNewName of "New" shows as "<New...>" while the
        // item text stays "New".
        if (!m_combo->IsWithAddNew || index.row() > 1) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(r, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QString text = index.data().toString();
        if (index.row() == 1 && m_combo->FindName.isEmpty()) {
            const int y = (r.top() + r.bottom() + 1) / 2;
            painter->drawLine(r.left(), y, r.right(), y);
            return;
        }
        painter->drawText(r.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
            QLatin1Char('<') + text + QStringLiteral("...>"));
    }

private:
    TTSDBNewLookupCombox *m_combo;
};

TTSDBNewLookupCombox::TTSDBNewLookupCombox(QWidget *parent)
    : QComboBox(parent)
    , m_dataLink(std::make_unique<platform::FieldDataLink>())
{
    setMaxVisibleItems(14);
    setItemDelegate(new ItemDelegate(this));
    m_dataLink->OnDataChange = [this](platform::FieldDataLink &) { DataChange(); };
    m_dataLink->OnUpdateData = [this](platform::FieldDataLink &) { UpdateData(); };
    // The activated signal comes from user interaction, not from setCurrentIndex, so selecting by
    // code does not by itself run Change.
    connect(this, &QComboBox::activated, this, [this](int) { Change(); });
}

TTSDBNewLookupCombox::~TTSDBNewLookupCombox()
{
    // The callbacks hold this object, so they are dropped before the link is detached; otherwise
    // detaching could call DataChange on a combo being destroyed.
    m_dataLink->OnDataChange = nullptr;
    m_dataLink->OnUpdateData = nullptr;
    m_dataLink->setDataSource(nullptr);
}

platform::DataSource *TTSDBNewLookupCombox::GetDataSource() const
{
    return m_dataLink->dataSource();
}

void TTSDBNewLookupCombox::SetDataSource(platform::DataSource *source)
{
    m_dataLink->setDataSource(source);
    DataChange();
}

QString TTSDBNewLookupCombox::GetDataField() const
{
    return m_dataLink->FieldName();
}

void TTSDBNewLookupCombox::SetDataField(const QString &name)
{
    m_dataLink->setFieldName(name);
    DataChange();
}

platform::Field *TTSDBNewLookupCombox::GetField() const
{
    return m_dataLink->field();
}

// For selections that are not a user's choice: while m_quiet is set Change returns at once, so
// neither the field nor the OnChange handler is touched. The flag is cleared, not restored, so
// calls must not be nested inside another quiet section.
void TTSDBNewLookupCombox::setIndexQuietly(int index)
{
    m_quiet = true;
    setCurrentIndex(index);
    m_quiet = false;
}

// The old entries are removed before the checks, so a false return leaves the combo empty. A
// dataset that was closed is opened for the load and closed again on the way out; one that was
// open stays open on its record.
bool TTSDBNewLookupCombox::AddListsString()
{
    m_quiet = true;
    clear();
    m_quiet = false;
    if (!ListDataSet || ListNameField.isEmpty() || (!IsSaveList && ListDataField.isEmpty())) {
        platform::MessageBox(QStringLiteral("Required paramator not valid!"), MessageCaption, platform::MB_OK);
        return false;
    }
    const bool openedHere = !ListDataSet->Active();
    if (openedHere)
        ListDataSet->Open();
    platform::Field *name = ListDataSet->FindField(ListNameField);
    platform::Field *code = IsSaveList ? nullptr : ListDataSet->FindField(ListDataField);
    if (!name || (!IsSaveList && !code)) {
        if (openedHere)
            ListDataSet->Close();
        platform::MessageBox(QStringLiteral("List Field or list Data Field not valid!"), MessageCaption, platform::MB_OK);
        return false;
    }
    QStringList names;
    // The code arrays get one slot per record actually read, whatever the dataset reports.
    m_intData.clear();
    m_strData.clear();
    if (code)
        m_intCodes = isIntegerType(code->DataType());
    {
        // Names and codes are appended in the same pass, which keeps code i belonging to name i.
        const platform::TBookmarkStr mark = ListDataSet->Bookmark();
        ListDataSet->DisableControls();
        ListDataSet->First();
        while (!ListDataSet->Eof()) {
            names.append(name->DisplayText());
            if (code) {
                if (m_intCodes)
                    m_intData.append(code->AsLargeInt());
                else
                    m_strData.append(code->AsString());
            }
            ListDataSet->Next();
        }
        // The position is put back before the controls are enabled again, so that linked controls
        // do not see the scan's last position. A dataset opened here has no position worth
        // keeping.
        if (!openedHere && ListDataSet->BookmarkValid(mark))
            ListDataSet->setBookmark(mark);
        ListDataSet->EnableControls();
    }
    if (IsWithAddNew) {
        // Prepending the find entry first leaves the add-new entry at row 0 and find at row 1, the
        // rows that Change and the delegate test for.
        names.prepend(FindName);
        names.prepend(AddNewName);
    }
    m_quiet = true;
    addItems(names);
    m_quiet = false;
    if (openedHere)
        ListDataSet->Close();
    // Clearing the list lost the selection; this finds the field's value again among the new
    // entries.
    DataChange();
    return true;
}

bool TTSDBNewLookupCombox::startEdit()
{
    // Entering edit state reports a record change: the choice being made must stay.
    m_startingEdit = true;
    const bool editing = m_dataLink->Edit();
    m_startingEdit = false;
    return editing;
}

// Brings the selection in line with the field. A missing or null field leaves nothing selected.
void TTSDBNewLookupCombox::DataChange()
{
    if (m_startingEdit)
        return;
    platform::Field *f = m_dataLink->field();
    if (f && !f->IsNull()) {
        SetData(f);
        return;
    }
    setIndexQuietly(-1);
    m_lastIndex = -1;
}

void TTSDBNewLookupCombox::SetData(platform::Field *field)
{
    if (IsSaveList)
        SetListStrData(field->AsString());
    else if (m_intCodes)
        SetIntItemData(field->AsLargeInt());
    else
        SetStrItemData(field->AsString());
    // Change compares against this index, so an entry that came from the field does not count as a
    // user's edit. It is -1 when the value is not in the list.
    m_lastIndex = currentIndex();
}

void TTSDBNewLookupCombox::UpdateData()
{
    platform::Field *f = m_dataLink->field();
    if (!f)
        return;
    const int index = currentIndex();
    const int k = leadingCount();
    // Covers both no selection (-1) and the two leading entries, which have no code: the field
    // becomes null.
    if (index < k) {
        f->Clear();
        return;
    }
    if (IsSaveList)
        f->setAsString(itemText(index));
    else if (m_intCodes)
        f->setAsLargeInt(GetIntItemData());
    else
        f->setAsString(GetStrItemData());
}

qint64 TTSDBNewLookupCombox::GetIntItemData() const
{
    // With two leading entries, combo index 4 stands for code 2. The checks below return NoIntCode
    // for no selection, a leading entry, list mode or text codes.
    const int entry = currentIndex() - leadingCount();
    if (entry < 0 || IsSaveList || !m_intCodes || entry >= m_intData.size())
        return NoIntCode;
    return m_intData.at(entry);
}

QString TTSDBNewLookupCombox::GetStrItemData() const
{
    const int entry = currentIndex() - leadingCount();
    if (entry < 0 || IsSaveList || m_intCodes || entry >= m_strData.size())
        return {};
    return m_strData.at(entry);
}

void TTSDBNewLookupCombox::SetIntItemData(qint64 value)
{
    // Deselecting first means an unknown code ends with no selection instead of the previous
    // entry. With codes 10, 20, 30 and two leading entries, value 20 is found at 1 and selects
    // index 3; of duplicate codes the first one wins.
    setIndexQuietly(-1);
    const int entry = int(m_intData.indexOf(value));
    if (m_intCodes && entry >= 0)
        setIndexQuietly(entry + leadingCount());
}

void TTSDBNewLookupCombox::SetStrItemData(const QString &value)
{
    setIndexQuietly(-1);
    const int entry = int(m_strData.indexOf(value));
    if (!m_intCodes && entry >= 0)
        setIndexQuietly(entry + leadingCount());
}

void TTSDBNewLookupCombox::SetListStrData(const QString &value)
{
    // In list mode the name itself is the value, so the item texts are compared, case-sensitively,
    // and the first equal one is selected.
    setIndexQuietly(-1);
    for (int i = 0; i < count(); ++i) {
        if (itemText(i) == value) {
            setIndexQuietly(i);
            return;
        }
    }
}

// The leading entries are commands, not values: the previous selection is put back before their
// handlers run. Any other entry goes on to the comparison with m_lastIndex, which decides whether
// the field needs editing.
void TTSDBNewLookupCombox::Change()
{
    if (m_quiet)
        return;
    if (IsWithAddNew && currentIndex() == 1) {
        setIndexQuietly(m_lastIndex);
        if (OnChange)
            OnChange(this);
        if (!FindName.isEmpty() && OnFindItem)
            OnFindItem(this);
        return;
    }
    if (IsWithAddNew && currentIndex() == 0) {
        setIndexQuietly(m_lastIndex);
        if (OnAddNew) {
            qint64 intVal = 0;
            QString strVal;
            bool success = false;
            OnAddNew(this, intVal, strVal, success);
            // Reloading sets m_lastIndex from the field through DataChange. The new entry is then
            // selected without touching m_lastIndex, and that difference is what makes the
            // comparison below treat it as an edit.
            if (success && AddListsString()) {
                if (IsSaveList)
                    SetListStrData(strVal);
                else if (m_intCodes)
                    SetIntItemData(intVal);
                else
                    SetStrItemData(strVal);
            }
        }
    }
    // Choosing the same entry again does not put the dataset into edit state. Modified sets the
    // mark that focusOutEvent checks before updating the record.
    if (!IsReadOnly && currentIndex() != m_lastIndex && startEdit())
        m_dataLink->Modified();
    m_lastIndex = currentIndex();
    if (OnChange)
        OnChange(this);
}

void TTSDBNewLookupCombox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        setIndexQuietly(-1);
        Change();
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Moving the focus on also stores a pending choice, through focusOutEvent.
        focusNextChild();
        event->accept();
        return;
    }
    // Edit state is entered before the base class handles a key that carries text, since such a
    // key can select another entry. Keys without text, such as the arrows, reach edit state
    // through Change if they alter the selection.
    if (!IsReadOnly && !m_dataLink->Editing() && event->text().size() > 0)
        startEdit();
    QComboBox::keyPressEvent(event);
}

void TTSDBNewLookupCombox::focusInEvent(QFocusEvent *event)
{
    // A read-only combo never keeps the focus.
    if (IsReadOnly) {
        focusNextChild();
        return;
    }
    QComboBox::focusInEvent(event);
}

void TTSDBNewLookupCombox::focusOutEvent(QFocusEvent *event)
{
    // An unmodified link is left alone, so merely passing through the combo writes nothing.
    if (!IsReadOnly && m_dataLink->isModified()) {
        try {
            m_dataLink->UpdateRecord();
        } catch (const platform::Exception &e) {
            // An event handler must not let the error out: the combo keeps the focus and
            // the error is shown, as the application's handler would.
            setFocus();
            platform::ShowMessage(e.message());
            return;
        }
    }
    QComboBox::focusOutEvent(event);
}

void TTSDBNewLookupCombox::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    if (!IsBottomLine)
        return;
    // Draws over the frame the base class has just painted: the left and top edges are covered in
    // the button colour, and a black line is left along the bottom. That line stops 20 pixels
    // short of the right edge, so in a combo 120 wide it ends at x = 100.
    QPainter p(this);
    const int l = 0;
    const int t = 0;
    const int r = width();
    const int b = height();
    const QColor c = palette().color(QPalette::Button);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(r - 1, t, r - 1, b - 1);
    p.drawLine(l, b - 2, r, b - 2);
    p.setPen(QPen(c, 3));
    p.drawPolyline(QPolygon({ QPoint(l, b - 1), QPoint(l, t), QPoint(r - 1, t) }));
    p.setPen(QPen(c, 1));
    p.drawLine(l, b - 2, r, b - 2);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(l, b - 1, r - 20, b - 1);
}

} // namespace widgets
