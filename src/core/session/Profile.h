#pragma once

#include "keys/ButtonAction.h"
#include "session/ApplicationIdentity.h"

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>

#include <optional>

namespace pelmar {

struct MouseConfig;

// An application a profile follows: the executable's file name and, where the
// desktop gives one, the class of its windows. Either may be empty, not both.
// A link that names the executable stands for that program alone; the class
// it keeps is for showing it. A link by class alone stands for the windows
// of that class whose process the desktop does not give.
struct AppLink
{
    QString executable;
    QString windowClass;

    ApplicationIdentity identity() const { return {executable, windowClass, {}}; }
    // Whether `window` belongs to the application this link stands for.
    bool matches(const ApplicationIdentity &window) const { return identity().sameApplication(window); }
    // What the user sees and types: the executable, else the window class.
    QString label() const { return executable.isEmpty() ? windowClass : executable; }

    friend bool operator==(const AppLink &, const AppLink &) = default;
};
using AppLinks = QList<AppLink>;

// A named set of buttons and settings kept on the PC for one device.
//
// The record is held as its JSON object so that whatever a stored or imported
// profile carries (members of other versions, fields in their order) is kept
// and written back as it came; the accessors read and replace single members
// in place.
class Profile
{
public:
    static constexpr const char *onboardName = "onboardConfig";

    // An empty record.
    Profile();
    // `record` must be a JSON object; anything else gives an empty record.
    explicit Profile(nlohmann::ordered_json record);
    // A record with the members in their stored order.
    static Profile create(const QString &name, bool active, const ButtonTable &mouseKeys, const MouseConfig &defaultConfig);

    QString name() const; // empty when the record has no text name
    void setName(const QString &name);

    bool isActive() const;
    void setActive(bool active);

    // Nothing when the record has no readable button list or settings block.
    std::optional<ButtonTable> mouseKeys() const;
    void setMouseKeys(const ButtonTable &mouseKeys);
    std::optional<MouseConfig> defaultConfig() const;
    void setDefaultConfig(const MouseConfig &defaultConfig);

    // The applications this profile is linked to, kept as the extra member
    // "appLinks" after the members above. Records that cannot be read are
    // skipped here.
    static constexpr const char *appLinksMember = "appLinks";
    AppLinks appLinks() const;
    // Makes `links` the links this profile reads. The record of a link that
    // stays keeps its place and its other members, and records this version
    // cannot read stay as they are; the others go, and new links are
    // appended. With nothing left the member goes, so a profile without
    // links is stored as before.
    void setAppLinks(const AppLinks &links);
    // Removes the member whole, the records this version cannot read too.
    void removeAppLinks() { m_record.erase(appLinksMember); }

    const nlohmann::ordered_json &toJson() const { return m_record; }

    // Whether the mouse can take this profile as it is: at least the
    // assignable buttons, each of those with its type and three codes given
    // and within a byte, and a settings block whose fields that are sent fit
    // their place on the wire (bytes, 16-bit DPI values, index fields sent as
    // value + 1, the wake-up flag in four bits). Values that fit are not
    // judged further. A profile that fails would otherwise reach the mouse as
    // wrapped bytes.
    bool isSendable() const;

    friend bool operator==(const Profile &, const Profile &) = default;

private:
    nlohmann::ordered_json m_record;
};

} // namespace pelmar
