#pragma once

#include "components/widgets/comboboxl.h"
#include "components/widgets/support/dblookupcombobox.h"

namespace widgets {

// The data-aware lookup combo with the flat frame of TComboBoxL (line look only, no hot
// state): the register's operator and shift boxes.
class TDBLookupComboBoxL : public DBLookupComboBox, public LineLookStyle
{
    Q_OBJECT
public:
    explicit TDBLookupComboBoxL(QWidget *parent = nullptr);

    TColor Color() const { return m_color; }
    void SetColor(TColor c);

    // Paints the line look with background as the background colour (other styles paint
    // nothing).
    void RedrawBorder(QPainter &painter, const QColor &background);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TColor m_color = clWhite;
};

} // namespace widgets
