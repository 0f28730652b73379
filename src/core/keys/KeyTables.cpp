/*
 * Loads the built-in function tables from JSON resources and searches them by the four action
 * numbers. A resource is parsed into a document, then into sections, groups and rows, each level
 * skipping entries that are not objects. The results live in function-local statics that are built
 * on first use and never changed, so references and row pointers handed out from them stay valid.
 * Broken data is logged and leaves an empty table instead of stopping the program.
 */
#include "keys/KeyTables.h"

#include "common/Logging.h"
#include "common/JsonFields.h"

#include <QFile>

#include <nlohmann/json.hpp>

namespace pelmar {

namespace {

using Json = nlohmann::ordered_json;

// Returns an object in every case, so parseSection can search the result without checking it
// first.
Json readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(lcKeys).noquote() << "Key table missing from the build:" << path;
        return Json::object();
    }
    const QByteArray bytes = file.readAll();
    // With exceptions off, a syntax error yields a discarded value, which is not an object, so the
    // next test catches bad syntax and a wrong top-level type alike.
    Json json = Json::parse(bytes.cbegin(), bytes.cend(), nullptr, /*allow_exceptions=*/false);
    if (!json.is_object()) {
        qCCritical(lcKeys).noquote() << "Key table is not a JSON object:" << path;
        return Json::object();
    }
    return json;
}

// The results of the number reads are not checked, so an unreadable number is not reported here.
KeyInfo parseRow(const Json &row)
{
    KeyInfo info;
    info.name = json::text(row, "name");
    info.desc = json::text(row, "desc");
    info.code = json::text(row, "code");
    info.lang = json::text(row, "lang");
    json::readInt(row, "type", info.type);
    json::readInt(row, "code1", info.code1);
    json::readInt(row, "code2", info.code2);
    json::readInt(row, "code3", info.code3);
    return info;
}

KeyGroup parseGroup(const Json &group)
{
    KeyGroup parsed;
    parsed.type = json::text(group, "type");
    parsed.name = json::text(group, "name");
    parsed.lang = json::text(group, "lang");
    // The data says true or 1.
    const auto show = group.find("show");
    // A missing member means shown. Once present, only true or a non-zero number shows the group;
    // null or a text such as "1" hides it.
    parsed.show = show == group.end() || (show->is_boolean() ? show->get<bool>() : show->is_number() && show->get<double>() != 0);
    const auto rows = group.find("keycodes");
    if (rows != group.end() && rows->is_array()) {
        for (const Json &row : *rows) {
            if (row.is_object())
                parsed.keycodes.append(parseRow(row));
        }
    }
    return parsed;
}

KeySection parseSection(const Json &document, const char *name)
{
    KeySection section;
    const auto it = document.find(name);
    // A missing section is logged and comes back empty, so searches in it simply find nothing.
    if (it == document.end() || !it->is_object()) {
        qCCritical(lcKeys).noquote() << "Key table has no section" << name;
        return section;
    }
    section.lang = json::text(*it, "lang");
    const auto groups = it->find("list");
    if (groups != it->end() && groups->is_array()) {
        for (const Json &group : *groups) {
            if (group.is_object())
                section.list.append(parseGroup(group));
        }
    }
    return section;
}

} // namespace

// The pointer refers into this section's own list, so it holds only as long as the section lives
// and its lists are not changed.
const KeyInfo *KeySection::find(int type, int code1, int code2, int code3) const
{
    for (const KeyGroup &group : list) {
        for (const KeyInfo &row : group.keycodes) {
            if (row.hasAction(type, code1, code2, code3))
                return &row;
        }
    }
    return nullptr;
}

const KeyCatalogue &keyCatalogue()
{
    static const KeyCatalogue catalogue = [] {
        // The document is needed only while the sections are copied out of it and is dropped when
        // the lambda returns.
        const Json document = readResource(QStringLiteral(":/pelmar/keys/newKeyInfos.json"));
        return KeyCatalogue{
            .systemKey = parseSection(document, "systemKey"),
            .keyboard = parseSection(document, "Keyboard"),
            .other = parseSection(document, "Other"),
        };
    }();
    return catalogue;
}

const KeySection &fallbackKeyList()
{
    static const KeySection fallback = parseSection(readResource(QStringLiteral(":/pelmar/keys/keys.json")), "system");
    return fallback;
}

std::optional<CatalogueMatch> findInCatalogue(int type, int code1, int code2, int code3)
{
    const KeyCatalogue &catalogue = keyCatalogue();
    // This order differs from the member order of KeyCatalogue. It matters when the same four
    // numbers occur in more than one section, because it then decides which name is found.
    const std::pair<CatalogueSection, const KeySection *> searchOrder[] = {
        {CatalogueSection::SystemKey, &catalogue.systemKey},
        {CatalogueSection::Other, &catalogue.other},
        {CatalogueSection::Keyboard, &catalogue.keyboard},
    };
    for (const auto &[section, rows] : searchOrder) {
        if (const KeyInfo *row = rows->find(type, code1, code2, code3))
            return CatalogueMatch{section, row};
    }
    return std::nullopt;
}

} // namespace pelmar
