#include "session/ProfileLinks.h"

#include <QFileInfo>

namespace pelmar::profile_links {

namespace {

bool names(const AppLink &link, const QString &application)
{
    return (!link.executable.isEmpty() && link.executable == application)
           || (!link.windowClass.isEmpty() && link.windowClass.compare(application, Qt::CaseInsensitive) == 0);
}

} // namespace

AppLink fromArgument(const QString &application)
{
    const QString trimmed = application.trimmed();
    return {trimmed.contains(QLatin1Char('/')) ? QFileInfo(trimmed).fileName() : trimmed, {}};
}

bool sameApplication(const AppLink &link, const AppLink &other)
{
    if (!link.executable.isEmpty() && !other.executable.isEmpty())
        return link.executable == other.executable;
    return !link.windowClass.isEmpty() && link.windowClass.compare(other.windowClass, Qt::CaseInsensitive) == 0;
}

QList<Profile> linked(QList<Profile> profiles, int index, const AppLink &link)
{
    if (index < 0 || index >= profiles.size() || (link.executable.isEmpty() && link.windowClass.isEmpty()))
        return profiles;
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        AppLinks links = profiles.at(i).appLinks();
        const qsizetype before = links.size();
        links.removeIf([&](const AppLink &existing) { return sameApplication(existing, link); });
        if (i == index)
            links.append(link);
        if (i == index || links.size() != before)
            profiles[i].setAppLinks(links);
    }
    return profiles;
}

QList<Profile> unlinked(QList<Profile> profiles, int index, const QString &application)
{
    if (index < 0 || index >= profiles.size())
        return profiles;
    AppLinks links = profiles.at(index).appLinks();
    if (links.removeIf([&](const AppLink &link) { return names(link, application); }) > 0)
        profiles[index].setAppLinks(links);
    return profiles;
}

} // namespace pelmar::profile_links
