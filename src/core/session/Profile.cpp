/*
 * Reads and writes the members of one profile directly in its JSON object, and judges whether the
 * profile can be sent to a mouse. A getter gives an empty or false result when its member is
 * missing, while a setter replaces that one member and leaves the rest of the record alone. The
 * send check builds on the getters, then goes back to the raw JSON to tell a button byte that is
 * missing from one that is 0.
 */
#include "session/Profile.h"

#include "device/link/MouseConfig.h"
#include "device/link/MouseProtocol.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pelmar {

namespace {
using Json = nlohmann::ordered_json;

constexpr int byteMax = 255;

// What each field that reaches the mouse can hold there.
struct WireRange
{
    MouseConfig::Field field;
    int max;
};
// A field sent as value + 1 stops at 254: that goes out as 255, while 255 would become 256 and no
// longer fit its byte. A field newly added to what is sent needs a row here, or isSendable does
// not check it.
const std::array<WireRange, 16> sentFieldRanges{{
    {&MouseConfig::light_mode, byteMax},
    {&MouseConfig::report_rate, byteMax - 1}, // sent as value + 1
    {&MouseConfig::dpi_index, byteMax - 1},   // sent as value + 1
    {&MouseConfig::dpi_count, byteMax},
    {&MouseConfig::dpi1_value, 0xFFFF},
    {&MouseConfig::dpi2_value, 0xFFFF},
    {&MouseConfig::dpi3_value, 0xFFFF},
    {&MouseConfig::dpi4_value, 0xFFFF},
    {&MouseConfig::dpi5_value, 0xFFFF},
    {&MouseConfig::dpi6_value, 0xFFFF},
    {&MouseConfig::scroll_flag, byteMax},
    {&MouseConfig::lod_value, byteMax},
    {&MouseConfig::sensor_flag, byteMax},
    {&MouseConfig::key_respond, byteMax},
    {&MouseConfig::sleep_light, byteMax},
    {&MouseConfig::highspeed_mode, byteMax},
}};
constexpr int wakeupFlagMax = 15; // the high four bits of its byte

// An absent value passes, since settings may leave fields out, as the default profile does with
// light_mode.
bool fitsOnWire(const std::optional<int> &value, int max)
{
    return !value || (*value >= 0 && *value <= max);
}

bool fitsOnWire(const MouseConfig &config)
{
    return std::all_of(sentFieldRanges.begin(), sentFieldRanges.end(),
                       [&config](const WireRange &range) { return fitsOnWire(config.*(range.field), range.max); })
           && fitsOnWire(config.wakeup_flag, wakeupFlagMax);
}

// The four bytes of a sent button must be given: a missing one would be sent
// as 0, which is no assignment.
bool hasWireBytes(const Json &button)
{
    for (const char *member : {"type", "code1", "code2", "code3"}) {
        const auto it = button.find(member);
        if (it == button.end() || it->is_null())
            return false;
    }
    return true;
}

} // namespace

Profile::Profile()
    : m_record(Json::object())
{
}

// The kind is tested before the move, while the record is still whole.
Profile::Profile(Json record)
    : m_record(record.is_object() ? std::move(record) : Json::object())
{
}

Profile Profile::create(const QString &name, bool active, const ButtonTable &mouseKeys, const MouseConfig &defaultConfig)
{
    // ordered_json keeps insertion order, so the order of these calls is the order of the members
    // in the stored object.
    Profile profile;
    profile.setName(name);
    profile.setActive(active);
    profile.setMouseKeys(mouseKeys);
    profile.setDefaultConfig(defaultConfig);
    return profile;
}

