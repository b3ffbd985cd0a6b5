#pragma once

#include <QtGlobal>

// Corelink is built with hidden visibility: only what carries this mark is
// part of the library's interface.
#if defined(CORELINK_LIBRARY)
#define CORELINK_EXPORT Q_DECL_EXPORT
#else
#define CORELINK_EXPORT Q_DECL_IMPORT
#endif
