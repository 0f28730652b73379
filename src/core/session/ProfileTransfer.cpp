/*
 * Writes a profile out as the text of an export file and takes such text back into the profile
 * store. An import passes through a chain of checks (bytes, JSON, wrapper members, device name,
 * list size, profile), and the first one that fails decides the outcome. Only after them is the
 * store changed, through a callback that works on the list as stored at that moment. No state is
 * kept between calls: the outcome travels in the result, and a separate lookup turns it into
 * localisation keys.
 */
#include "session/ProfileTransfer.h"

#include "common/JsonParse.h"
#include "device/link/MouseConfig.h"
#include "i18n/LanguageService.h"
#include "session/ProfileLinks.h"
#include "session/ProfileStore.h"

#include <QRegularExpression>

#include <algorithm>

namespace pelmar {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char *deviceModelMember = "deviceModel";
constexpr const char *profileDataMember = "profileData";

// Absent, null, false, 0 and "" all count as missing in an export file.
bool isMissing(const Json &object, const char *member)
{
    const auto it = object.find(member);
    if (it == object.end() || it->is_null())
        return true;
    if (it->is_boolean())
        return !it->get<bool>();
    if (it->is_number())
        return it->get<double>() == 0;
    if (it->is_string())
        return it->get<std::string>().empty();
    // Objects and arrays count as present even when empty, so a deviceModel of {} passes here and
    // the import ends as OtherDevice.
    return false;
}

// A profile the session can make current: a name, and buttons and settings
// the mouse can take. Other members are kept as they are.
bool isUsableProfile(const Json &data)
{
    if (!data.is_object())
        return false;
    const auto name = data.find("name");
    if (name == data.end() || !name->is_string())
        return false;
    // The checks above come first so that the Profile is built from an object whose name is a
    // string.
    return Profile(data).isSendable();
}

bool hasProfileNamed(const QList<Profile> &profiles, const QString &name)
{
    return std::any_of(profiles.cbegin(), profiles.cend(), [&](const Profile &p) { return p.name() == name; });
}

// The counter is added to the wanted name, not to the last try: with "Game" and "Game(1)" taken,
// "Game" becomes "Game(2)". The comparison is case-sensitive, so "game" is still free then.
QString freeName(const QList<Profile> &profiles, const QString &wanted)
{
    QString name = wanted;
    for (int k = 1; hasProfileNamed(profiles, name); ++k)
        name = wanted + QLatin1Char('(') + QString::number(k) + QLatin1Char(')');
    return name;
}

} // namespace

