#pragma once

#include "platform/db/dbtest_engines.h"

#include <QString>

namespace corelinktest {

// A fresh database per test made from one of the programs' own schemas
// (schema/<name>/), on each engine the database tests run on.
class SchemaDbTest : public dbtest::EngineTest
{
protected:
    void SetUp() override;
    // "dataconcourse", "accountbook" ...
    virtual QString programSchema() const = 0;
    // An empty database; the program schema is loaded into it in SetUp.
    QString schemaName() const override { return QString(); }
};

} // namespace corelinktest
