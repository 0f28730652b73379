#pragma once

#include "device/link/MacroRecord.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace pelmar {

class KeyValueStore;

// The user's macros for one device name, saved whole to the key-value store
// ("macro_" + device name) after every change. A macro's number on the mouse
// is its position in this list. Every change replaces the list and emits
// macroListChanged once.
//
// Like the profile store, each change is one store transaction on the list as
// stored at that moment (another process may have changed it), and a change
// that cannot be saved changes nothing, returns false and emits saveFailed.
// Loading reads each stored record on its own: a record that cannot be read at
// all is kept aside and the others are loaded.
class MacroStore : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList names READ names NOTIFY macroListChanged)
    Q_PROPERTY(int count READ count NOTIFY macroListChanged)

public:
    static inline const QString storageKeyPrefix = QStringLiteral("macro_");

    explicit MacroStore(KeyValueStore &storage, QObject *parent = nullptr);

    const QList<MacroRecord> &macroList() const { return m_macroList; }
    int count() const { return int(m_macroList.size()); }
    QStringList names() const;
    QString deviceName() const { return m_deviceName; }
    QString storageKey() const { return storageKeyPrefix + m_deviceName; }
    // The store the list is kept in, for what is kept beside it (drafts).
    KeyValueStore &storage() const { return m_storage; }

    // Remembers the device name and loads its macros. Returns the loaded list,
    // or an empty list when nothing is stored; in that case the current list
    // stays as it is (and is saved under the new name at the next change).
    QList<MacroRecord> initMacro(const QString &deviceName);

    // False when the change could not be saved.
    bool setMacroList(const QList<MacroRecord> &macros);
    // `change` gets the list as stored right now (or the list held here when
    // nothing is stored) and may run more than once or not at all.
    using Change = std::function<QList<MacroRecord>(const QList<MacroRecord> &)>;
    bool setMacroList(const Change &change);
    // Replaces the macro at `index` and returns a copy of the new list. An
    // index outside the list changes nothing and returns the current list, as
    // does a change that cannot be saved.
    QList<MacroRecord> changeMacro(int index, const MacroRecord &macro);
    Q_INVOKABLE bool deleteMacro(int index);
    Q_INVOKABLE bool checkName(const QString &name) const;

signals:
    void macroListChanged();
    // A change was not stored; `error` says why (for the log, not the user).
    void saveFailed(const QString &error);

private:
    bool apply(const Change &change);
    // Takes the list as stored now (another program or another page may
    // have changed it); writes nothing.
    void reload();

    KeyValueStore &m_storage;
    QString m_deviceName;
    QList<MacroRecord> m_macroList;
};

} // namespace pelmar
