/*
 * Tests the binary form in which a report scheme is stored, and the upgrading of old expressions.
 * A current blob is a 12-byte tag, a little-endian version and seven blocks, each a 4-byte length,
 * the text and a NUL. Within a block each item is a line whose fields are separated by \x01, which
 * is why line breaks inside a field have to be marked. Most tests save a scheme and load it back;
 * others build or damage the bytes by hand to reach the version-1 and refusal paths.
 */
#include "platform/text/gbk.h"
#include "schemefixture.h"
#include "userreport/definitions/schemeblob.h"

#include <gtest/gtest.h>

using namespace userreport;
using userreporttest::fillSample;
using userreporttest::le32;

namespace {

// Encodes first and wraps afterwards, so the stored length counts GBK bytes and not characters: 商品
// counts as 4.
QByteArray block(const QString &text)
{
    return writeBlock(platform::toGbk(text));
}

// A headerless (version-1) blob of seven blocks.
QByteArray legacyBlob(const QString &fieldsBlock, const QString &whereText)
{
    // Blobs of this kind begin directly with the first block's length. The third block holds the
    // field lines and the fifth the condition; the order is fixed, since nothing in a block says
    // what it is.
    return block({}) + block({}) + block(fieldsBlock) + block({}) + block(whereText) + block({}) + block({});
}

} // namespace

// A scheme made in memory starts at version 2; only loading a headerless blob turns it into 1.
TEST(RepQuery, NewSchemeIsVersionTwoAndEmpty)
{
    TRepQuery q;
    EXPECT_EQ(q.Version, 2);
    EXPECT_TRUE(q.Name.isEmpty() && q.Owner.isEmpty() && q.WhereText.isEmpty() && q.FilterText.isEmpty());
    EXPECT_EQ(q.CreateDate, 0.0);
    EXPECT_TRUE(q.Views.isEmpty() && q.Relations.isEmpty() && q.Fields.isEmpty() && q.Parameters.isEmpty()
        && q.OrderFields.isEmpty());
}

TEST(RepQuery, SqlAliasesFollowTheViewOrder)
{
    TRepQuery q;
    for (const char *alias : { "销售", "商品", "库存" })
        q.Views.add(std::make_unique<TRepView>(TRepView { "v", "v", QString::fromUtf8(alias), "" }));
    q.assignSqlAliases();
    // Aliases go by position: index 0 is a, 1 is b and 2 is c.
    EXPECT_EQ(q.Views[2]->SqlAlias, "c");
    q.Views.removeAt(0);
    // Removing a view does not renumber the rest by itself. 商品 moves from index 1 to 0 and changes
    // from b to a only through this second call.
    q.assignSqlAliases();
    EXPECT_EQ(q.Views[0]->Alias, "商品");
    EXPECT_EQ(q.Views[0]->SqlAlias, "a");
}

TEST(RepQuery, KeysAndCaseInsensitiveLookUp)
{
    TRepQuery q;
    q.Relations.add(std::make_unique<TRepRelation>(TRepRelation { "销售", "商品", "内联", "" }));
    q.Fields.add(std::make_unique<TRepField>(TRepField { UserFieldAlias, "利润", "", "", "", "" }));
    q.Views.add(std::make_unique<TRepView>(TRepView { "Commodity", "商品", "Goods", "" }));
    // A relation is keyed by its two views joined with two hyphens, a field by its view alias, a
    // dot and its name.
    EXPECT_EQ(q.Relations.key(0), "销售--商品");
    EXPECT_EQ(q.Fields.key(0), "自定义字段.利润");
    // Views are looked up by Alias, here Goods, ignoring case. The whole key has to match, so the
    // prefix Good finds nothing.
    EXPECT_EQ(q.Views.indexOf("GOODS"), 0);
    EXPECT_EQ(q.Views.indexOf("Good"), -1);
}

