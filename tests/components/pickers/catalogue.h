#pragma once

#include "components/widgets/pickers/lookupcombox.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <ostream>

// Types text as a user does: Latin letters and digits as keys, Chinese characters as an
// input method commits them.
inline void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(w, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(w, &commit);
        }
    }
}

// A small commodity catalogue with names chosen for the pinyin search, and a sale line whose
// COMMODITYID the combo edits.
struct Catalogue
{
    platform::MemDataSet goods;
    platform::DataSource goodsSource { &goods };
    platform::MemDataSet sale;
    platform::DataSource saleSource { &sale };

    Catalogue()
    {
        goods.addField(QStringLiteral("COMMODITYID"), platform::ftInteger);
        goods.addField(QStringLiteral("CODE"), platform::ftString, 10);
        goods.addField(QStringLiteral("NAME"), platform::ftString, 40);
        goods.CreateDataSet();
        const char *const names[] = {
            "天然矿泉水550ml", // 1 TRKQS
            "署片", // 2 SP
            "水泡", // 3 SP
            "水瓶1", // 4 SP
            "选购单", // 5 XGD
            "水瓶2", // 6 SP
            "X光片", // 7 X then GP
            "x线胶片", // 8 lower-case x
        };
        int id = 1;
        for (const char *name : names) {
            goods.AppendRecord({ id, QStringLiteral("2%1").arg(id, 4, 10, QLatin1Char('0')), QString::fromUtf8(name) });
            ++id;
        }
        goods.First();
        sale.addField(QStringLiteral("COMMODITYID"), platform::ftInteger);
        sale.CreateDataSet();
        sale.AppendRecord({ 1 });
    }

    QString currentName() const { return goods.FieldByName(QStringLiteral("NAME"))->AsString(); }
    int currentId() const { return goods.FieldByName(QStringLiteral("COMMODITYID"))->AsInteger(); }

    // A bound combo showing NAME for COMMODITYID, searching with the given fields.
    void bind(widgets::TCustomTSDBLookupCombox &combo, const QStringList &searchFields)
    {
        combo.SetGridDataSource(&goodsSource);
        combo.SetLookupField(QStringLiteral("COMMODITYID"));
        combo.SetDisplayField(QStringLiteral("NAME"));
        combo.SetDataSource(&saleSource);
        combo.SetDataField(QStringLiteral("COMMODITYID"));
        combo.SetKeyDownLocateFields(searchFields);
    }
};
