/*
 * Follows a data-entry form through an event filter and applies the host's rules to it. The
 * constructor sizes the form, logs the opening and wires its lookup combos; after that eventFilter
 * takes the module id and privileges, switches the edit menu, places the form when shown and marks
 * it for deletion on close. Combo clicks arrive at ButtonClick, which works out the button code
 * and passes it on with the module id. The form is held by a QPointer that turns null when the
 * form goes, so the code tests it before use.
 */
#include "corelinkforms/bootunit.h"

#include "components/widgets/pickers/exlookupcombox.h"
#include "corelink/globals.h"
#include "corelink/interfaceregistry.h"
#include "corelink/oprlog.h"
#include "corelink/privileges.h"
#include "corelink/tsparams.h"
#include "corelinkforms/addnewdlg.h"
#include "corelinkforms/formevents.h"
#include "corelinkforms/formregistry.h"
#include "platform/ui/application.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QWidget>

namespace corelink {

using namespace widgets;

namespace {

constexpr int LogOpened = 200;
constexpr int LogClosed = 201;

const QString addNewText = QStringLiteral("新增");

// A combo left without buttons shows no panel.
void dropAddNewButton(TCustomTSExDBLookupCombox *combo)
{
    // Only the first button is examined; an add-new caption further along the list stays.
    QStringList buttons = combo->PBs();
    if (!buttons.isEmpty() && buttons.first().contains(addNewText))
        buttons.removeFirst();
    combo->SetPBs(buttons);
    if (buttons.isEmpty())
        combo->SetPBHeight(-1);
}

} // namespace

TBootUnitImpl::TBootUnitImpl(QWidget *form, std::function<bool()> showCheck)
    : m_showCheck(std::move(showCheck))
    , m_form(form)
{
    // Without a form m_hooked stays false, so the destructor logs no closing that had no opening.
    if (!form)
        return;
    m_hooked = true;
    // Kept because the form may be gone when the destructor logs; while the form lives, the
    // destructor takes the current title instead.
    m_caption = form->windowTitle();
    // A larger minimum of the form's own is kept: one asking 300 by 100 ends up with 300 by 160.
    form->setMinimumSize(std::max(form->minimumWidth(), MinWidth), std::max(form->minimumHeight(), MinHeight));
    if (form->width() < MinWidth || form->height() < MinHeight)
        form->resize(std::max(form->width(), MinWidth), std::max(form->height(), MinHeight));
    form->installEventFilter(this);
    WriteLog(u'T', LogOpened, u'T', m_caption, QString());
    prepareCombos();
}

TBootUnitImpl::~TBootUnitImpl()
{
    if (m_form) {
        m_form->removeEventFilter(this);
        m_caption = m_form->windowTitle();
    }
    if (m_hooked)
        WriteLog(u'T', LogClosed, u'T', m_caption, QString());
}

bool TBootUnitImpl::privilege(int action) const
{
    // Actions 1 to 7 map to indexes 0 to 6; any other number answers false. Until a module id
    // arrives all seven are false.
    return action >= 1 && action <= PrivilegeActionCount && m_privileges[size_t(action - 1)];
}

bool TBootUnitImpl::isMDIChild() const
{
    // QMdiArea wraps each form in a QMdiSubWindow, so an MDI child's direct parent is that frame,
    // not the area.
    return m_form && qobject_cast<QMdiSubWindow *>(m_form->parentWidget());
}

QList<QPixmap> TBootUnitImpl::imageList(const char *name) const
{
    return m_form ? m_form->property(name).value<QList<QPixmap>>() : QList<QPixmap>();
}

void TBootUnitImpl::prepareCombos()
{
    const bool allowAddNew = AccountBooksData.AllowComboAddNew;
    // Finds the combos that exist now; one added to the form later is not wired by this pass.
    const auto combos = m_form->findChildren<TCustomTSExDBLookupCombox *>();
    for (TCustomTSExDBLookupCombox *combo : combos) {
        if (ComponentTag(combo) == TagUntouched)
            continue;
        const QString name = combo->objectName();
        if (name != QLatin1String("StyledCombo")) {
            QPointer<TCustomTSExDBLookupCombox> guard(combo);
            combo->OnPBClick = [this, guard](QObject *, int index, const QString &caption) {
                if (guard)
                    ButtonClick(guard, index, caption);
            };
            combo->SetPBImages(imageList("ImageList1"));
        }
        // This combo keeps ImageList1 after losing its button, where the others change to
        // ImageList2, and the continue spares it the locate fields.
        if (name == QLatin1String("BatchComboBox")) {
            if (!allowAddNew && !combo->PBs().isEmpty()) {
                combo->SetPBImages(imageList("ImageList1"));
                dropAddNewButton(combo);
            }
            continue;
        }
        if (!allowAddNew && !combo->PBs().isEmpty()) {
            dropAddNewButton(combo);
            combo->SetPBImages(imageList("ImageList2"));
        }
        if (name != QLatin1String("CommodityComboBox")) {
            const TGXDBGridColumns &columns = combo->GetGridColumns();
            if (columns.Count() == 0)
                continue;
            // Each column gives its field name with a star, and the last one is added again with a
            // hash: columns Code and Name give Code*, Name*, Name#.
            QStringList fields;
            for (int i = 0; i < columns.Count(); ++i)
                fields << columns[i]->FieldName() + u'*';
            fields << columns[columns.Count() - 1]->FieldName() + u'#';
            combo->SetKeyDownLocateFields(fields);
        }
    }
}

void TBootUnitImpl::ButtonClick(TCustomTSExDBLookupCombox *combo, int index, const QString &caption)
{
    // With add, clear and find all present the index is the code. Once add is gone, clear arrives
    // as index 0, which would be taken for add; an unknown caption becomes -1, which does nothing.
    int code = index;
    if (!AccountBooksData.AllowComboAddNew) {
        // The add-new button was taken away, so indexes moved: go by caption.
        if (caption == QStringLiteral("置空"))
            code = 1;
        else if (caption == QStringLiteral("查找"))
            code = 2;
        else
            code = -1;
    }
    ProShowAddNewDlgByType(combo, code, caption, m_moduleID);
}

void TBootUnitImpl::SetEditMenuEnabled(bool enabled)
{
    struct Item
    {
        const char *name;
        bool editing; // follows the read-only flag
    };
    static const Item enabling[] = {{"InsertLineItem", true}, {"DeleteLineItem", true}, {"UpgItem", false},
        {"RefreshItem", false}, {"FirstItem", false}, {"PreviousItem", false}, {"NextItem", false},
        {"LastItem", false}, {"EditItem", true}, {"DeleteItem", true}};
    static const char *const disabling[] = {"InsertLineItem", "DeleteLineItem", "EditItem", "UpgItem",
        "DeleteItem", "RefreshItem", "FirstItem", "PreviousItem", "NextItem", "LastItem"};
    const auto call = [](const char *item, bool on) {
        TSParams params(QStringLiteral("ENABLED"), on);
        GlobalCall(QStringLiteral("SETCOMPONENTENABLED"), QLatin1String(item), params);
    };
    if (enabled) {
        // On a read-only form the four editing items are switched off even here. The flag is read
        // at this moment, so setReadOnly by itself changes no menu.
        for (const Item &item : enabling)
            call(item.name, !(item.editing && m_readOnly));
    } else {
        for (const char *item : disabling)
            call(item, false);
    }
}

void TBootUnitImpl::keepInMainForm()
{
    QWidget *main = MainForm();
    if (!main || !m_form)
        return;
    // For an MDI child the surrounding frame has to be measured and moved, since the form's own
    // position is relative to that frame.
    QWidget *frame = isMDIChild() ? m_form->parentWidget() : m_form.data();
    QSize client = main->contentsRect().size();
    if (auto *area = main->findChild<QMdiArea *>(); area && isMDIChild())
        client = area->viewport()->size();
    // A window's left, top, width and height are its frame's, as pos() and move() take them.
    QRect geometry = frame->isWindow() ? frame->frameGeometry() : frame->geometry();
    // QRect::right() is left plus width minus 1, hence the + 1. A frame 400 wide at left 700 in a
    // client 1000 wide ends at 1100, so it is centred at left 300. One that fits on this side
    // keeps its place.
    if (geometry.right() + 1 > client.width())
        geometry.moveLeft((client.width() - geometry.width()) / 2);
    if (geometry.bottom() + 1 > client.height())
        geometry.moveTop((client.height() - geometry.height()) / 2);
    if (geometry.topLeft() != frame->pos())
        frame->move(geometry.topLeft());
}

bool TBootUnitImpl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_form)
        return false;
    try {
        // The type number is registered at run time, so it cannot be a case label in the switch
        // below.
        if (event->type() == TModuleIDEvent::eventType()) {
            // Only the registry's own event carries a module id; a look-alike is dropped.
            const auto *moduleEvent = dynamic_cast<TModuleIDEvent *>(event);
            // An id of 0 or less leaves the earlier id and privileges as they were, though the
            // event is still consumed.
            if (moduleEvent && moduleEvent->moduleID() > 0) {
                m_moduleID = moduleEvent->moduleID();
                for (int action = 1; action <= PrivilegeActionCount; ++action)
                    m_privileges[size_t(action - 1)] = GetUPrivilegeItem(m_moduleID, action);
            }
            return true;
        }
        switch (event->type()) {
        case QEvent::WindowActivate:
            // Activation enables the menu for MDI children only, while deactivation switches it
            // off for a form of either kind.
            if (isMDIChild())
                SetEditMenuEnabled(true);
            break;
        case QEvent::WindowDeactivate:
            SetEditMenuEnabled(false);
            break;
        case QEvent::Close:
            // The frame is a widget of its own, so both are marked. The filter still returns
            // false, so the form's own close handling runs and may refuse, in which case nothing
            // is deleted.
            if (isMDIChild()) {
                SetEditMenuEnabled(false);
                m_form->parentWidget()->setAttribute(Qt::WA_DeleteOnClose);
            }
            m_form->setAttribute(Qt::WA_DeleteOnClose);
            break;
        case QEvent::Show:
            // A refused form is minimized and closed from the event loop, not from inside its own
            // Show event. It may be deleted before the timer fires, hence the QPointer.
            if (m_showCheck && !m_showCheck()) {
                QPointer<QWidget> form = m_form;
                form->setWindowState(form->windowState() | Qt::WindowMinimized);
                QTimer::singleShot(0, form, [form] {
                    if (form)
                        form->close();
                });
            } else {
                keepInMainForm();
            }
            break;
        default:
            break;
        }
    } catch (...) {
        // Qt does not support exceptions passing through its event dispatch, so they end here and
        // the event goes on to the form.
        platform::showCurrentException();
    }
    return false;
}

} // namespace corelink