QByteArray ProfileTransfer::exportFile(const Profile &profile, const QString &deviceModel)
{
    Json file = Json::object();
    file[deviceModelMember] = deviceModel.toStdString();
    file[profileDataMember] = profile.toJson();
    // The replace handler substitutes invalid UTF-8; the default handler would throw instead.
    return QByteArray::fromStdString(file.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString ProfileTransfer::exportFileName(const Profile &profile, const LanguageService &i18n)
{
    return safeFileName(i18n.plain(profile.name())) + QStringLiteral(".json");
}

QString ProfileTransfer::safeFileName(const QString &name)
{
    static const QRegularExpression forbidden(QStringLiteral("[<>:\"/\\\\|?*\\x{0000}-\\x{001F}\\x{007F}]"));
    // Matches a device name alone or with an extension: "con.txt" matches, "console" does not.
    static const QRegularExpression reservedDevice(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
                                                   QRegularExpression::CaseInsensitiveOption);
    QString safe = name;
    // The order of the steps matters. Cutting the name can leave a dot or space at its new end, so
    // trailing characters are handled after the cut, and the device name is matched on the
    // finished text.
    safe.replace(forbidden, QStringLiteral("_"));
    if (safe.size() > maxFileNameLength) {
        safe.truncate(maxFileNameLength);
        // Do not leave half of a surrogate pair behind.
        if (safe.back().isHighSurrogate())
            safe.chop(1);
    }
    // Windows drops trailing dots and spaces; keep the name as the user sees it.
    for (qsizetype i = safe.size() - 1; i >= 0 && (safe.at(i) == QLatin1Char('.') || safe.at(i) == QLatin1Char(' ')); --i)
        safe[i] = QLatin1Char('_');
    if (safe.isEmpty())
        safe = QStringLiteral("_");
    if (reservedDevice.match(safe).hasMatch())
        safe.prepend(QLatin1Char('_'));
    return safe;
}

ProfileTransfer::ImportResult ProfileTransfer::importProfile(const QByteArray &fileText, const QString &deviceName,
                                                             ProfileStore &store)
{
    if (fileText.isEmpty())
        return {ImportOutcome::NothingRead, {}, {}};

    const std::optional<Json> parsed = json::parseBounded(fileText);
    if (!parsed || parsed->is_null())
        return {ImportOutcome::Unreadable, {}, {}};
    const Json &file = *parsed;

    if (!file.is_object() || isMissing(file, deviceModelMember) || isMissing(file, profileDataMember))
        return {ImportOutcome::NotAnExportFile, {}, {}};

    // The const operator[] needs the member to exist, which the isMissing() checks above have
    // established.
    const Json &deviceModel = file[deviceModelMember];
    if (!deviceModel.is_string() || QString::fromStdString(deviceModel.get<std::string>()) != deviceName)
        return {ImportOutcome::OtherDevice, {}, {}};

    // Comes before the look at the profile itself, so an unusable profile meets a full list as
    // ListFull.
    if (store.profiles().size() >= ProfileStore::maxProfiles)
        return {ImportOutcome::ListFull, {}, {}};

    const Json &data = file[profileDataMember];
    if (!isUsableProfile(data))
        return {ImportOutcome::Unreadable, {}, {}};

    // The limit, the free name and the links taken off the other profiles
    // are decided again on the list as stored when the change is made:
    // another process may have added a profile or a link.
    ImportResult result;
    // The callback fills `result` by reference, which is how the chosen name and a late ListFull
    // get out of the store call.
    const bool saved = store.setProfiles([&](QList<Profile> profiles) {
        if (profiles.size() >= ProfileStore::maxProfiles) {
            result = {ImportOutcome::ListFull, {}, {}};
            // Handing back the list as received keeps the profiles unchanged.
            return profiles;
        }
        Profile imported(data);
        // The free name is sought before the append; afterwards the profile would collide with its
        // own name.
        result = {ImportOutcome::Imported, freeName(profiles, imported.name()), {}};
        imported.setName(result.name);
        imported.setActive(false);
        profiles.append(imported);
        // The imported profile is last in the list, so with four profiles after the append it
        // claims the links as index 3.
        return profile_links::claimedBy(profiles, int(profiles.size() - 1), &result.movedLinks);
    });
    // Overrides what the callback set, which may already say Imported.
    if (!saved)
        return {ImportOutcome::NotSaved, {}, {}};
    return result;
}

ProfileTransfer::Message ProfileTransfer::messageFor(ImportOutcome outcome)
{
    const QString error = QStringLiteral("error");
    switch (outcome) {
    case ImportOutcome::NothingRead:
        return {};
    case ImportOutcome::Unreadable:
        return {error, QStringLiteral("importFail"), QStringLiteral("failTypeError")};
    case ImportOutcome::NotAnExportFile:
        return {error, QStringLiteral("errorType"), {}};
    case ImportOutcome::OtherDevice:
        return {error, QStringLiteral("notApplicable"), {}};
    case ImportOutcome::ListFull:
        return {error, QStringLiteral("importFail"), QStringLiteral("maxLimit")};
    case ImportOutcome::Imported:
        return {QStringLiteral("success"), QStringLiteral("importSuccess"), {}};
    case ImportOutcome::NotSaved:
        return {error, QStringLiteral("importFail"), QStringLiteral("storageWriteFailed")};
    }
    return {};
}

} // namespace pelmar
