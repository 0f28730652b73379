#include "session/ApplicationIdentity.h"

namespace pelmar {

namespace {

bool sameClassName(const QString &name, const QString &other)
{
    return !name.isEmpty() && name.compare(other, Qt::CaseInsensitive) == 0;
}

// A link keeps one name of a window's class; links made by hand or by older
// versions may hold either part of WM_CLASS. Two instances alone do not make
// one application: toolkits give every window of theirs the same one.
bool classNamedBy(const ApplicationIdentity &identity, const ApplicationIdentity &other)
{
    return sameClassName(identity.windowClass, other.windowClass)
           || sameClassName(identity.windowClass, other.windowInstance);
}

} // namespace

bool ApplicationIdentity::sameApplication(const ApplicationIdentity &other) const
{
    if (!executable.isEmpty() || !other.executable.isEmpty())
        return executable == other.executable;
    return classNamedBy(*this, other) || classNamedBy(other, *this);
}

} // namespace pelmar
