#pragma once

#include <QList>
#include <QString>

#include <optional>

// The built-in tables of functions a button can be given: the assignment
// catalogue the button screen offers and the older fallback list the name
// resolver still consults. Both are compiled in, parsed once on first use and
// handed out by const reference; nothing changes them.

namespace pelmar {

// One assignable function: a label and the four bytes of its action.
struct KeyInfo {
    QString name; // localisation key or literal label, by section
    QString desc; // localisation key of a second column; may be empty
    QString code; // short code word of fallback rows; not read
    QString lang; // localisation key; empty when the row has none
    int type = 0;
    int code1 = 0;
    int code2 = 0;
    int code3 = 0;

    bool hasAction(int type, int code1, int code2, int code3) const
    {
        return this->type == type && this->code1 == code1 && this->code2 == code2 && this->code3 == code3;
    }
};

struct KeyGroup {
    QString type; // category word; not read
    QString name; // localisation key of the group header (or a literal)
    bool show = true;
    QString lang;
    QList<KeyInfo> keycodes;
};

struct KeySection {
    QString lang;
    QList<KeyGroup> list;

    // The first row, group by group, whose four numbers all match.
    const KeyInfo *find(int type, int code1, int code2, int code3) const;
};

// newKeyInfos.json: the sections in file order.
struct KeyCatalogue {
    KeySection systemKey;
    KeySection keyboard;
    KeySection other;
};

const KeyCatalogue &keyCatalogue();
// keys.json: its single section "system", names untranslated.
const KeySection &fallbackKeyList();

enum class CatalogueSection { SystemKey, Other, Keyboard };

struct CatalogueMatch {
    CatalogueSection section;
    const KeyInfo *row;
};

// Searches the catalogue the way names are resolved: systemKey, then Other,
// then Keyboard; the first matching row wins.
std::optional<CatalogueMatch> findInCatalogue(int type, int code1, int code2, int code3);

} // namespace pelmar
