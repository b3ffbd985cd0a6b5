#pragma once

#include "components/widgets/dblookupcomboboxl.h"

#include <memory>

namespace platform {
class DataSource;
class Query;
}

// The operator and shift boxes of the login and change-of-cashier dialogs:
// flat lookup combos over the mode's operator or shift table (server on line,
// else local), listing code and name and keyed by the code.

namespace posfront {

class CodeCombo : public widgets::TDBLookupComboBoxL
{
    Q_OBJECT
public:
    explicit CodeCombo(QWidget *parent = nullptr);
    ~CodeCombo() override;
    // Operators in use ("dbo.OPERATOR" with ISUSE=0), or the shifts ("dbo.CLASS").
    void fillOperators();
    void fillShifts();
    // The chosen row's code; empty with no choice.
    QString code() const;
    // The chosen row's id; 0 with no choice.
    int id() const;

private:
    void fill(const QString &sql, const QString &keyField, const QString &listField);

    std::unique_ptr<platform::Query> m_list;
    std::unique_ptr<platform::DataSource> m_source;
};

} // namespace posfront
