#include "session/Profile.h"

#include "device/link/MouseConfig.h"

namespace pelmar {

namespace {
using Json = nlohmann::ordered_json;
}

Profile::Profile()
    : m_record(Json::object())
{
}

Profile::Profile(Json record)
    : m_record(record.is_object() ? std::move(record) : Json::object())
{
}

Profile Profile::create(const QString &name, bool active, const ButtonTable &mouseKeys, const MouseConfig &defaultConfig)
{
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

} // namespace pelmar