TEST(SchemeBlob, SavedSchemeLoadsBackEqual)
{
    TRepQuery saved;
    fillSample(saved);
    const QByteArray blob = SaveSchemeBlob(saved);
    // The length is passed explicitly because the tag's twelfth byte is a NUL, at which a plain C
    // string would end.
    ASSERT_TRUE(blob.startsWith(QByteArray("KVCUSTOMREP\0", 12)));
    EXPECT_EQ(blob.mid(12, 4), le32(2));

    TRepQuery loaded;
    ASSERT_EQ(LoadSchemeBlob(blob, loaded), SchemeRead::Loaded);
    EXPECT_EQ(loaded.Version, 2);
    ASSERT_EQ(loaded.Views.count(), 2);
    EXPECT_EQ(loaded.Views.key(1), "商品");
    EXPECT_EQ(loaded.Views[1]->View_Id, "Commodity");
    EXPECT_EQ(loaded.Views[1]->SqlAlias, "b");
    ASSERT_EQ(loaded.Relations.count(), 1);
    EXPECT_EQ(loaded.Relations.key(0), "销售明细--商品");
    EXPECT_EQ(loaded.Relations[0]->JoinOn, saved.Relations[0]->JoinOn);
    ASSERT_EQ(loaded.Fields.count(), 3);
    EXPECT_EQ(loaded.Fields.key(2), "自定义字段.利润");
    EXPECT_EQ(loaded.Fields[2]->EName, saved.Fields[2]->EName);
    EXPECT_EQ(loaded.Fields[1]->AggeRate, "合计");
    ASSERT_EQ(loaded.OrderFields.count(), 1);
    EXPECT_EQ(loaded.OrderFields[0]->Order, "降序");
    EXPECT_EQ(loaded.WhereText, saved.WhereText);
    EXPECT_EQ(loaded.FilterText, saved.FilterText);
    // Saving what was loaded gives the same bytes, apart from the grown description.
    loaded.Parameters[0]->Description.chop(1);
    // Comparing whole blobs also covers the members not checked one by one above.
    EXPECT_EQ(SaveSchemeBlob(loaded), blob);
}

// Stored schemes rely on it: the description is written with a trailing blank
// and read back with it, so each save and load adds one.
TEST(SchemeBlob, ParameterDescriptionGainsOneBlank)
{
    TRepQuery saved;
    fillSample(saved);
    TRepQuery loaded;
    ASSERT_EQ(LoadSchemeBlob(SaveSchemeBlob(saved), loaded), SchemeRead::Loaded);
    ASSERT_EQ(loaded.Parameters.count(), 1);
    EXPECT_EQ(loaded.Parameters[0]->Description, "开始日期 ");
    // Only the description grows; the value comes back exactly as it was stored.
    EXPECT_EQ(loaded.Parameters[0]->Value, "01/31/2024");
    EXPECT_EQ(loaded.Parameters.key(0), "d1");
}

TEST(SchemeBlob, LineBreaksOfJoinConditionsAreMarkedAndRestored)
{
    TRepRelation r { "A", "B", "内联", "[A.x]=[B.y]\r\n并且 [A.z]=1" };
    const QString line = WriteRelationLine(r);
    // The literal is split after \x01 because B is a hex digit and would otherwise be read as part
    // of the escape.
    EXPECT_EQ(line, QString("A\x01" "B\x01内联\x01[A.x]=[B.y]\x02并且 [A.z]=1"));
    EXPECT_TRUE(r.JoinOn.contains("\r\n")); // the item itself is left alone
    TRepRelation back;
    // Reading turns the \x02 mark back into CR LF, so the join condition regains its two lines.
    ReadRelationLine(back, line);
    EXPECT_EQ(back.JoinOn, r.JoinOn);
}

