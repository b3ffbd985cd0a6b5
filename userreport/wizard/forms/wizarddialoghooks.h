#pragma once

// The wizard steps' dialog hooks, one free function each, so a driver wires a
// step with one line:
//   step.editCondition = editJoinCondition;
// Each opens its dialog owned by the application's active window. Without a
// display no dialog is shown: the hook logs and answers as Cancel would.

#include <QString>

namespace userreport {

class TRepQuery;

// TfrmAddUserField::editExpression, TfrmSelFields::editExpression: the
// expression editor "自定字段表达式" over the definition's views; false on Cancel.
bool editUserFieldExpression(TRepQuery &query, QString &expression);

// TfrmSetRelations::editCondition: the expression editor "联接条件" over the
// definition's views; false on Cancel.
bool editJoinCondition(TRepQuery &query, QString &condition);

// TfrmSetWhere::pickField: " [view.field] " of the definition's views, empty on Cancel.
QString pickViewField(TRepQuery &query);

// TfrmSetFilter::pickField: the output name chosen under "查询结果", empty on Cancel.
QString pickResultField(TRepQuery &query);

// TfrmSetWhere::pickFunction: a server function call whose argument editors
// offer the definition's views; empty on Cancel.
QString pickRowFunction(TRepQuery &query);

// TfrmSetFilter::pickFunction: the same, the argument editors offering the
// query result's output fields.
QString pickTotalFunction(TRepQuery &query);

// The condition step's "类似": the pattern dialog without its escape box; the
// pattern as typed, false on Cancel or for a blank pattern.
bool askLikePattern(QString &pattern);

// Saving a new report: a name no stored report has, as typed; false on Cancel.
bool askNewReportName(QString &name);

} // namespace userreport
