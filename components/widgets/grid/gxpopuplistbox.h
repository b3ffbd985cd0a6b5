#pragma once

#include <QListWidget>
#include <functional>

namespace widgets {

// The pick list the in-place editor drops under a cell. Typed letters search it: they add
// up to a search text (at most SearchLimit characters) that starts afresh after a pause of
// more than SearchPause ms, and the first item starting with it is selected. Text an input
// method commits searches the same way.
class TGXPopupListBox : public QListWidget
{
    Q_OBJECT
public:
    static constexpr int SearchLimit = 32;
    static constexpr qint64 SearchPause = 2000;

    explicit TGXPopupListBox(QWidget *parent = nullptr);

    const QString &searchText() const { return m_searchText; }
    // Milliseconds from a steady clock; tests set their own.
    std::function<qint64()> Clock;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void searchFor(QStringView typed);

    QString m_searchText;
    qint64 m_lastSearchKey = 0;
};

} // namespace widgets
