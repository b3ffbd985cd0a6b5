#pragma once

// The cell alignment dialog of both sheet windows: horizontal and vertical
// alignment and word wrap of the selection.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;

namespace platform {
class TF1Book;
}

namespace userreport {

class TfrmAlign : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAlign(QWidget *parent = nullptr);

    // Shows the active cell's alignment; on OK writes the choice to the selection.
    // Returns the modal result.
    int Execute(platform::TF1Book &book);
    // Execute without the modal run.
    void load(const platform::TF1Book &book);
    void apply(platform::TF1Book &book) const;

    // The checked item of a group, -1 when none.
    int horizontalItem() const;
    int verticalItem() const;
    void setHorizontalItem(int item);
    void setVerticalItem(int item);

    QGroupBox *RadioGroup1, *RadioGroup2;
    QButtonGroup *horizontal, *vertical;
    QCheckBox *CheckBox1;
    QPushButton *BitBtn1, *BitBtn2;
};

} // namespace userreport