// Qt's editors hand back a bare LF; a break of any kind must stay inside its
// item, and every kind comes back as CR LF.
TEST(SchemeBlob, EveryKindOfLineBreakStaysInsideItsItem)
{
    for (const char *brk : { "\r\n", "\n", "\r" }) {
        const QString b = QString::fromLatin1(brk);
        TRepQuery saved;
        saved.Relations.add(std::make_unique<TRepRelation>(
            TRepRelation { "A", "B", "内联", "[A.x]=[B.y]" + b + "并且 [A.z]=1" }));
        saved.Fields.add(std::make_unique<TRepField>(
            TRepField { UserFieldAlias, "利润", "[A.x]-" + b + "[A.z]", "实数", "合计", "利润" }));
        saved.Parameters.add(std::make_unique<TRepParameter>(
            TRepParameter { "d1", "日期", "01/31/2024", "第一行" + b + "第二行" }));

        TRepQuery loaded;
        ASSERT_EQ(LoadSchemeBlob(SaveSchemeBlob(saved), loaded), SchemeRead::Loaded);
        // A break is invisible in test output, so failures print it as hex, such as 0d0a.
        const std::string kind = QByteArray(brk).toHex().toStdString();
        // A break that escaped its item would start a new line in the block and so change the
        // number of items.
        ASSERT_EQ(loaded.Relations.count(), 1) << kind;
        EXPECT_EQ(loaded.Relations[0]->JoinOn, "[A.x]=[B.y]\r\n并且 [A.z]=1") << kind;
        ASSERT_EQ(loaded.Fields.count(), 1) << kind;
        EXPECT_EQ(loaded.Fields[0]->EName, "[A.x]-\r\n[A.z]") << kind;
        // OutputName is stored after EName, so it survives only if the break inside EName did not
        // cut the line short.
        EXPECT_EQ(loaded.Fields[0]->OutputName, "利润") << kind;
        ASSERT_EQ(loaded.Parameters.count(), 1) << kind;
        EXPECT_EQ(loaded.Parameters[0]->Name, "d1") << kind;
        // Two effects meet here: the break returns as CR LF, and the description gains its
        // trailing blank.
        EXPECT_EQ(loaded.Parameters[0]->Description, "第一行\r\n第二行 ") << kind;
        EXPECT_EQ(loaded.Parameters[0]->Value, "01/31/2024") << kind;
    }
}

TEST(SchemeBlob, EmptyListIsFourZeroBytesAndNul)
{
    TRepQuery q;
    const QByteArray blob = SaveSchemeBlob(q);
    // The header takes 16 bytes, 12 for the tag and 4 for the version. Seven empty blocks of 5
    // bytes bring the total to 51.
    EXPECT_EQ(blob.size(), 16 + 7 * 5);
    EXPECT_EQ(blob.mid(16, 5), QByteArray(5, '\0'));
}

TEST(SchemeBlob, MissingSeparatorsLeaveFieldsEmptyAndCarryTheRest)
{
    TRepView v;
    // A field other than the last needs a separator after it. Here only View_Id has one, so 商品 is
    // the remainder and goes to the last field, SqlAlias, and the two fields between stay empty.
    ReadViewLine(v, "Commodity\x01商品");
    EXPECT_EQ(v.View_Id, "Commodity");
    EXPECT_EQ(v.View_Name, "");
    EXPECT_EQ(v.Alias, "");
    EXPECT_EQ(v.SqlAlias, "商品");
}

TEST(SchemeBlob, LegacyBlobIsVersionOneAndUpgraded)
{
    // The fields of a line are view alias, name, expression, type, aggregate and output name, with
    // the aggregate empty here. The closing CR LF does not produce a third item.
    const QString fields = QStringLiteral("自定义字段\x01年\x01YEARNUM([销售.日期])\x01整数\x01\x01年\r\n"
                                          "销售\x01日期\x01YEARNUM(billtime)\x01日期\x01\x01日期\r\n");
    TRepQuery q;
    ASSERT_EQ(LoadSchemeBlob(legacyBlob(fields, "numberquery1(1,2,3,4,5)"), q), SchemeRead::Loaded);
    EXPECT_EQ(q.Version, 1);
    ASSERT_EQ(q.Fields.count(), 2);
    // The first line carries the user-defined alias, so its expression is rewritten while loading.
    EXPECT_EQ(q.Fields[0]->EName, "YEAR([销售.日期])");
    EXPECT_EQ(q.Fields[1]->EName, "YEARNUM(billtime)"); // only user-defined fields are expressions
    EXPECT_EQ(q.WhereText, "dbo.NumberQuery1(1,2,3,4,5)");
    // Version 1 is kept on save.
    EXPECT_EQ(SaveSchemeBlob(q).mid(12, 4), le32(1));
}

