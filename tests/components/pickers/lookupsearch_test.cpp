#include "catalogue.h"

#include "components/widgets/pickers/lookupsearch.h"
#include "corelink/texthelpers.h"
#include "platform/text/gbk.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace widgets;

namespace {

struct SearchFixture : Catalogue
{
    TTSDBLookupCombox combo;

    explicit SearchFixture(const QStringList &fields = { QStringLiteral("NAME#") })
    {
        bind(combo, fields);
        combo.show();
        // As after entering the combo: the shown name is selected and typing replaces it.
        combo.selectAll();
    }
    void type(const QString &text) { typeText(&combo, text); }
    void key(Qt::Key k) { QTest::keyClick(&combo, k); }
};

TEST(LookupSearch, TypedInitialsFindTheFirstRecordAndF2F3StepOn)
{
    SearchFixture f;
    f.type(QStringLiteral("sp"));
    ASSERT_TRUE(f.combo.droppedDown());
    EXPECT_EQ(f.currentName(), QStringLiteral("署片"));
    EXPECT_TRUE(f.combo.selectionBarShown());
    EXPECT_EQ(f.combo.search().matchedFragment(), QStringLiteral("署片"));
    ASSERT_NE(f.combo.hintWindow(), nullptr);
    EXPECT_TRUE(f.combo.hintWindow()->isVisible());
    EXPECT_TRUE(f.combo.hintWindow()->text().startsWith(QStringLiteral("\"署片\"\n    F2按拼音,F3按中文字查找下一个")));

    f.key(Qt::Key_F2);
    EXPECT_EQ(f.currentName(), QStringLiteral("水泡"));
    f.key(Qt::Key_F2);
    EXPECT_EQ(f.currentName(), QStringLiteral("水瓶1"));
    // F3: the next record holding the same two characters, skipping 选购单 and the others.
    f.key(Qt::Key_F3);
    EXPECT_EQ(f.currentName(), QStringLiteral("水瓶2"));
    EXPECT_TRUE(f.combo.selectionBarShown());
    // Nothing after it: the bar goes off and F3 is an ordinary key again.
    f.key(Qt::Key_F3);
    EXPECT_FALSE(f.combo.selectionBarShown());
    EXPECT_FALSE(f.combo.search().pinyinHit());
    // The typed text itself is never completed by a pinyin hit.
    EXPECT_EQ(f.combo.text(), QStringLiteral("sp"));
}

TEST(LookupSearch, AsciiInFieldTextMatchesOnlyAsItStands)
{
    SearchFixture f;
    // X光片: the X stays an X, so typed "xgp" (upper-cased) finds it; x线胶片 keeps its
    // lower-case x, which no upper-cased input equals.
    f.type(QStringLiteral("xgp"));
    EXPECT_EQ(f.currentName(), QStringLiteral("X光片"));
    f.key(Qt::Key_F2);
    EXPECT_FALSE(f.combo.selectionBarShown());
}

TEST(LookupSearch, EveryGb2312CharacterOfTheRangeHasItsInitial)
{
    SearchFixture f;
    // 选 lies in D1A1..D1B8; with Corelink's table it is an X like its neighbours.
    f.type(QStringLiteral("xg"));
    EXPECT_EQ(f.currentName(), QStringLiteral("选购单"));
}

TEST(LookupSearch, SearchRunsAgainAfterTheTextWasEmptied)
{
    SearchFixture f;
    f.type(QStringLiteral("zz"));
    EXPECT_TRUE(f.combo.search().notFound());
    EXPECT_FALSE(f.combo.selectionBarShown());
    // A longer text than one that found nothing is not searched again ...
    f.type(QStringLiteral("q"));
    EXPECT_EQ(f.combo.text(), QStringLiteral("zzq"));
    // ... but once the text is empty, a new one is.
    for (int i = 0; i < 3; ++i)
        f.key(Qt::Key_Backspace);
    ASSERT_TRUE(f.combo.text().isEmpty());
    f.type(QStringLiteral("q"));
    EXPECT_EQ(f.currentName(), QStringLiteral("天然矿泉水550ml"));
    EXPECT_TRUE(f.combo.selectionBarShown());
    f.key(Qt::Key_Backspace);
    f.type(QStringLiteral("s"));
    EXPECT_EQ(f.currentName(), QStringLiteral("天然矿泉水550ml")); // 水 is an S
}

TEST(LookupSearch, PrefixFieldCompletesTheTypedTextButNotAfterDeleting)
{
    SearchFixture f({ QStringLiteral("CODE") });
    f.type(QStringLiteral("2000"));
    EXPECT_EQ(f.currentId(), 1);
    EXPECT_EQ(f.combo.text(), QStringLiteral("20001"));
    EXPECT_EQ(f.combo.selectedText(), QStringLiteral("1"));
    // Backspace removes the completed part; the shorter text finds the same record and is
    // not completed again.
    f.key(Qt::Key_Backspace);
    EXPECT_EQ(f.combo.text(), QStringLiteral("2000"));
    EXPECT_EQ(f.currentId(), 1);
    f.type(QStringLiteral("5"));
    EXPECT_EQ(f.combo.text(), QStringLiteral("20005"));
    EXPECT_EQ(f.currentName(), QStringLiteral("选购单"));
}

TEST(LookupSearch, ContainedChineseTextAndF2)
{
    SearchFixture f({ QStringLiteral("NAME*") });
    f.type(QStringLiteral("瓶"));
    EXPECT_EQ(f.currentName(), QStringLiteral("水瓶1"));
    ASSERT_NE(f.combo.hintWindow(), nullptr);
    EXPECT_EQ(f.combo.hintWindow()->text(), QStringLiteral("F2查找下一个,"));
    f.key(Qt::Key_F2);
    EXPECT_EQ(f.currentName(), QStringLiteral("水瓶2"));
    f.key(Qt::Key_F2);
    EXPECT_FALSE(f.combo.selectionBarShown());
    EXPECT_FALSE(f.combo.search().containHit());
}

TEST(LookupSearch, SecondFieldIsTriedFromTheFirstRecordOnlyWhenTheFirstFails)
{
    SearchFixture f({ QStringLiteral("CODE"), QStringLiteral("NAME#") });
    f.goods.Last();
    f.type(QStringLiteral("sp"));
    EXPECT_EQ(f.currentName(), QStringLiteral("署片"));
    EXPECT_TRUE(f.combo.search().pinyinMode());
}

TEST(LookupSearch, MissAfterAHitReturnsToTheRecordBeforeTheSearch)
{
    SearchFixture f;
    f.goods.setRecNo(3);
    f.type(QStringLiteral("zz"));
    EXPECT_EQ(f.goods.RecNo(), 3);
    EXPECT_FALSE(f.combo.selectionBarShown());
}

TEST(LookupSearch, EnterTakesTheHitAndEscapeRestoresTheText)
{
    SearchFixture f;
    EXPECT_EQ(f.combo.text(), QStringLiteral("天然矿泉水550ml"));
    f.type(QStringLiteral("sp"));
    f.key(Qt::Key_Escape);
    EXPECT_FALSE(f.combo.droppedDown());
    EXPECT_EQ(f.combo.text(), QStringLiteral("天然矿泉水550ml"));
    EXPECT_EQ(f.sale.FieldByName(QStringLiteral("COMMODITYID"))->AsInteger(), 1);

    f.combo.selectAll();
    f.type(QStringLiteral("sp"));
    f.key(Qt::Key_F2);
    f.key(Qt::Key_Return);
    EXPECT_FALSE(f.combo.droppedDown());
    EXPECT_EQ(f.sale.FieldByName(QStringLiteral("COMMODITYID"))->AsInteger(), 3);
    EXPECT_EQ(f.combo.text(), QStringLiteral("水泡"));
}

TEST(LookupSearch, TypedChineseTextFindsByPrefix)
{
    SearchFixture f({ QStringLiteral("NAME") });
    f.type(QStringLiteral("水瓶"));
    EXPECT_EQ(f.currentName(), QStringLiteral("水瓶1"));
    EXPECT_EQ(f.combo.text(), QStringLiteral("水瓶1"));
}

TEST(LookupSearch, InitialsMatchWindowIsTwiceTheTypedLength)
{
    const QString text = QStringLiteral("X光片");
    EXPECT_EQ(LookupSearch::initialsMatchAt(text, 0, QStringLiteral("XGP")), 3);
    // Four bytes hold X, 光 and half of 片: the half character is dropped, never completed.
    EXPECT_EQ(LookupSearch::initialsMatchAt(text, 0, QStringLiteral("XG")), 2);
    EXPECT_EQ(LookupSearch::initialsMatchAt(text, 0, QStringLiteral("XP")), -1);
    EXPECT_EQ(LookupSearch::initialsMatchAt(text, 1, QStringLiteral("GP")), 2);
    EXPECT_EQ(LookupSearch::initialsMatchAt(text, 1, QStringLiteral("GPX")), -1);
}

// The search reads names as characters; Corelink defines the initials on GBK bytes. Both
// must agree on every window of every name.
TEST(LookupSearch, CharacterMatchAgreesWithTheByteDefinition)
{
    const QString names[] = { QStringLiteral("天然矿泉水550ml"), QStringLiteral("X光片"), QStringLiteral("x线胶片"),
        QStringLiteral("选购单、署片"), QStringLiteral("鲜榨风味橙汁1L"), QStringLiteral("罐装可乐330ml") };
    for (const QString &name : names) {
        for (qsizetype at = 0; at < name.size(); ++at) {
            const QByteArray tail = platform::toGbk(name.mid(at));
            for (int n = 1; n <= 4; ++n) {
                const QString initials = corelink::GetPYIndexChars(tail, n);
                if (initials.size() != n)
                    continue;
                EXPECT_GE(LookupSearch::initialsMatchAt(name, at, initials), 0)
                    << name.toStdString() << " at " << at << " n " << n;
                QString other = initials;
                other[n - 1] = QLatin1Char('#');
                EXPECT_EQ(LookupSearch::initialsMatchAt(name, at, other), -1);
            }
        }
    }
}

} // namespace
