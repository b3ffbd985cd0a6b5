/*
 * Builds the button row and the two label styles of the expression dialogs; Qt parents own the
 * widgets, so the returned pointers last only as long as the parent does.
 */
#include "userreport/designer/exprdialogparts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace userreport {

namespace {

QLabel *newPanelLabel(QWidget *parent, const QColor &background)
{
    auto *label = new QLabel(parent);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(p);
    // A label paints no background of its own by default, so the Window colour set above would not
    // show.
    label->setAutoFillBackground(true);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    // Syntax and descriptions come from the database: never markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

ExprDialogButtons addExprDialogButtons(
    QDialog &dialog, QBoxLayout &layout, const QString &okText, const QString &cancelText)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    ExprDialogButtons buttons { new QPushButton(okText, &dialog), new QPushButton(cancelText, &dialog) };
    row->addWidget(buttons.ok);
    row->addWidget(buttons.cancel);
    layout.addLayout(row);
    // A caller should test for 1: Cancel gives 2, while Esc in a plain QDialog gives 0.
    QObject::connect(buttons.ok, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(1); });
    QObject::connect(buttons.cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(2); });
    return buttons;
}

QLabel *newSyntaxLabel(QWidget *parent)
{
    QLabel *label = newPanelLabel(parent, Qt::white);
    // font() gives a copy, so the change has no effect until it is set back.
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setMinimumHeight(22);
    return label;
}

QLabel *newDescriptionLabel(QWidget *parent)
{
    // 0x00BBGGRR 14811135, the old hint colour.
    QLabel *label = newPanelLabel(parent, QColor(255, 255, 225));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setMinimumHeight(48);
    return label;
}

} // namespace userreport
