/*
 * Works out new profile lists in which an application is linked to, claimed by or taken off one
 * profile. The functions take the list by value and return the changed copy, so the caller's list
 * stays as it was and the result still has to be stored.
 */
#include "session/ProfileLinks.h"

#include <QFileInfo>

namespace pelmar::profile_links {

namespace {

// The executable must match exactly while the class ignores case: "editor" names the class
// "Editor" but not the executable "Editor". The empty checks keep an empty application from
// matching a name that is not set.
bool names(const AppLink &link, const QString &application)
{
    return (!link.executable.isEmpty() && link.executable == application)
           || (!link.windowClass.isEmpty() && link.windowClass.compare(application, Qt::CaseInsensitive) == 0);
}

// Takes the links to `application` off `profile`, but for one equal to
// `keep`; whether any was taken.
bool takeOff(Profile &profile, const AppLink &application, const AppLink *keep = nullptr)
{
    AppLinks links = profile.appLinks();
    const auto taken = links.removeIf([&](const AppLink &existing) {
        return sameApplication(existing, application) && !(keep && existing == *keep);
    });
    if (taken == 0)
        return false;
    profile.setAppLinks(links);
    return true;
}

bool isValid(const QList<Profile> &profiles, int index)
{
    return index >= 0 && index < profiles.size();
}

} // namespace

AppLink fromArgument(const QString &application)
{
    // "/usr/bin/editor" gives "editor". A path ending in a slash has no file name and gives an
    // empty link, which linked() turns down.
    const QString trimmed = application.trimmed();
    return {trimmed.contains(QLatin1Char('/')) ? QFileInfo(trimmed).fileName() : trimmed, {}};
}

bool sameApplication(const AppLink &link, const AppLink &other)
{
    return link.identity().sameApplication(other.identity());
}

QList<Profile> linked(QList<Profile> profiles, int index, const AppLink &link)
{
    if (!isValid(profiles, index) || link.label().isEmpty())
        return profiles;
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        if (i != index)
            takeOff(profiles[i], link);
    }
    // Linked again as it is: the stored record stays, with whatever else it holds.
    Profile &target = profiles[index];
    // Differing links to the same application go first and an equal one is spared, so the link is
    // appended below only when no equal one is left.
    takeOff(target, link, &link);
    if (!target.appLinks().contains(link)) {
        AppLinks links = target.appLinks();
        links.append(link);
        target.setAppLinks(links);
    }
    return profiles;
}

QList<Profile> claimedBy(QList<Profile> profiles, int index, AppLinks *moved)
{
    if (!isValid(profiles, index))
        return profiles;
    const AppLinks claimed = profiles.at(index).appLinks();
    for (const AppLink &link : claimed) {
        bool elsewhere = false;
        for (qsizetype i = 0; i < profiles.size(); ++i) {
            if (i != index && takeOff(profiles[i], link))
                elsewhere = true;
        }
        // Added once per link, however many profiles gave it up; the list is not cleared first.
        if (elsewhere && moved)
            moved->append(link);
    }
    return profiles;
}

QList<Profile> unlinked(QList<Profile> profiles, int index, const QString &application)
{
    if (!isValid(profiles, index))
        return profiles;
    AppLinks links = profiles.at(index).appLinks();
    if (links.removeIf([&](const AppLink &link) { return names(link, application); }) > 0)
        profiles[index].setAppLinks(links);
    return profiles;
}

} // namespace pelmar::profile_links
