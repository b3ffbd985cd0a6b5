/*
 * Shows a modal notice that the commodity does not exist and holds it until Esc is pressed.
 * ShowNoCommodity returns only after that, so the caller goes on with the notice already gone.
 */
#include "pos/frontend/forms/tfrmnocommodity.h"

#include "pos/data/poshost.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace posfront {

// The window has a title bar without a close button, matching the rule that Esc is the way out.
TFrmNoCommodity::TFrmNoCommodity(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("FrmNoCommodity"));
    setWindowTitle(QStringLiteral("货品信息"));
    Label1 = new QLabel(QStringLiteral("货品不存在按ESC继续"), this);
    Label1->setAlignment(Qt::AlignCenter);
    QFont f = Label1->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    Label1->setFont(f);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 24);
    layout->addWidget(Label1);
}

void TFrmNoCommodity::keyPressEvent(QKeyEvent *event)
{
    // Only Esc closes it: a scanner's Enter must not slip past the notice.
    if (event->key() == Qt::Key_Escape)
        reject();
    // Other keys are accepted too, so they end here and do not reach QDialog or the parent.
    event->accept();
}

void ShowNoCommodity(QWidget *parent)
{
    TFrmNoCommodity form(parent);
    posdata::posHost().execDialog(form);
}

} // namespace posfront
