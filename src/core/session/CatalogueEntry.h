#pragma once

#include <QList>
#include <QString>

namespace pelmar {

// One known mouse model: which product names it covers and which compiled-in
// definition describes it.
struct CatalogueEntry
{
    QString id;          // matched as a substring of the product name
    QString displayName; // the model's name on screen
    QString configFile;  // definition name, without ".json"

    friend bool operator==(const CatalogueEntry &, const CatalogueEntry &) = default;
};

// Every model the program knows, in match order. The first entry doubles as
// the fallback for product names that match none.
const QList<CatalogueEntry> &modelCatalogue();

// The first entry whose id occurs in productName, or the fallback entry.
CatalogueEntry findCatalogueEntry(const QString &productName);

} // namespace pelmar
