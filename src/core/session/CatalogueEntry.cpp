/*
 * Keeps the model list in a static built on first use and searches it by case-sensitive substring.
 */
#include "session/CatalogueEntry.h"

namespace pelmar {

const QList<CatalogueEntry> &modelCatalogue()
{
    static const QList<CatalogueEntry> catalogue = {
        {QStringLiteral("USB MOUSE"), QStringLiteral("Pelmar"), QStringLiteral("mouse_info_v4821570")},
    };
    return catalogue;
}

CatalogueEntry findCatalogueEntry(const QString &productName)
{
    const QList<CatalogueEntry> &catalogue = modelCatalogue();
    for (const CatalogueEntry &entry : catalogue) {
        if (productName.contains(entry.id))
            return entry;
    }
    // The fallback needs at least one entry in the list.
    return catalogue.constFirst();
}

} // namespace pelmar
