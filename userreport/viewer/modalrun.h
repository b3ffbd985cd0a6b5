#pragma once

// The plug-in's windows run modally through the platform's one helper
// (platform/ui/modalrun.h); its names are used here as the plug-in's own.

#include "platform/ui/modalrun.h"

namespace userreport {

using platform::ENoDisplay;
using platform::hasDisplay;
using platform::ModalRunner;
using platform::ModalRunnerGuard;
using platform::runModal;
using platform::setModalRunner;

} // namespace userreport
