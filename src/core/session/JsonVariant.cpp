/*
 * Converts between nlohmann JSON and the QVariants that QML uses. Going out, the tree is walked
 * recursively; coming back, the value passes through Qt's JSON classes and is parsed again from
 * compact text. Object members come out sorted by name, because QVariantMap orders its keys.
 */
#include "session/JsonVariant.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QVariantList>
#include <QVariantMap>

namespace pelmar {

QVariant jsonToVariant(const nlohmann::ordered_json &json)
{
    switch (json.type()) {
    case nlohmann::ordered_json::value_t::object: {
        QVariantMap map;
        for (const auto &[name, value] : json.items())
            map.insert(QString::fromStdString(name), jsonToVariant(value));
        return map;
    }
    case nlohmann::ordered_json::value_t::array: {
        QVariantList list;
        for (const auto &value : json)
            list.append(jsonToVariant(value));
        return list;
    }
    case nlohmann::ordered_json::value_t::string:
        return QString::fromStdString(json.get<std::string>());
    case nlohmann::ordered_json::value_t::boolean:
        return json.get<bool>();
    case nlohmann::ordered_json::value_t::number_integer:
        return QVariant::fromValue(json.get<qint64>());
    // Kept apart from the signed case so that numbers above the qint64 maximum keep their value.
    case nlohmann::ordered_json::value_t::number_unsigned:
        return QVariant::fromValue(json.get<quint64>());
    case nlohmann::ordered_json::value_t::number_float:
        return json.get<double>();
    // Null ends here, as do binary and discarded values.
    default:
        return QVariant::fromValue(nullptr);
    }
}

nlohmann::ordered_json variantToJson(const QVariant &value)
{
    // Wrapped in an array so that plain values travel the same way.
    const QByteArray text = QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact);
    const nlohmann::ordered_json wrapped = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    // 5 travels as [5] and is unwrapped to 5. Text that fails to parse yields a discarded value,
    // not an array, so the result is null.
    return wrapped.is_array() && wrapped.size() == 1 ? wrapped.front() : nlohmann::ordered_json();
}

} // namespace pelmar
