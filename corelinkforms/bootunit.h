#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>

#include <QWidget>

namespace widgets {
class TCustomTSExDBLookupCombox;
}

namespace corelink {

// The hook a host attaches to each data-entry form: keeps the form at least
// 200 by 160, takes the form's module id (TModuleIDEvent) and its seven
// privileges, switches the host's edit menu as the form is activated, keeps
// the form inside the main form when shown, writes the operation log when the
// form opens and ends, and sets up the form's lookup combos. The host keeps
// it; it may outlive the form, which is freed on close.
//
// Image lists are the form's dynamic properties "ImageList1" and "ImageList2"
// (QList<QPixmap>); a component's kind is its "Tag" property.
class TBootUnitImpl : public QObject
{
    Q_OBJECT
public:
    static constexpr int MinWidth = 200;
    static constexpr int MinHeight = 160;
    static constexpr int TagUntouched = 999;

    TBootUnitImpl(QWidget *form, std::function<bool()> showCheck);
    ~TBootUnitImpl() override;

    qint32 moduleID() const { return m_moduleID; }
    // The answer for action 1 to 7.
    bool privilege(int action) const;
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    QWidget *form() const { return m_form.data(); }

    // The lookup combo button handler: the code from the caption when the
    // add-new button was taken away, else the index.
    void ButtonClick(widgets::TCustomTSExDBLookupCombox *combo, int index, const QString &caption);
    void SetEditMenuEnabled(bool enabled);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepareCombos();
    void keepInMainForm();
    bool isMDIChild() const;
    QList<QPixmap> imageList(const char *name) const;

    qint32 m_moduleID = -1;
    std::array<bool, 7> m_privileges{};
    bool m_readOnly = false;
    std::function<bool()> m_showCheck;
    QPointer<QWidget> m_form;
    QString m_caption;
    bool m_hooked = false;
};

} // namespace corelink
