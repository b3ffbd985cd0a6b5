#pragma once

#include "corelink/currency.h"
#include "platform/db/database.h"
#include "platform/db/engineerror.h"

#include <QDateTime>
#include <QString>

// Stored-value movements on the account book (table VipStoreMoney). The book
// keeps each card's balance, VIP.StoreMoney, from its movements and refuses a
// movement that would leave a card below zero; the register only writes the
// movement, inside the transaction of the bill it pays.

namespace posdata {

// What the register says when the book refuses a card payment.
extern const QString kStoredValueShort;
// What it says when a card would be paid with while only the local copy is at hand.
extern const QString kStoredValueOffline;

// Books a payment of `amount` (more than 0) from card `vipId` as one movement
// (StoreAmount = -amount, Memo "POS消费") in the caller's transaction. Raises
// the engine's error; IsStoredValueRefusal tells when the book refused it.
void BookStoredValuePayment(platform::Database &book, int vipId, corelink::Currency amount, const QDateTime &when);

// True when the error is the book refusing a movement: the card would hold
// less than nothing, or there is no such card.
bool IsStoredValueRefusal(const platform::EDBEngineError &e);

} // namespace posdata
