#pragma once

#include <QString>

#include <functional>

namespace pelmar {

// Text lookup by localisation key in the current language; a text that is not
// a key comes back unchanged. Usually [&i18n](const QString &key) { return i18n.t(key); }.
using Translate = std::function<QString(const QString &key)>;

} // namespace pelmar
