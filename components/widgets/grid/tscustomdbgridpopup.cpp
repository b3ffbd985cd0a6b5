// The floating grid a data grid opens over a nested-dataset field.
#include "components/widgets/grid/tscustomdbgrid.h"
#include "platform/db/datasetfield.h"
#include "platform/db/datasource.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

namespace widgets {

namespace {

const QString PopupHostName = QStringLiteral("PopupEditorHost");

// A new grid of the class of `grid`, or of the nearest base class that can be made by name.
TTsCustomDBGrid *newGridLike(const TTsCustomDBGrid &grid, QWidget *parent)
{
    for (const QMetaObject *meta = grid.metaObject(); meta; meta = meta->superClass()) {
        if (QObject *made = meta->newInstance(Q_ARG(QWidget *, parent))) {
            if (auto *result = qobject_cast<TTsCustomDBGrid *>(made))
                return result;
            delete made;
        }
        if (meta == &TTsCustomDBGrid::staticMetaObject)
            break;
    }
    return new TTsCustomDBGrid(parent);
}

// The popup menu of the grid, or of the nearest grid it sits in or floats over.
QMenu *inheritedPopupMenu(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *grid = qobject_cast<const TTsCustomDBGrid *>(w); grid && grid->PopupMenu)
            return grid->PopupMenu;
    }
    return nullptr;
}

} // namespace

TTsCustomDBGrid *TTsCustomDBGrid::popupEditorFor(const platform::DataSet *nested) const
{
    for (QWidget *host : findChildren<QWidget *>(PopupHostName, Qt::FindDirectChildrenOnly)) {
        for (TTsCustomDBGrid *grid : host->findChildren<TTsCustomDBGrid *>(Qt::FindDirectChildrenOnly)) {
            if (grid->dataSet() == nested)
                return grid;
        }
    }
    return nullptr;
}

void TTsCustomDBGrid::ShowPopupEditor(TGXColumn *column, int x, int y)
{
    auto *field = column ? dynamic_cast<platform::DataSetField *>(column->GetField()) : nullptr;
    if (!field)
        return;
    platform::DataSet *nested = field->NestedDataSet();
    // Closing the floating window only hides it: the same grid comes back.
    if (TTsCustomDBGrid *shown = popupEditorFor(nested);
        shown && shown->isEnabled() && shown->focusPolicy() != Qt::NoFocus) {
        QWidget *host = shown->parentWidget();
        host->show();
        host->raise();
        host->activateWindow();
        shown->setFocus();
        return;
    }

    auto host = std::make_unique<QWidget>(this, Qt::Tool);
    host->setObjectName(PopupHostName);
    host->setWindowTitle(field->DisplayLabel());
    TTsCustomDBGrid *grid = newGridLike(*this, host.get());
    grid->hide();
    grid->m_ownedSource = std::make_unique<platform::DataSource>(nested);
    if (nested->Active())
        nested->CheckBrowseMode();
    grid->SetDataSource(grid->m_ownedSource.get());
    grid->Columns().SetState(m_columns->State());

    // It floats at the current cell (or the point given), as large as this grid to begin with.
    QPoint topLeft = viewport()->mapToGlobal(CellRect(Col(), Row()).topLeft());
    if (x != NoPosition)
        topLeft.setX(x);
    if (y != NoPosition)
        topLeft.setY(y);
    host->setGeometry(QRect(topLeft, size()));
    host->setLayoutDirection(layoutDirection());

    auto *layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    grid->setColor(Color());
    grid->setFrameStyle(frameStyle());
    grid->setCursor(cursor());
    grid->setEnabled(isEnabled());
    grid->setFixedColor(FixedColor());
    grid->setFont(font());
    grid->setAttribute(Qt::WA_InputMethodEnabled, testAttribute(Qt::WA_InputMethodEnabled));
    grid->setInputMethodHints(inputMethodHints());
    grid->SetOptions(Options());
    grid->PopupMenu = inheritedPopupMenu(this);
    grid->SetTitleFont(TitleFont());
    grid->show();
    QWidget *shown = host.release();
    shown->show();

    // Laid out at that size (before anything is painted), the window becomes as wide as the
    // nested columns when they show whole in less than half the screen (with the grid's
    // border and scroll bar, so the last column is not cut), else a quarter of the screen,
    // and a quarter of the screen high (quarters are outer sizes).
    const QScreen *scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = scr ? scr->geometry().size() : QSize(800, 600);
    const QSize frame = shown->frameGeometry().size() - shown->geometry().size();
    const QRect last = grid->CellRect(grid->ColCount() - 1, 0);
    const int lastRight = last.isEmpty() ? 0 : last.x() + last.width();
    const int width = lastRight > 0 && lastRight < screenSize.width() / 2
        ? lastRight + grid->width() - grid->viewport()->width()
        : screenSize.width() / 4 - frame.width();
    shown->resize(width, screenSize.height() / 4 - frame.height());
}

} // namespace widgets