QString Profile::name() const
{
    const auto it = m_record.find("name");
    if (it == m_record.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

void Profile::setName(const QString &name)
{
    // Assigning by key overwrites an existing member where it stands and appends a missing one at
    // the end; the other setters that assign this way do the same.
    m_record["name"] = name.toStdString();
}

bool Profile::isActive() const
{
    const auto it = m_record.find("active");
    if (it == m_record.end())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    // Hand-edited files may say 1 for true.
    return it->is_number() && it->get<double>() != 0;
}

void Profile::setActive(bool active)
{
    m_record["active"] = active;
}

std::optional<ButtonTable> Profile::mouseKeys() const
{
    const auto it = m_record.find("mouseKeys");
    if (it == m_record.end())
        return std::nullopt;
    return buttonTableFromJson(*it);
}

void Profile::setMouseKeys(const ButtonTable &mouseKeys)
{
    m_record["mouseKeys"] = buttonTableToJson(mouseKeys);
}

std::optional<MouseConfig> Profile::defaultConfig() const
{
    const auto it = m_record.find("defaultConfig");
    if (it == m_record.end())
        return std::nullopt;
    return MouseConfig::fromJson(*it);
}

void Profile::setDefaultConfig(const MouseConfig &defaultConfig)
{
    m_record["defaultConfig"] = defaultConfig.toJson();
}

namespace {

// The link a stored record holds; nothing when it holds none this version reads.
std::optional<AppLink> linkOf(const Json &record)
{
    if (!record.is_object())
        return std::nullopt;
    AppLink link;
    const auto executable = record.find("executable");
    if (executable != record.end() && executable->is_string())
        link.executable = QString::fromStdString(executable->get<std::string>());
    const auto windowClass = record.find("windowClass");
    if (windowClass != record.end() && windowClass->is_string())
        link.windowClass = QString::fromStdString(windowClass->get<std::string>());
    // A member that is not text counts as empty, so a record with a number as executable still
    // reads as a link if its window class is text.
    if (link.executable.isEmpty() && link.windowClass.isEmpty())
        return std::nullopt;
    return link;
}

} // namespace

AppLinks Profile::appLinks() const
{
    AppLinks links;
    const auto it = m_record.find(appLinksMember);
    if (it == m_record.end() || !it->is_array())
        return links;
    for (const Json &record : *it) {
        if (const std::optional<AppLink> link = linkOf(record))
            links.append(*link);
    }
    return links;
}

void Profile::setAppLinks(const AppLinks &links)
{
    // Starts as all the wanted links and shrinks as stored records claim theirs, so what is left
    // after the loop is new. With A, an unreadable X and B stored, and B and C wanted, A is
    // dropped, X and B stay and C is appended: X, B, C.
    AppLinks added = links;
    Json kept = Json::array();
    const auto it = m_record.find(appLinksMember);
    if (it != m_record.end() && it->is_array()) {
        for (const Json &record : *it) {
            const std::optional<AppLink> link = linkOf(record);
            // removeOne both asks and uses up the entry, so a link stored twice but wanted once
            // keeps just its first record.
            if (!link || added.removeOne(*link))
                kept.push_back(record);
        }
    }
    for (const AppLink &link : std::as_const(added))
        kept.push_back(Json{{"executable", link.executable.toStdString()}, {"windowClass", link.windowClass.toStdString()}});
    if (kept.empty())
        m_record.erase(appLinksMember);
    else
        m_record[appLinksMember] = std::move(kept);
}

bool Profile::isSendable() const
{
    const std::optional<MouseConfig> config = defaultConfig();
    const std::optional<ButtonTable> keys = mouseKeys();
    if (!config || !keys || keys->size() < protocol::assignableButtons || !fitsOnWire(*config))
        return false;
    // The const operator[] does not create a missing member, so this needs the check above: keys
    // has a value only if the member exists.
    const Json &stored = m_record["mouseKeys"];
    for (qsizetype i = 0; i < protocol::assignableButtons; ++i) {
        const ButtonAction &button = keys->at(i);
        if (!hasWireBytes(stored[std::size_t(i)]))
            return false;
        // A 0 found here was really given, because hasWireBytes ran first.
        for (const int value : {button.type, button.code1, button.code2, button.code3}) {
            if (value < 0 || value > byteMax)
                return false;
        }
    }
    return true;
}

} // namespace pelmar
