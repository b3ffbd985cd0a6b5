// The sale controller's members and stored-value cards.
#include "pos/frontend/sale/salecontroller.h"

#include "pos/data/billcode.h"
#include "pos/data/posfunctions.h"
#include "pos/data/poshost.h"
#include "pos/data/posglobals.h"
#include "pos/data/storedvalue.h"
#include "pos/frontend/sale/messagekinds.h"
#include "pos/frontend/sale/operatorrecord.h"

#include "corelink/edition.h"
#include "platform/db/database.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <stdexcept>
#include <QSqlRecord>
#include <cmath>

namespace posfront {

namespace {

using corelink::Currency;

// Turns typed text into a LIKE pattern for "starts with", taking its wildcards literally: "A_1"
// becomes "A\_1%". The backslash must be replaced first, or the ones added for % and _ would be
// doubled. The query has to name the backslash as its escape character, as readMembers does.
QString likePrefix(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('%'), QStringLiteral("\\%")).replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return text + QLatin1Char('%');
}

struct MemberRows
{
    QList<QSqlRecord> members;
    double vipRate = 0;
};

// Reads the candidate rows and the points rate over one connection, so both come from the same
// database. A row matches by exact code, by a name starting with the card text, or by a phone
// starting with the card text together with a name starting with the name text. Errors propagate,
// and LookUpMember uses them to choose its fallback.
MemberRows readMembers(platform::Database &db, const QString &card, const QString &name)
{
    MemberRows r;
    // The outer joins keep members who have no discount class or have never spent points; their
    // spent points read as 0.
    QSqlQuery q = db.run(QStringLiteral(
        "select V.VIPID, V.Code, V.TotalAmount, V.StoreMoney, V.VPassword, COALESCE(VD.DecAmount, 0) as DecAmount, "
        "V.Name, V.VIPTYPE, V.BUILDDATE, V.VALIDITYTO, D.Rate, V.ISVALIDIT "
        "from Vip V left outer join Discount D on V.DiscountID = D.ID "
        "left outer join (select VipID, sum(DecAmount) as DecAmount from VipDec group by VipID) VD on V.VipID = VD.VipID "
        "where V.Code = :card or V.Name like :cardPrefix escape '\\' "
        "or (V.Phone like :cardPrefix escape '\\' and V.Name like :namePrefix escape '\\') order by V.Code"),
        { { QStringLiteral("card"), card }, { QStringLiteral("cardPrefix"), likePrefix(card) },
            { QStringLiteral("namePrefix"), likePrefix(name) } });
    while (q.next())
        r.members << q.record();
    q.finish();
    QSqlQuery p = db.run(QStringLiteral("select VipRate from SetVipPoint"));
    // Without a SetVipPoint row the rate stays 0, which LookUpMember turns into zero points.
    if (p.next())
        r.vipRate = p.value(0).toDouble();
    return r;
}

QString number(double v)
{
    return QString::number(std::round(v * 100) / 100, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

QString memberCaption(const TVIPCard &m)
{
    return QStringLiteral("会员卡信息   编码：") + m.Code + QStringLiteral(" 名称：") + m.Name + QStringLiteral(" 总积分：") + number(m.Points)
        + QStringLiteral(" 现积份：") + number(m.Points - m.UsedPoints) + QStringLiteral(" 储值金额:") + number(m.StoreMoney.toDouble());
}

} // namespace

// Tries the server while on line, then the local database, and accepts a member only after the
// card passes its validity check. The record is written at the very end, so a false return leaves
// the caller's record as it was. Each caller decides itself what a failed look-up means for the
// bill.
bool SaleController::LookUpMember(const QString &card, const QString &name, TVIPCard &record)
{
    MemberRows rows;
    bool read = false;
    if (posdata::bOnline && lookup.server) {
        try {
            rows = readMembers(*lookup.server, card, name);
            read = true;
        } catch (const std::exception &) {
            // From here on posdata::bOnline can differ from what it was at the call, which is why
            // PayByStoredValueCard tests it after the look-up and not before.
            posdata::posHost().switchToStandAlone();
        }
    }
    if (!read) {
        try {
            // A missing local database is raised so that it ends in the same message as a failed
            // read.
            if (!lookup.local)
                throw std::runtime_error("no local database");
            rows = readMembers(*lookup.local, card, name);
        } catch (const std::exception &) {
            posdata::PosMessageBox(QStringLiteral("读数据库错误！"), Error);
            return false;
        }
    }
    if (rows.members.isEmpty()) {
        posdata::PosMessageBox(QStringLiteral("没有找到该会员资料！"), Error);
        return false;
    }
    int chosen = 0;
    if (rows.members.size() > 1) {
        QList<TVIPCard> list;
        for (const QSqlRecord &r : rows.members) {
            TVIPCard c;
            c.VIPID = r.value(QStringLiteral("VIPID")).toInt();
            c.Code = r.value(QStringLiteral("Code")).toString();
            c.Name = r.value(QStringLiteral("Name")).toString();
            c.Points = r.value(QStringLiteral("TotalAmount")).toDouble();
            c.UsedPoints = r.value(QStringLiteral("DecAmount")).toDouble();
            list << c;
        }
        // The answer is an index into the list, which is filled in the order of rows.members;
        // sorting or filtering one without the other would pick the wrong member.
        chosen = m_host.chooseMember(list);
        if (chosen < 0 || chosen >= rows.members.size())
            return false; // Esc in the list cancels
    }
    const QSqlRecord &r = rows.members.at(chosen);
    const QDate today = posdata::billNumberHost().now().date();
    const QDate validTo = posdata::cardDay(r.value(QStringLiteral("VALIDITYTO")));
    const std::optional<QString> refusal = posdata::cardRefusal(r.value(QStringLiteral("VALIDITYTO")),
        r.value(QStringLiteral("BUILDDATE")), r.value(QStringLiteral("ISVALIDIT")).toInt(), today);
    if (refusal) {
        // A refusal with an empty text still rejects the card, only without a message.
        if (!refusal->isEmpty())
            posdata::PosMessageBox(*refusal, Error);
        return false;
    }
    record.VIPID = r.value(QStringLiteral("VIPID")).toInt();
    record.Code = r.value(QStringLiteral("Code")).toString();
    record.VIPType = r.value(QStringLiteral("VIPTYPE")).toInt();
    record.ValidityTo = validTo;
    record.Name = r.value(QStringLiteral("Name")).toString();
    // A discount member without a discount class (or with a rate of 0) pays full price.
    const double rate = FourDecimals(r.value(QStringLiteral("Rate")).toDouble());
    // Only type 1 members take their class rate; the others get 1.0 whatever the Rate column
    // holds.
    record.Rate = record.VIPType == 1 && rate > 0.000001 ? rate : 1.0;
    const double vipRate = rows.vipRate;
    // The stored totals are divided by the points rate: a TotalAmount of 250 at a rate of 10 gives
    // 25 points. A rate of 0 gives none instead of a division by zero.
    record.Points = vipRate > 0.000001 ? r.value(QStringLiteral("TotalAmount")).toDouble() / vipRate : 0;
    record.UsedPoints = vipRate > 0.000001 ? r.value(QStringLiteral("DecAmount")).toDouble() / vipRate : 0;
    record.VPassword = r.value(QStringLiteral("VPassword")).toString();
    record.StoreMoney = Currency::fromDouble(r.value(QStringLiteral("StoreMoney")).toDouble());
    return true;
}

// Sets the member before the first line is rung up, because the bill's discount rate follows from
// the card. Cancelling the box or failing the look-up also removes a member set earlier and puts
// the rate back to 100.
void SaleController::MemberCard()
{
    if (bill.hasLines()) {
        posdata::PosMessageBox(QStringLiteral("销售或退货过程中不能输入会员卡！"), Error);
        return;
    }
    QString card;
    QString name;
    if (m_host.memberCardDialog(card, name) && LookUpMember(card, name, bill.CurrentMember)) {
        m_host.showMember(memberCaption(bill.CurrentMember));
        if (bill.CurrentMember.VIPType == 1)
            bill.dBillDiscountRate = FactorToPercent(bill.CurrentMember.Rate);
    } else {
        bill.CurrentMember = TVIPCard();
        bill.dBillDiscountRate = 100;
        m_host.showMember(QString());
    }
    bill.iDiscountMode = bill.dBillDiscountRate < 100 ? dmBill : dmNone;
    m_host.showBill();
}

// Prepares a stored-value payment and returns the card's code, or an empty text when nothing is to
// be paid. It adds no payment row itself: the amount is left in bill.dPayAmount, and the bill's
// member becomes the card's owner. Until every check has passed the bill is untouched.
QString SaleController::PayByStoredValueCard(QString &text)
{
    const Currency rest = bill.dAmountDue - bill.dPaid;
    Currency amount = rest;
    if (!text.trimmed().isEmpty()) {
        const std::optional<Currency> typed = TypedAmount(text);
        if (!typed) {
            posdata::PosMessageBox(QStringLiteral("请输入正确的数"), Warning);
            return QString();
        }
        amount = *typed;
    }
    QString card;
    QString name;
    TVIPCard member;
    if (!m_host.memberCardDialog(card, name) || !LookUpMember(card, name, member))
        return QString();
    // Only the book's balance counts: a look-up that fell back to the local copy does not.
    if (corelink::IsNetWork() && !posdata::bOnline) {
        posdata::PosMessageBox(posdata::kStoredValueOffline, Error);
        return QString();
    }
    const QString password = posdata::PosPasswordBox(QStringLiteral("储值卡"), QStringLiteral("请输入储值卡密码!!"), QString());
    // A card without a stored password is refused whatever is typed. The stored digest is lowered
    // because PasswordOpens compares letter case too.
    if (member.VPassword.isEmpty() || !PasswordOpens(password, member.VPassword.toLower())) {
        posdata::PosMessageBox(QStringLiteral("密码错误!"), Error);
        return QString();
    }
    // What this bill already takes from the card is charged with the bill, not yet in the book.
    member.StoreMoney -= StoredValueByCard(bill).value(member.VIPID);
    // Never more than the card holds nor than is still due; the book checks again when the bill is saved.
    if (amount > rest)
        amount = rest;
    // With 60.00 still due, 80.00 typed and 50.00 on the card, the amount drops to 60.00 and then
    // to 50.00.
    if (amount > member.StoreMoney)
        amount = member.StoreMoney;
    // Also catches a typed zero or negative amount, a bill with nothing left to pay, and a card
    // already used up by this bill's earlier payments.
    if (amount <= Currency()) {
        posdata::PosMessageBox(posdata::kStoredValueShort, Error);
        return QString();
    }
    // This lowers only the copy in memory, so that the panel shows the balance after payment;
    // takeBackStoredValue adds it back.
    member.StoreMoney -= amount;
    bill.dPayAmount = amount;
    bill.CurrentMember = member;
    // Nothing is charged yet: the card pays when the bill is saved, and a save that fails charges nothing.
    posdata::PosMessageBox(QStringLiteral("结账保存时此卡将扣除:") + number(amount.toDouble()) + QStringLiteral("  扣除后余额为: ")
            + number(member.StoreMoney.toDouble()),
        Information);
    m_host.showMember(memberCaption(member));
    return member.Code;
}

// Drops the bill's stored-value payments and leaves the other kinds in place. The totals are
// collected while the rows are erased, since the amounts are gone afterwards.
void SaleController::takeBackStoredValue()
{
    Currency taken;
    Currency fromMember;
    std::erase_if(bill.payments, [&](const PaymentRow &p) {
        if (p.PayTypeID != ptStoredValue)
            return false;
        taken += p.Amount;
        // Payments may come from several cards, but only the current member's share goes back to
        // the balance on the panel.
        if (p.vipId == bill.CurrentMember.VIPID)
            fromMember += p.Amount;
        return true;
    });
    bill.dPaid -= taken;
    // Change turns negative while money is owed: with 50.00 due and 30.00 of it taken back, 20.00
    // stays paid and the change is -30.00.
    bill.dChange = bill.dPaid - bill.dAmountDue;
    bill.asCardNo.clear();
    // The member's card was not charged: the panel and the receipt show what it held before.
    if (bill.CurrentMember.VIPID > 0) {
        bill.CurrentMember.StoreMoney += fromMember;
        m_host.showMember(memberCaption(bill.CurrentMember));
    }
    m_host.showBill();
}

} // namespace posfront
