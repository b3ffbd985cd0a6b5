#pragma once

// Evaluates one arithmetic expression (+ - * / ^ MOD, parentheses, ten
// functions, variables through OnGetVar) with a table-driven shift-reduce
// parser of fifteen stack entries. Syntax errors are numbered and reported,
// never raised; math errors are silent. Both leave ParseValue 0.

#include <QString>
#include <functional>

namespace report {

class TVantrelCalcula
{
public:
    using TGetVarEvent = std::function<void(TVantrelCalcula &sender, const QString &varName, long double &value, bool &found)>;
    using TParseErrorEvent = std::function<void(TVantrelCalcula &sender, int parseError)>;

    QString ParseString;
    TGetVarEvent OnGetVar;
    TParseErrorEvent OnParseError;

    void Parse();
    long double ParseValue() const { return m_parseValue; }
    bool ParseFailed() const { return m_parseFailed; }
    int syntaxError() const { return m_syntaxError; }
    // 1-based index of the next character to read; after a syntax error it points at the fault.
    int position() const { return m_position; }

private:
    struct TokenRec
    {
        int state = 0;
        long double value = 0;
        QString funcName;
    };
    static constexpr int StackSize = 15;

    void NextToken();
    bool IsFunc(const QString &name);
    void Push(const TokenRec &token);
    TokenRec Pop();
    void Shift(int state);
    void Reduce(int production);
    int GotoState(int production) const;
    void applyFunction(const QString &name, long double x);

    TokenRec m_current;
    TokenRec m_stack[StackSize + 1];
    int m_top = 0;
    int m_tokenType = 9;
    int m_tokenLength = 0;
    int m_position = 1;
    int m_syntaxError = 0;
    bool m_mathError = false;
    long double m_parseValue = 0;
    bool m_parseFailed = false;
};

} // namespace report