TEST(SchemeBlob, DamagedBlobsAreRefused)
{
    TRepQuery sample;
    fillSample(sample);
    const QByteArray good = SaveSchemeBlob(sample);
    QByteArray hugeLength = good;
    // Offset 16 is the first block's length, just after the header. This value reaches far past
    // the end of the data.
    hugeLength.replace(16, 4, le32(0x7fffffff));
    QByteArray negativeLength = good;
    // A check for lengths that are too large would let -5 through, so negative lengths need a case
    // of their own.
    negativeLength.replace(16, 4, le32(-5));
    QByteArray noNul = good;
    // Header, length field and text are skipped to reach the NUL that closes the first block; the
    // length itself does not count that NUL.
    noNul[16 + 4 + qFromLittleEndian<qint32>(good.constData() + 16)] = 'x';
    // The truncated cases end inside the version number, at 14 of 16 header bytes, and just before
    // the final NUL. Empty input is refused too and is not taken for an empty scheme.
    const QByteArray cases[] = { QByteArray(), good.left(14), good.left(good.size() - 1), hugeLength, negativeLength,
        noNul };
    for (const QByteArray &blob : cases) {
        TRepQuery q;
        EXPECT_EQ(LoadSchemeBlob(blob, q), SchemeRead::Damaged) << blob.size();
    }
}

// An expression as an old scheme holds it, and the text expected after upgrading; both are UTF-8,
// as some contain Chinese operators.
struct UpgradeCase
{
    const char *in;
    const char *out;
};

class LegacyUpgrade : public testing::TestWithParam<UpgradeCase>
{
};

TEST_P(LegacyUpgrade, Rewrites)
{
    EXPECT_EQ(UpgradeLegacyExpression(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

// Names are matched whole: the UserCompareString within NoUpUserCompareString gets no prefix of
// its own, and MyUserCompareDate is left alone. A dbo. already there, in either case, is not
// doubled. NumberQuery1 is found in any case and respelled, while the date functions are matched
// exactly, so yearnum stays.
INSTANTIATE_TEST_SUITE_P(Cases, LegacyUpgrade,
    testing::Values(UpgradeCase { "numberquery1(1,2,3,4,5)", "dbo.NumberQuery1(1,2,3,4,5)" },
        UpgradeCase { "dbo.NumberQuery1(1) + DBO.NumberQuery1(2)", "dbo.NumberQuery1(1) + DBO.NumberQuery1(2)" },
        UpgradeCase { "NoUpUserCompareString(a,b)", "dbo.NoUpUserCompareString(a,b)" },
        UpgradeCase { "UserCompareString(a,b) 并且 NoUpUserCompareString(c,d)",
            "dbo.UserCompareString(a,b) 并且 dbo.NoUpUserCompareString(c,d)" },
        UpgradeCase { "dbo.NoUpUserCompareString(a,b)", "dbo.NoUpUserCompareString(a,b)" },
        UpgradeCase { "MyUserCompareDate(x)", "MyUserCompareDate(x)" },
        // Every date function call is renamed, not only the first.
        UpgradeCase { "YEARNUM(a)+YEARNUM(b)-MONTHNUM(c)*DAYNUM(d)/DAYNUM(e)", "YEAR(a)+YEAR(b)-MONTH(c)*DAY(d)/DAY(e)" },
        UpgradeCase { "yearnum(a)", "yearnum(a)" }));
