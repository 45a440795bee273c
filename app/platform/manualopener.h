#pragma once

class QString;

namespace Platform {

// Asks the desktop shell to open a document; failures are not reported.
void openDocument(const QString &filePath);

} // namespace Platform
