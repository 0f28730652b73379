#pragma once

#include <QString>

namespace pelmar {

// The per-user data folder: $PELMAR_DATA_DIR when set, otherwise a folder named
// by the application identifier in the platform's local data location.
// The folder is created on first call.
QString dataDirectory();

} // namespace pelmar
