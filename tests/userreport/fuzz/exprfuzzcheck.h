#pragma once

// One fuzz input for the report-expression translator: the bytes choose a
// random tree of the report language (calls, CASE, casts, LIKE, joins,
// quoting forms, comments), printed as report text and translated for every
// dialect, and a whole report of such texts. A refusal is an answer; a crash
// is not, and neither is SQL that the translator's own lexer will not read
// back or a statement longer than its bound.

#include "userreport/definitions/repquery.h"

#include <cstddef>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>

#include <QString>

namespace exprfuzz {

// The report text the bytes stand for.
QString expressionFor(const std::uint8_t *data, std::size_t size);
// What went wrong, or nothing.
std::optional<std::string> checkExpressionInput(const std::uint8_t *data, std::size_t size);

// A whole report the bytes stand for: output fields that name one another,
// a row filter and a filter on totals, each a random tree or one form
// repeated long enough to reach the translator's bounds.
std::unique_ptr<userreport::TRepQuery> reportFor(const std::uint8_t *data, std::size_t size);
// Its statement for every dialect: refused, or written within its length.
std::optional<std::string> checkReportInput(const std::uint8_t *data, std::size_t size);

} // namespace exprfuzz
