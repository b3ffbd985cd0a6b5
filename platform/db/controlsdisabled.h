#pragma once

#include "platform/db/dataset.h"

namespace platform {

// Keeps a dataset's controls disabled for a scope, however it is left (null: nothing).
class ControlsDisabled
{
public:
    explicit ControlsDisabled(DataSet *dataSet)
        : m_dataSet(dataSet)
    {
        if (m_dataSet)
            m_dataSet->DisableControls();
    }
    ~ControlsDisabled()
    {
        if (m_dataSet)
            m_dataSet->EnableControls();
    }
    ControlsDisabled(const ControlsDisabled &) = delete;
    ControlsDisabled &operator=(const ControlsDisabled &) = delete;

private:
    DataSet *m_dataSet;
};

} // namespace platform
