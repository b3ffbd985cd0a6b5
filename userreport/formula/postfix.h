#pragma once

// Formula text to postfix text, the form report cells keep and evaluate many
// times. Operands are written as their source text and a blank, function calls
// as their whole source text, operators as one character: + - * / = < > for
// themselves and the control codes below for the others.

#include <QString>

namespace userreport {

namespace postfixop {
constexpr char16_t GreaterEqual = 1;
constexpr char16_t LessEqual = 2;
constexpr char16_t NotEqual = 3;
constexpr char16_t Or = 4;
constexpr char16_t And = 5;
constexpr char16_t Int = 6;
constexpr char16_t Frac = 7;
constexpr char16_t Negate = 9;
constexpr char16_t UnaryPlus = 10;
constexpr char16_t Str = 11;
constexpr char16_t Not = 12;
constexpr char16_t Mod = 13;
} // namespace postfixop

// Priority class of an operator character: lower binds tighter; 0 for any
// character that is no operator. AND and OR share the class of "*" and "/".
int OperatorPriority(QChar op);

// True for the operators that take one operand, and for those that take two.
bool isPrefixOperator(QChar op);
bool isBinaryOperator(QChar op);

// Raises EFormulaError for unbalanced parentheses or too many arguments in a call.
QString ToPostfix(const QString &formula);

} // namespace userreport
