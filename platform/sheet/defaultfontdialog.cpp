/*
 * Shows the workbook's default font name and size in two fields and hands them back on request.
 * The constructor fills the fields from the book; OK only closes the dialog as accepted, so the
 * caller has to call apply() to pass the choice to SetDefaultFont.
 */
#include "platform/sheet/defaultfontdialog.h"

#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

#include "platform/sheet/f1book.h"

namespace platform {

DefaultFontDialog::DefaultFontDialog(TF1Book &book, QWidget *parent)
    : QDialog(parent)
    , m_book(book)
{
    setWindowTitle(QStringLiteral("标准字体"));
    fontName = new QFontComboBox(this);
    fontName->setEditable(true);
    fontName->setCurrentText(book.DefaultFontName());
    fontSize = new QSpinBox(this);
    fontSize->setRange(1, 409);
    // The book keeps twentieths of a point while the box counts whole points, so 180 shows as 9.
    fontSize->setValue(book.DefaultFontSize() / 20);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("字体:"), fontName);
    form->addRow(QStringLiteral("字号:"), fontSize);
    form->addRow(buttons);
}

void DefaultFontDialog::apply()
{
    m_book.SetDefaultFont(fontName->currentText(), fontSize->value());
}

} // namespace platform
