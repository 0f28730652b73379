#pragma once

#include "session/Profile.h"

#include <QByteArray>
#include <QString>

namespace pelmar {

class LanguageService;
class ProfileStore;

// The profile export file and the rules for taking one back in, shared by the
// profiles panel and pelmarctl.
//
// An export file is one compact JSON object {"deviceModel": <device name>,
// "profileData": <the profile record as stored>}.
class ProfileTransfer
{
public:
    enum class ImportOutcome {
        NothingRead,     // empty file: nothing happens, no message
        Unreadable,      // not JSON, null, or a profile the mouse cannot take
        NotAnExportFile, // deviceModel or profileData missing
        OtherDevice,     // exported for another device name
        ListFull,        // the device has maxProfiles profiles already
        Imported,
        NotSaved,        // the store could not save the list
    };

    struct ImportResult
    {
        ImportOutcome outcome = ImportOutcome::NothingRead;
        QString name; // the name the imported profile got
        // Its links to applications that other profiles of the mouse had:
        // they follow the imported profile now.
        AppLinks movedLinks;
    };

    // What the user is told about an import: a toast's status and the
    // localisation keys of its title and description (empty when none).
    struct Message
    {
        QString status; // "success" or "error"; empty when nothing is shown
        QString titleKey;
        QString descriptionKey;
    };

    static QByteArray exportFile(const Profile &profile, const QString &deviceModel);
    // The profile's name as the current language shows it, made safe for a
    // file name, followed by ".json".
    static QString exportFileName(const Profile &profile, const LanguageService &i18n);
    // Replaces everything that cannot stand in a file name on Linux or Windows
    // (path separators, <>:"/\|?*, control characters, reserved device names,
    // a name of dots only) so that the result names a file inside the chosen
    // folder. Also bounds the length.
    static QString safeFileName(const QString &name);

    // Applies the import rules to the text of a picked file and, on success,
    // appends the profile (inactive, with a free name) to `store`. The
    // applications it is linked to are taken off the other profiles.
    static ImportResult importProfile(const QByteArray &fileText, const QString &deviceName, ProfileStore &store);
    static Message messageFor(ImportOutcome outcome);

    // Longest base name (without ".json") the export gives a file.
    static constexpr int maxFileNameLength = 120;
};

} // namespace pelmar
