#pragma once

// One fuzz input for the report-expression translator: the bytes choose a
// random tree of the report language (calls, CASE, casts, LIKE, joins,
// quoting forms, comments), printed as report text and translated for every
// dialect. A refusal is an answer; a crash is not, and neither is SQL that the
// translator's own lexer will not read back.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <QString>

namespace exprfuzz {

// The report text the bytes stand for.
QString expressionFor(const std::uint8_t *data, std::size_t size);
// What went wrong, or nothing.
std::optional<std::string> checkExpressionInput(const std::uint8_t *data, std::size_t size);

} // namespace exprfuzz
