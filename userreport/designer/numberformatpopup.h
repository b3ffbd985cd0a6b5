#pragma once

// A drop-down of number-format samples: a menu whose rows the program draws
// itself, 120 x 26 pixels each, the positive sample left of a line and the
// negative one right of it. The rows are read when the menu opens, so the
// currency rows follow the regional symbol of that moment.

#include "userreport/designer/numberformatrules.h"

#include <QMenu>
#include <functional>

namespace userreport {

class NumberFormatPopup : public QMenu
{
    Q_OBJECT
public:
    static constexpr int RowWidth = 120;
    static constexpr int RowHeight = 26;

    // rows gives the samples; itemNames names the items (one per row).
    NumberFormatPopup(std::function<QList<NumberFormatSample>()> rows, const QStringList &itemNames,
        QWidget *parent = nullptr);

    const QList<NumberFormatSample> &samples() const { return m_samples; }
    // Opens below the anchor with the popup's top-right corner at the anchor's
    // bottom-left corner.
    void dropDown(QWidget *anchor);

    // One row in the rectangle; a null sample draws only the background and the line.
    static void drawRow(QPainter &painter, const QRect &rect, const NumberFormatSample *sample, bool selected);

signals:
    // A row was chosen (from 0).
    void rowChosen(int row);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QList<NumberFormatSample>()> m_rows;
    QList<NumberFormatSample> m_samples;
};

} // namespace userreport
