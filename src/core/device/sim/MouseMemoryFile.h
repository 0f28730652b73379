#pragma once

#include "device/sim/MouseMemory.h"

#include <QString>

#include <functional>
#include <optional>

namespace pelmar::sim {

// The file in which a simulated mouse keeps its memory between runs, so that
// the demo and the command-line tool find what was written before, as a real
// mouse would. Several processes may drive the same simulated mouse: every
// change is a read-modify-write under a lock file, and the file is replaced
// atomically, so a reader never sees a half-written file and no writer undoes
// another's change.
class MouseMemoryFile
{
public:
    static constexpr int lockTimeoutMs = 5000;

    explicit MouseMemoryFile(QString path);

    // "simulated-mouse-<preset>.json" in the data folder.
    static QString defaultPath(const QString &presetName);

    QString path() const { return m_path; }

    // The stored memory; std::nullopt when there is no file yet or it cannot be
    // used (then *error says why; an absent file leaves *error empty).
    std::optional<MouseMemory> load(QString *error) const;

    // Under the lock: loads the stored memory (or keeps `memory` when there is
    // none), applies `change` to it, saves it and leaves the result in
    // `memory`. A stored file that cannot be read is moved aside first. Returns
    // false with *error when the lock or the save fails; `memory` then holds
    // the change without it having been stored.
    bool update(MouseMemory &memory, const std::function<void(MouseMemory &)> &change,
                QString *error);

private:
    bool save(const MouseMemory &memory, QString *error) const;

    QString m_path;
};

} // namespace pelmar::sim
