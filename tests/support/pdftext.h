#pragma once

#include <QString>

namespace testsupport {

// The text layer of a PDF as pdftotext (poppler-utils) reads it: what a viewer's search
// finds. Without pdftotext the calling test fails and the text is empty.
QString pdfText(const QString &pdfPath, bool keepLayout = false);

} // namespace testsupport
