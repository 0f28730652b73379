/*
 * Reads the desktop entries once, in the constructor, and answers lookups from memory, so files
 * changed later go unnoticed. The constructor walks the data folders in the order given and keeps
 * one entry per ID. find() runs up to three passes over the whole list, from the strongest kind of
 * match to the weakest; list order decides only between entries that match in the same pass.
 */
#include "focus/DesktopApplications.h"

#include "common/UserFile.h"
#include "focus/DesktopEntry.h"
#include "focus/FocusLogging.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace pelmar {

namespace {

// Desktop entries are a few kilobytes; a larger file is not one.
constexpr qsizetype maxEntryBytes = 256 * 1024;
// Bounds the walk of a folder tree that is not what it should be.
constexpr int maxEntries = 20000;

// "org.kde.dolphin" is found for "dolphin".
QString lastIdPart(const QString &id)
{
    // Without a dot lastIndexOf() gives -1, so the whole ID is returned.
    return id.mid(id.lastIndexOf(QLatin1Char('.')) + 1);
}

} // namespace

QStringList DesktopApplications::xdgDataFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
}

DesktopApplications::DesktopApplications(const QStringList &dataFolders, const QString &language)
{
    QSet<QString> seenIds;
    for (const QString &dataFolder : dataFolders) {
        const QString folder = dataFolder + QStringLiteral("/applications");
        QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext() && m_entries.size() < maxEntries) {
            const QString path = files.next();
            // The desktop file ID: the path below the folder, "/" as "-".
            QString id = path.mid(folder.size() + 1);
            // With the folder and its slash cut off, "kde/viewer.desktop" becomes "kde/viewer"
            // here and "kde-viewer" after the replacement.
            id.chop(int(qstrlen(".desktop")));
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seenIds.contains(id))
                continue;
            // Recorded before the file is read and judged, so an entry that is unreadable or not
            // an application still blocks the same ID in later folders.
            seenIds.insert(id);
            QString error;
            const std::optional<QByteArray> content = userfile::read(path, &error, maxEntryBytes);
            if (!content) {
                qCDebug(lcFocus) << "skipping desktop entry" << path << error;
                continue;
            }
            const DesktopEntry entry = DesktopEntry::parse(*content);
            // A hidden entry is a deleted one, and hides those of the same ID after it.
            if (entry.boolean(QStringLiteral("Hidden")) || entry.value(QStringLiteral("Type")) != QLatin1String("Application"))
                continue;
            Entry known;
            known.id = id.toLower();
            known.wmClass = entry.value(QStringLiteral("StartupWMClass")).toLower();
            // Paths are reduced to file names, so "Exec=viewer %U" and "TryExec=/usr/bin/viewer"
            // yield a single "viewer".
            for (const QString &program : {entry.execProgram(), QFileInfo(entry.value(QStringLiteral("TryExec"))).fileName()}) {
                if (!program.isEmpty() && !known.programs.contains(program))
                    known.programs.append(program);
            }
            known.application = {entry.localized(QStringLiteral("Name"), language), entry.value(QStringLiteral("Icon")), path};
            m_entries.append(known);
        }
    }
}

std::optional<DesktopApplication> DesktopApplications::find(const QString &executable, const QString &windowClass) const
{
    const QString program = executable.toLower();
    const QString wmClass = windowClass.toLower();
    const auto first = [this](auto matches) -> std::optional<DesktopApplication> {
        const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(), matches);
        if (found == m_entries.cend())
            return std::nullopt;
        return found->application;
    };
    // Entries without StartupWMClass hold an empty string, so an empty class would match the first
    // of them.
    if (!wmClass.isEmpty()) {
        if (auto found = first([&](const Entry &entry) { return entry.wmClass == wmClass; }))
            return found;
    }
    const auto namedBy = [](const Entry &entry, const QString &name) {
        // The check for an empty name matters for an ID that ends in a dot, whose last part is
        // empty. Both names arrive in lower case, as the IDs are stored.
        return !name.isEmpty() && (entry.id == name || lastIdPart(entry.id) == name);
    };
    // Executable and class are tested together on each entry, so neither has priority: the first
    // entry that either one names is returned.
    if (auto found = first([&](const Entry &entry) { return namedBy(entry, program) || namedBy(entry, wmClass); }))
        return found;
    // Empty names are never stored in `programs`, so a scan for one could find nothing.
    if (program.isEmpty())
        return std::nullopt;
    return first([&](const Entry &entry) {
        // Program names keep the case of the entry file, unlike the ID and the class, and are
        // lowered only for this comparison.
        return std::any_of(entry.programs.cbegin(), entry.programs.cend(),
                           [&](const QString &name) { return name.toLower() == program; });
    });
}

} // namespace pelmar
