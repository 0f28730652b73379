#pragma once

#include <QString>

namespace pelmar {

// The per-user data folder: $PELMAR_DATA_DIR when set, otherwise a folder named
// by the application identifier in the platform's local data location.
// The folder is created on first call.
QString dataDirectory();

// The per-user folder for files that live only while the user is logged in
// (locks, sockets): the platform's runtime location, or the temporary folder
// where there is none.
QString runtimeDirectory();

} // namespace pelmar
