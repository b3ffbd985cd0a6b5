#include "components/widgets/grid/gxpopuplistbox.h"

#include "components/widgets/support/keyinput.h"

#include <QKeyEvent>
#include <chrono>

namespace widgets {

TGXPopupListBox::TGXPopupListBox(QWidget *parent)
    : QListWidget(parent)
    , Clock([] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    })
{
}

void TGXPopupListBox::keyPressEvent(QKeyEvent *event)
{
    const QChar ch = keyChar(event);
    const ushort code = ch.unicode();
    if (code == 8 || code == 27) {
        m_searchText.clear();
    } else if (code >= 32 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // The list's own search takes the character; Qt's keyboard search never sees it.
        searchFor(ch);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TGXPopupListBox::searchFor(QChar ch)
{
    const qint64 now = Clock();
    if (now - m_lastSearchKey > SearchPause)
        m_searchText.clear();
    m_lastSearchKey = now;
    if (m_searchText.size() < SearchLimit)
        m_searchText += ch;
    for (int i = 0; i < count(); ++i) {
        if (item(i)->text().startsWith(m_searchText, Qt::CaseInsensitive)) {
            setCurrentRow(i);
            return;
        }
    }
}

} // namespace widgets
