#pragma once

#include "session/Profile.h"

#include <QList>
#include <QString>

namespace pelmar {

// Changes of the applications the profiles of one mouse are linked to, for
// ProfileStore::setProfiles. An application follows one profile of a mouse:
// linking it to one profile takes it off the others.
namespace profile_links {

// The link the user means by `application`: a path or a file name is an
// executable (its file name is kept).
AppLink fromArgument(const QString &application);

// Whether `link` and `other` stand for the same application (see
// ApplicationIdentity).
bool sameApplication(const AppLink &link, const AppLink &other);

// `profiles` with `link` added to the profile at `index` and removed from the
// others; unchanged when the position is out of range. A link to the same
// application that the profile has already is replaced, an equal one kept.
QList<Profile> linked(QList<Profile> profiles, int index, const AppLink &link);

// `profiles` with the applications the profile at `index` is linked to taken
// off the other profiles (an imported profile brings its links along).
// `moved`, when given, gets the links of that profile whose application
// another profile had.
QList<Profile> claimedBy(QList<Profile> profiles, int index, AppLinks *moved = nullptr);

// `profiles` with every link of the profile at `index` that names
// `application` (its executable or window class) removed.
QList<Profile> unlinked(QList<Profile> profiles, int index, const QString &application);

} // namespace profile_links
} // namespace pelmar
