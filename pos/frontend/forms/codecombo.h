#pragma once

#include <QComboBox>

// A code box over a table of the register's database: lists "code  name",
// takes a typed code as well, and answers the code and the row's id.

namespace posfront {

class CodeCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit CodeCombo(QWidget *parent = nullptr);
    // Operators in use, or the shifts, of the mode's database (server on line, else local).
    void fillOperators();
    void fillShifts();
    QString code() const;
    int id() const; // the row's id; 0 for a typed code not in the list

private:
    void fill(const QString &sql);
};

} // namespace posfront
