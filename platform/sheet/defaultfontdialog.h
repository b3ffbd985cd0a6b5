#pragma once

#include <QDialog>

class QFontComboBox;
class QSpinBox;

// The control's default-font dialog: the workbook's standard font name and size.

namespace platform {

class TF1Book;

class DefaultFontDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DefaultFontDialog(TF1Book &book, QWidget *parent = nullptr);
    void apply();

    QFontComboBox *fontName = nullptr;
    QSpinBox *fontSize = nullptr; // points

private:
    TF1Book &m_book;
};

} // namespace platform
