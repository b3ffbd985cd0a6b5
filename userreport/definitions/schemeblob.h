#pragma once

// The stored form of a query scheme (column PRINTSTYLEDATA): a signature, the
// version and seven length-prefixed GBK blocks. Reading never goes past the
// bytes it is given: a blob shorter than its blocks claim is refused whole.

#include "userreport/definitions/repquery.h"

#include <QByteArray>
#include <QString>

namespace userreport {

// "KVCUSTOMREP" and a NUL.
QByteArray schemeSignature();

// Version-2 blob of the scheme (its own Version in the header).
QByteArray SaveSchemeBlob(const TRepQuery &query);

enum class SchemeRead { Loaded, Damaged };
// Fills an empty scheme from a blob; a headerless blob reads as version 1 and
// has its expressions upgraded. On Damaged the scheme must not be used.
SchemeRead LoadSchemeBlob(const QByteArray &blob, TRepQuery &query);

// One block as stored: length, text bytes, NUL.
QByteArray writeBlock(const QByteArray &text);
// Reads the block at `pos`, moving past it; false when it runs past the end or
// lacks its NUL.
bool readBlock(const QByteArray &data, qsizetype &pos, QByteArray &text);

QString WriteViewLine(const TRepView &item);
QString WriteRelationLine(const TRepRelation &item);
QString WriteFieldLine(const TRepField &item);
QString WriteParameterLine(const TRepParameter &item);
QString WriteOrderLine(const TRePurchaseOrderField &item);

void ReadViewLine(TRepView &item, const QString &line);
void ReadRelationLine(TRepRelation &item, const QString &line);
void ReadFieldLine(TRepField &item, const QString &line);
void ReadParameterLine(TRepParameter &item, const QString &line);
void ReadOrderLine(TRePurchaseOrderField &item, const QString &line);

// Expressions of version-1 schemes: date functions renamed, the server's
// functions called through "dbo.".
QString UpgradeLegacyExpression(const QString &text);
// Puts "dbo." before every call of the whole function name that lacks it.
QString AddDboPrefix(const QString &text, const QString &functionName);

} // namespace userreport
