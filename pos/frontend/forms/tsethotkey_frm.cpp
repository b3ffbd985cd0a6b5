/*
 * Lets the cashier bind keys to functions. Every key, typed in the grid or sent by a button, goes
 * through keyOnRow to the HotKeyEditor, which works on the key table and answers whether to close,
 * refresh or point at a function that has no key yet. After each answer but Close, reload reads
 * the stored bindings again, so the grid shows what the database holds.
 */
#include "pos/frontend/forms/tsethotkey_frm.h"

#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"

#include "corelink/dberrorhandler.h"
#include "platform/db/engineerror.h"
#include "platform/db/query.h"
#include "platform/ui/keycodes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace posfront {

// m_editor is built on m_table, so m_table must be declared, and thereby constructed, before it.
TSetHotKey_Frm::TSetHotKey_Frm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_table(posdata::dbLocalAlias())
    , m_editor(m_table)
{
    setObjectName(QStringLiteral("SetHotKey_Frm"));
    setWindowTitle(QStringLiteral("设定功能键"));
    auto *layout = new QVBoxLayout(this);
    Sdbsetkey = new QTableWidget(0, 2, this);
    Sdbsetkey->setObjectName(QStringLiteral("Sdbsetkey"));
    Sdbsetkey->setHorizontalHeaderLabels({ QStringLiteral("功能名"), QStringLiteral("功能键") });
    Sdbsetkey->setColumnWidth(0, 216);
    Sdbsetkey->setColumnWidth(1, 137);
    Sdbsetkey->setSelectionBehavior(QAbstractItemView::SelectRows);
    Sdbsetkey->setSelectionMode(QAbstractItemView::SingleSelection);
    Sdbsetkey->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Sdbsetkey->verticalHeader()->hide();
    Sdbsetkey->installEventFilter(this);
    layout->addWidget(Sdbsetkey);
    auto *buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("重命键名(ctrl+N)"), this);
    BitBtn2 = new QPushButton(QStringLiteral("恢复默认(Ctrl+R)"), this);
    BitBtn3 = new QPushButton(QStringLiteral("关闭(&C)"), this);
    for (QPushButton *b : { BitBtn1, BitBtn2, BitBtn3 }) {
        // The buttons never take focus or become the default, so the grid keeps receiving the keys
        // that are to be bound.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // The buttons send key codes with Alt set, so clicking and typing share one path and the same
    // error handling.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { keyOnRow('N', true); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { keyOnRow('R', true); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { keyOnRow(platform::VK_ESCAPE, true); });
    m_editor.askName = [](const QString &caption, const QString &prompt, const QString &def) {
        return posdata::PosInputBox(caption, prompt, def);
    };
    resize(400, 520);
    reload();
    Sdbsetkey->setFocus();
}

void TSetHotKey_Frm::reload()
{
    // Remembered before the rows are removed, since clearing the grid loses the current row. With
    // none selected, -1 becomes 0.
    const int row = std::max(0, Sdbsetkey->currentRow());
    Sdbsetkey->setRowCount(0);
    // m_ids runs parallel to the grid rows: entry r is the function id of row r. Both must be
    // emptied and filled together.
    m_ids.clear();
    platform::Query q;
    q.setDatabaseName(posdata::dbLocalAlias());
    q.setSQL(QStringLiteral("select FUNCTIONID, FUNCTIONNAME, KEYDEF from KEYSETTING order by FUNCTIONID"));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const int r = Sdbsetkey->rowCount();
        Sdbsetkey->insertRow(r);
        m_ids << q.Fields(0)->AsInteger();
        Sdbsetkey->setItem(r, 0, new QTableWidgetItem(q.Fields(1)->AsString()));
        Sdbsetkey->setItem(r, 1, new QTableWidgetItem(q.Fields(2)->AsString()));
    }
    // If row 5 was current and 3 rows remain, min(5, 2) selects row 2. An empty table gives -1,
    // which selects nothing.
    Sdbsetkey->selectRow(std::min(row, Sdbsetkey->rowCount() - 1));
}

void TSetHotKey_Frm::keyOnRow(int virtualKey, bool alt)
{
    const int row = Sdbsetkey->currentRow();
    // With no valid row the editor gets id 0, so keys that do not concern a row, such as the
    // closing one, still reach it.
    const int id = row >= 0 && row < m_ids.size() ? m_ids.at(row) : 0;
    try {
        const HotKeyEditor::Result result = m_editor.keyPressed(id, virtualKey, alt);
        if (result == HotKeyEditor::Result::Close) {
            // done is called directly because reject is overridden to call keyOnRow, and using it
            // here would loop back.
            done(QDialog::Accepted);
            return;
        }
        reload();
        // Moves to the function that still lacks a key, so the cashier sees what keeps the dialog
        // open. The ids are those just reloaded.
        if (result == HotKeyEditor::Result::Unbound && m_editor.unboundFunction())
            Sdbsetkey->selectRow(int(m_ids.indexOf(*m_editor.unboundFunction())));
    } catch (const platform::EDBEngineError &e) {
        // Engine errors have their own handler; this clause must stay ahead of the general one.
        corelink::EDBEngineErrorHandler(e, false);
    } catch (const std::exception &) {
        posdata::PosMessageBox(QStringLiteral("读写数据库失败!"), 2);
    }
}

bool TSetHotKey_Frm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Sdbsetkey && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int vk = platform::virtualKeyFromQt(key);
        // Up, Down, Page Up and Page Down move through the rows and so cannot be bound here. Every
        // other key press is taken as input for the current row and kept from the grid.
        if (vk == platform::VK_UP || vk == platform::VK_DOWN || vk == platform::VK_PRIOR || vk == platform::VK_NEXT)
            return QDialog::eventFilter(watched, event);
        keyOnRow(vk, key->modifiers() & Qt::AltModifier);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace posfront
