/*
 * Turns a model definition in JSON into typed defaults, and turns the layout and DPI types into
 * variant maps. loadDefaultConfig finds the catalogue entry, loads its definition and hands it to
 * defaultsFromDefinition, which calls a small reader for each section. The readers throw on a
 * missing or wrongly typed member, and the try block in loadDefaultConfig turns that into an error
 * text. The result is all or nothing: one unreadable member discards the whole set.
 */
#include "session/ModelDefaults.h"

#include "common/Logging.h"
#include "session/CatalogueEntry.h"
#include "session/ModelDefinition.h"

namespace pelmar {

namespace {

using Json = nlohmann::ordered_json;

// Throws when the value is not a JSON string, so a number is refused and not converted to text.
QString text(const Json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

std::optional<int> optionalInt(const Json &object, const char *member)
{
    // at throws when the member is absent, so a definition has to spell out null for a side it
    // does not use; leaving the member out is an error.
    const Json &value = object.at(member);
    if (value.is_null())
        return std::nullopt;
    // A fractional number is cut to its whole part, so 12.7 gives 12.
    return value.get<int>();
}

KeyLayout keyLayoutFromJson(const Json &object)
{
    KeyLayout layout;
    layout.keyLeft = optionalInt(object, "keyLeft");
    layout.keyRight = optionalInt(object, "keyRight");
    layout.keyTop = object.at("keyTop").get<int>();
    layout.line1Left = object.at("line1Left").get<int>();
    layout.line1Top = object.at("line1Top").get<int>();
    layout.line1Width = object.at("line1Width").get<int>();
    layout.line2Left = object.at("line2Left").get<int>();
    layout.line2Top = object.at("line2Top").get<int>();
    layout.line2Width = object.at("line2Width").get<int>();
    layout.line2Rotate = object.at("line2Rotate").get<int>();
    layout.keyDotLeft = object.at("keyDotLeft").get<int>();
    layout.keyDotTop = object.at("keyDotTop").get<int>();
    return layout;
}

DpiLevel dpiLevelFromJson(const Json &object)
{
    // Values are matched to DpiLevel's fields by position, so this order has to follow the
    // declaration; swapping the two numbers or the two colours would still compile.
    return DpiLevel{text(object.at("key")), object.at("dpiIndex").get<int>(), object.at("dpiValue").get<int>(),
                    text(object.at("dpiColor")), text(object.at("dpiBgColor"))};
}

DpiRange dpiRangeFromJson(const Json &object)
{
    DpiRange range;
    range.min = object.at("min").get<int>();
    range.max = object.at("max").get<int>();
    range.defaultCount = object.at("defaultCount").get<int>();
    range.defaultSelected = object.at("defaultSelected").get<int>();
    // A new DpiRange already holds the six initial marks; without this the model's marks would be
    // added behind them.
    range.sliderMarks.clear();
    for (const Json &mark : object.at("sliderMarks"))
        range.sliderMarks.append(mark.get<int>());
    return range;
}

// Throws nlohmann::json::exception on a member that is missing or of the
// wrong kind, or sets *error for records the record types refuse.
std::optional<ModelDefaults> defaultsFromDefinition(const ModelDefinition &definition, QString *error)
{
    ModelDefaults defaults;
    for (const Json &layout : definition.at("keysLayout"))
        defaults.keysLayout.append(keyLayoutFromJson(layout));
    for (const Json &level : definition.at("dpi"))
        defaults.dpi.append(dpiLevelFromJson(level));
    defaults.dpiConfig = dpiRangeFromJson(definition.at("dpiConfig"));

    const Json &factory = definition.at("DefaultProfile");
    std::optional<ButtonTable> keys = buttonTableFromJson(factory.at("mouseKeys"));
    std::optional<MouseConfig> config = MouseConfig::fromJson(factory.at("defaultConfig"));
    // An absent mouseKeys or defaultConfig has already thrown in at; this catches sections that
    // exist but could not be read.
    if (!keys || !config) {
        *error = QStringLiteral("unreadable DefaultProfile");
        return std::nullopt;
    }
    defaults.keys = std::move(*keys);
    defaults.config = std::move(*config);
    return defaults;
}

} // namespace

QVariantMap KeyLayout::toVariantMap() const
{
    // A variant holding nullptr reaches QML as null, whereas a default QVariant would arrive as
    // undefined.
    const auto side = [](const std::optional<int> &value) { return value ? QVariant(*value) : QVariant::fromValue(nullptr); };
    return {
        {QStringLiteral("keyLeft"), side(keyLeft)},
        {QStringLiteral("keyRight"), side(keyRight)},
        {QStringLiteral("keyTop"), keyTop},
        {QStringLiteral("line1Left"), line1Left},
        {QStringLiteral("line1Top"), line1Top},
        {QStringLiteral("line1Width"), line1Width},
        {QStringLiteral("line2Left"), line2Left},
        {QStringLiteral("line2Top"), line2Top},
        {QStringLiteral("line2Width"), line2Width},
        {QStringLiteral("line2Rotate"), line2Rotate},
        {QStringLiteral("keyDotLeft"), keyDotLeft},
        {QStringLiteral("keyDotTop"), keyDotTop},
    };
}

QVariantMap DpiLevel::toVariantMap() const
{
    return {
        {QStringLiteral("key"), key},
        {QStringLiteral("dpiIndex"), dpiIndex},
        {QStringLiteral("dpiValue"), dpiValue},
        {QStringLiteral("dpiColor"), dpiColor},
        {QStringLiteral("dpiBgColor"), dpiBgColor},
    };
}

QVariantMap DpiRange::toVariantMap() const
{
    // QML reads a QVariantList as a JavaScript array, so the marks are wrapped one by one.
    QVariantList marks;
    for (int mark : sliderMarks)
        marks.append(mark);
    return {
        {QStringLiteral("min"), min},
        {QStringLiteral("max"), max},
        {QStringLiteral("defaultCount"), defaultCount},
        {QStringLiteral("defaultSelected"), defaultSelected},
        {QStringLiteral("sliderMarks"), marks},
    };
}

std::optional<ModelDefaults> loadDefaultConfig(const QString &productName)
{
    const CatalogueEntry entry = findCatalogueEntry(productName);
    qCInfo(lcSession).noquote() << "displayName" << entry.displayName;

    QString error;
    std::optional<ModelDefaults> defaults;
    // When loading fails, error already holds the reason and defaults stays empty, so the check at
    // the end covers this case together with a refused or malformed definition.
    if (const std::optional<ModelDefinition> definition = loadModelDefinition(entry, &error)) {
        try {
            defaults = defaultsFromDefinition(*definition, &error);
        } catch (const nlohmann::json::exception &e) {
            error = QStringLiteral("malformed model definition: ") + QString::fromUtf8(e.what());
        }
    }
    if (!defaults)
        qCCritical(lcSession).noquote() << "Failed to load mouse config:" << error;
    return defaults;
}

} // namespace pelmar
