#pragma once

#include <QDialog>

class QLabel;

namespace posfront {

// A typed code that the catalogue does not know: stays until Esc.
class TFrmNoCommodity : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmNoCommodity(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// Shows the notice modally.
void ShowNoCommodity(QWidget *parent);

} // namespace posfront
