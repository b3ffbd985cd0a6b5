// The look-up's and the member card's window rules, without the windows.
#include "saletest.h"

#include "pos/frontend/sale/batchchoice.h"
#include "pos/frontend/sale/commoditylookup.h"
#include "pos/frontend/sale/membercardentry.h"

#include "platform/ui/dialoganswerer.h"

namespace {

// An index outside the rows gives an empty text instead of a failure, so a row change from a list
// with nothing selected can be passed straight on.
TEST(BatchChoice, TheEditFollowsTheListAndEnterTakesWhatItHolds)
{
    posfront::BatchChoice choice({ { QStringLiteral("B2401"), 5 }, { QStringLiteral("B2402"), 0 } });
    EXPECT_EQ(choice.rowChanged(0), QStringLiteral("B2401"));
    EXPECT_EQ(choice.rowChanged(1), QStringLiteral("B2402"));
    EXPECT_EQ(choice.rowChanged(2), QString()) << "past the end";
    EXPECT_EQ(choice.rowChanged(-1), QString()) << "an empty list has no row";

    // chosen() can't tell Enter on nothing from Esc, as both leave it empty; accepted() tells them
    // apart.
    const struct
    {
        const char *typed;
        bool enter;
        const char *chosen;
        bool accepted;
    } cases[] = {
        { "B2402", true, "B2402", true },
        { "  X-77  ", true, "X-77", true }, // a number the list lacks, trimmed
        { "", true, "", true },             // Enter on nothing: no batch, the sale goes on
        { "B2401", false, "", false },      // Esc drops what was typed
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // A new choice for each case, over the same rows, so that no batch or accepted flag is
        // left from the case before.
        posfront::BatchChoice one(choice.rows());
        if (c.enter)
            one.enter(QString::fromUtf8(c.typed));
        else
            one.escape();
        EXPECT_EQ(one.chosen(), QString::fromUtf8(c.chosen));
        EXPECT_EQ(one.accepted(), c.accepted);
    }
}

TEST(MemberCardEntry, TheNameLineAndTheRuleThatSomethingIsTyped)
{
    platform::ScriptedAnswerer answers;
    // The guard is given a pointer to answers, so answers is declared first and outlives it.
    platform::DialogAnswererGuard guard(&answers);
    answers.setAutoConfirm(true);
    posfront::MemberCardEntry entry;
    EXPECT_FALSE(entry.nameShown());
    EXPECT_EQ(entry.buttonCaption(), QStringLiteral("↓"));
    EXPECT_EQ(entry.formHeight(), 106);
    entry.toggleName();
    EXPECT_EQ(entry.buttonCaption(), QStringLiteral("↑"));
    // The height follows the name line: 106 without it, 150 with it, and 106 again after a second
    // toggle.
    EXPECT_EQ(entry.formHeight(), 150);
    entry.toggleName();
    EXPECT_EQ(entry.formHeight(), 106);

    const struct
    {
        const char *card;
        const char *name;
        bool ok;
    } cases[] = { { "8800001", "", true }, { "", "陈", true }, { "", "", false }, { "  ", " ", false } };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.card) + "/" + c.name);
        // One entry serves all the cases, so the boxes of the case before are dropped first. A
        // card or a name alone is enough, but blanks count as nothing: two spaces and one space
        // are refused.
        answers.clear();
        EXPECT_EQ(entry.confirm(QString::fromUtf8(c.card), QString::fromUtf8(c.name)), c.ok);
        const QStringList told = posdatatest::boxTexts(answers);
        EXPECT_EQ(told, c.ok ? QStringList() : QStringList { QStringLiteral("会员卡或不能为空！") });
    }
}

TEST(CommodityNameColumn, FullNamesOrAbbreviationsByTheOption)
{
    // The option picks the field and its title as a pair.
    EXPECT_EQ(posfront::CommodityNameColumn(true).field, QStringLiteral("COMMODITYNAME"));
    EXPECT_EQ(posfront::CommodityNameColumn(true).title, QStringLiteral("品名"));
    EXPECT_EQ(posfront::CommodityNameColumn(false).field, QStringLiteral("Abbreviation"));
    EXPECT_EQ(posfront::CommodityNameColumn(false).title, QStringLiteral("货品简称"));
}

} // namespace
