#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelmar {

// What the desktop shows for an application: the name and the icon of its
// desktop entry. The icon is as the entry gives it, a theme icon name or an
// absolute file path.
struct DesktopApplication
{
    QString name;
    QString icon;
    QString entryFile;
};

// The applications that desktop entries describe, read from the
// "applications" folders of the XDG data folders, to find the entry of a
// running application the way desktops do for their task bars.
class DesktopApplications
{
public:
    // Reads the entries of every `dataFolders`/applications folder (and its
    // subfolders); for the same desktop file ID the first folder wins, as the
    // user's own folder comes before the system's. Names in `language`.
    explicit DesktopApplications(const QStringList &dataFolders, const QString &language = {});
    // $XDG_DATA_HOME, then $XDG_DATA_DIRS.
    static QStringList xdgDataFolders();

    // The entry of the application that runs `executable` with windows of
    // `windowClass`: the one whose StartupWMClass is the class; else the one
    // whose file name is the executable or the class (reverse-DNS names by
    // their last part); else the one whose Exec or TryExec starts the
    // executable. Case does not count.
    std::optional<DesktopApplication> find(const QString &executable, const QString &windowClass) const;

    qsizetype size() const { return m_entries.size(); }

private:
    struct Entry
    {
        QString id;         // the file name without ".desktop", lower case
        QString wmClass;    // StartupWMClass, lower case
        QStringList programs; // Exec's and TryExec's file names
        DesktopApplication application;
    };

    QList<Entry> m_entries;
};

} // namespace pelmar
