#pragma once

// Works the wizard's windows as a user does: a view picked from the list and
// added, grid titles and cells clicked with the mouse, text typed into the
// cell editor and into the expression editors.

#include "components/widgets/grid/gxinplaceedit.h"
#include "components/widgets/grid/tscustomdbgrid.h"
#include "userreport/wizard/forms/frmselviews.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

namespace userreporttest {

inline void chooseView(userreport::TfrmSelViews &step, const QString &name)
{
    const QList<QListWidgetItem *> found = step.lstViews->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    step.lstViews->setCurrentItem(found[0]);
    step.btnAddClick();
}

// Keys go where the keyboard is; a character's key code is its ASCII
// letter, none for the others (the text carries them).
inline void typeKeys(QWidget *target, const QString &text)
{
    for (const QChar c : text) {
        const int key = c.unicode() < 128 ? c.toUpper().unicode() : 0;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

inline void pressKey(QWidget *target, int key, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
}

// A grid on its shown, active window.
class GridHand
{
public:
    explicit GridHand(widgets::TTsCustomDBGrid *grid)
        : m_grid(grid)
    {
        QWidget *window = grid->window();
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        grid->setFocus();
        QApplication::processEvents();
    }

    void clickTitle(int dataCol) { click(m_grid->CellRect(m_grid->DataToRawColumn(dataCol), 0).center()); }
    // The cell of the row shown `row` places under the titles.
    void clickCell(int dataCol, int row)
    {
        click(m_grid->CellRect(m_grid->DataToRawColumn(dataCol), row + m_grid->TitleOffset()).center());
    }
    // F2 on the highlighted cell, the text in place of the cell's, Enter.
    void type(const QString &text)
    {
        pressKey(keyboard(), Qt::Key_F2);
        ASSERT_TRUE(m_grid->InplaceEditor() && m_grid->InplaceEditor()->isVisible());
        typeKeys(keyboard(), text);
        pressKey(keyboard(), Qt::Key_Return, QStringLiteral("\r"));
    }
private:
    QWidget *keyboard() const
    {
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == m_grid || m_grid->isAncestorOf(focus)) ? focus : m_grid;
    }
    void click(QPoint at)
    {
        QWidget *vp = m_grid->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(vp, &release);
    }

    widgets::TTsCustomDBGrid *m_grid;
};

} // namespace userreporttest
