#include "components/widgets/grid/gxpopuplistbox.h"

#include "components/widgets/support/keyinput.h"

#include <QInputMethodEvent>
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
        searchFor(QStringView(&ch, 1));
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TGXPopupListBox::inputMethodEvent(QInputMethodEvent *event)
{
    // Qt's own handling would hand the committed text to its keyboard search, past the
    // search text and its pause.
    if (!event->commitString().isEmpty())
        searchFor(event->commitString());
    event->accept();
}

void TGXPopupListBox::searchFor(QStringView typed)
{
    const qint64 now = Clock();
    if (now - m_lastSearchKey > SearchPause)
        m_searchText.clear();
    m_lastSearchKey = now;
    // Whole characters only: a surrogate pair is not cut at the limit.
    qsizetype at = 0;
    while (at < typed.size()) {
        const qsizetype width = typed[at].isHighSurrogate() && at + 1 < typed.size() ? 2 : 1;
        if (m_searchText.size() + width > SearchLimit)
            break;
        m_searchText += typed.mid(at, width);
        at += width;
    }
    for (int i = 0; i < count(); ++i) {
        if (item(i)->text().startsWith(m_searchText, Qt::CaseInsensitive)) {
            setCurrentRow(i);
            return;
        }
    }
}

} // namespace widgets
