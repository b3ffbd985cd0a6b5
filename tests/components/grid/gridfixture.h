#pragma once

#include "components/widgets/grid/flatdbgrid.h"
#include "components/widgets/grid/gxgriddatalink.h"
#include "components/widgets/grid/tscustomdbgrid.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/memdataset.h"
#include "platform/settings/inifile.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace gridtest {

// A form holding one grid over a dataset of `rows` records (ID 1..rows, NAME, QTY).
template<class Grid = widgets::TTSDBMoneyGrid> struct GridForm
{
    // keepSavedWidths: leave "GridIniFile.ini" as the test prepared it.
    explicit GridForm(int rows = 100, QSize size = QSize(400, 300), bool keepSavedWidths = false)
    {
        if (!keepSavedWidths) {
            // Widths saved by an earlier grid of the same name must not leak into this one.
            platform::IniFile ini(widgets::TTsCustomDBGrid::gridIniFileName());
            for (const QString &section : ini.ReadSections())
                ini.EraseSection(section);
        }
        form.setObjectName(QStringLiteral("frmTest"));
        data.addField(QStringLiteral("ID"), platform::ftInteger);
        data.addField(QStringLiteral("NAME"), platform::ftString, 10);
        data.addField(QStringLiteral("QTY"), platform::ftFloat);
        data.CreateDataSet();
        for (int i = 1; i <= rows; ++i)
            data.AppendRecord({ i, QStringLiteral("N%1").arg(i), i * 1.5 });
        data.First();
        source.setDataSet(&data);
        grid = new Grid(&form);
        grid->setObjectName(QStringLiteral("DBGrid1"));
        grid->setGeometry(0, 0, size.width(), size.height());
        grid->SetDataSource(&source);
        form.resize(size);
        form.show();
        QApplication::processEvents();
    }
    ~GridForm() { delete grid; }

    void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, qtKey, modifiers);
        QApplication::sendEvent(grid, &event);
    }
    void click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *vp = grid->viewport();
        QMouseEvent press(
            QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(vp, &press);
        QMouseEvent release(
            QEvent::MouseButtonRelease, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(vp, &release);
    }
    // The middle of a cell given by data column and data row (window-relative).
    QPoint cellCenter(int dataCol, int dataRow) const
    {
        return grid->CellRect(grid->DataToRawColumn(dataCol), dataRow + grid->TitleOffset()).center();
    }

    QWidget form;
    platform::MemDataSet data;
    platform::DataSource source;
    Grid *grid = nullptr;
};

} // namespace gridtest
