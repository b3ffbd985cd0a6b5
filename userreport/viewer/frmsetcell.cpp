/*
 * Asks for one row height or column width in centimetres and applies it to a book. Load remembers
 * which of the two is meant and shows the current size; accept turns the text into twips and keeps
 * the dialog open when that fails. Apply then uses the stored kind and twips, so it relies on load
 * and a successful accept having run before it.
 */
#include "userreport/viewer/frmsetcell.h"

#include "platform/sheet/f1book.h"
#include "platform/text/floatformat.h"
#include "platform/ui/messagebox.h"
#include "userreport/viewer/modalrun.h"
#include "userreport/wizard/forms/wizarddialogparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace userreport {

TfrmSetCell::TfrmSetCell(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetCell"));
    setWindowTitle(QStringLiteral("单元格行高"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("行高"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setMaxLength(12);
    Label2 = new QLabel(QStringLiteral("厘米"), this);
    row->addWidget(Label1);
    row->addWidget(Edit1, 1);
    row->addWidget(Label2);
    layout->addLayout(row);
    const OkCancelButtons buttons = addPlainOkCancel(this, layout);
    BitBtn1 = buttons.ok;
    BitBtn2 = buttons.cancel;
    resize(240, sizeHint().height());
}

void TfrmSetCell::load(const platform::TF1Book &book, SizeKind kind)
{
    m_kind = kind;
    // The size shown is that of the active row or column alone, even when the selection holds
    // others of different sizes.
    int twips;
    if (kind == SizeKind::ColWidth) {
        setWindowTitle(QStringLiteral("单元格列宽"));
        Label1->setText(QStringLiteral("列宽"));
        twips = book.ColWidth(book.Col());
    } else {
        setWindowTitle(QStringLiteral("单元格行高"));
        Label1->setText(QStringLiteral("行高"));
        twips = book.RowHeight(book.Row());
    }
    Edit1->setText(platform::FloatToStr(CentimetresFromTwips(twips)));
    // Selected whole, so that typing replaces the old size.
    Edit1->selectAll();
}

void TfrmSetCell::accept()
{
    QString error;
    const std::optional<int> twips = TwipsFromText(Edit1->text(), m_kind, error);
    // Returning without QDialog::accept() keeps the dialog open and m_twips unchanged; the text is
    // selected again for retyping.
    if (!twips) {
        platform::MessageBox(error, QStringLiteral("提示"), platform::MB_OK | platform::MB_ICONWARNING);
        Edit1->setFocus();
        Edit1->selectAll();
        return;
    }
    // Stored before the dialog closes, because apply reads m_twips and not the text.
    m_twips = *twips;
    QDialog::accept();
}

void TfrmSetCell::apply(platform::TF1Book &book) const
{
    ApplySize(book, m_kind, m_twips);
}

int TfrmSetCell::Execute(platform::TF1Book &book, SizeKind kind)
{
    load(book, kind);
    const int result = runModal(*this);
    if (result == QDialog::Accepted)
        apply(book);
    return result;
}

} // namespace userreport
