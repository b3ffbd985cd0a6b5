#pragma once

#include "corelink/currency.h"
#include "platform/db/database.h"
#include "platform/db/engineerror.h"
#include "platform/exception.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// Stored-value movements on the account book (table VipStoreMoney). The book
// keeps each card's balance, VIP.StoreMoney, from its movements and refuses a
// movement that would leave a card below zero; the register only writes the
// movement, inside the transaction of the bill it pays.

namespace posdata {

// What the register says when the book refuses a card payment.
extern const QString kStoredValueShort;
// What it says when a card would be paid with while only the local copy is at hand.
extern const QString kStoredValueOffline;

// The day of a card's date column as either engine returns it (NULL: none).
QDate cardDay(const QVariant &v);

// A card that is not valid on a day: expired, not yet issued, stopped, lost, or
// in a state the register does not know. Nullopt for a valid card, else the text
// the cashier is shown (empty for an unknown state, which is refused silently).
std::optional<QString> cardRefusal(const QVariant &validTo, const QVariant &built, int state, const QDate &today);

// What it says when a card in a state it does not know is refused at the save: the payment
// comes off the bill then, and the cashier must know why.
extern const QString kStoredValueCardUnusable;

// The book refused to charge a card that is not valid any more; the text is
// cardRefusal's, or kStoredValueCardUnusable for a state the register does not know.
class StoredValueCardRefused : public platform::Exception
{
public:
    using platform::Exception::Exception;
};

// Books a payment of `amount` (more than 0) from card `vipId` as one movement
// (StoreAmount = -amount, Memo "POS消费") in the caller's transaction. Raises
// the engine's error; IsStoredValueRefusal tells when the book refused it.
// A card not valid on `when`'s day is refused with StoredValueCardRefused; the
// card is read after its balance moved, under the row lock the movement took,
// so a card stopped meanwhile on the server is never charged.
void BookStoredValuePayment(platform::Database &book, int vipId, corelink::Currency amount, const QDateTime &when);

// True when the error is the book refusing a movement: the card would hold
// less than nothing, or there is no such card.
bool IsStoredValueRefusal(const platform::EDBEngineError &e);

} // namespace posdata
