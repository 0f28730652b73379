#pragma once

#include <QString>

namespace pelmar {

// Compiled-in application identity.
struct AppInfo
{
    static constexpr const char *productName = "Pelmar";
    static constexpr const char *version = "1.3.1";
    // Reverse-domain identifier; names the single-instance lock and the user data folder.
    static constexpr const char *identifier = "io.pelmar.Pelmar";
    static constexpr const char *organizationDomain = "pelmar.io";
};

} // namespace pelmar
