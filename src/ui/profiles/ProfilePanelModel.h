#pragma once

#include "session/DeviceSession.h"
#include "session/ProfileTransfer.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <functional>

namespace pelmar {

class LanguageService;

// The logic of the sidebar's configuration profiles: the list with its
// active mark and busy flag, activating a profile, the create, rename and
// delete rules, import and export through files the view lets the user pick,
// the onboard-name clean-up, and the panel's toasts.
//
// The file dialogs stay in the view: the model takes the chosen file, so
// tests call it with a path.
class ProfilePanelModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pelmar::DeviceSession *session READ session WRITE setSession NOTIFY sessionChanged)
    // One map per profile: name (as stored), displayName (as shown), active.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    // Create and Import are offered below the limit only.
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY rowsChanged)
    // Set while an activation sends the profile to the mouse.
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    // Whether this desktop tells which window is in front, so that profiles
    // can follow applications.
    Q_PROPERTY(bool followsApplications READ followsApplications CONSTANT)
    // The applications with windows open now that listOpenApplications()
    // found: maps of executable, windowClass, label, name (the desktop's, or
    // the label) and icon (a theme icon name or a file path; empty: none).
    Q_PROPERTY(QVariantList openApplications READ openApplications NOTIFY openApplicationsChanged)
    // Set while the desktop is asked for them.
    Q_PROPERTY(bool listingApplications READ isListingApplications NOTIFY openApplicationsChanged)

public:
    // Why a name is refused, in the order the rules are applied.
    enum class NameProblem {
        None,
        Blank,            // empty or white space only (creation)
        Length,           // outside 1 to 20 UTF-16 code units
        SpecialCharacter, // one of <>:"/\|?* or a control character (creation)
        SameName,         // another profile has it (creation)
        TakenByOther,     // a profile at another position has it (rename)
    };
    Q_ENUM(NameProblem)

    static constexpr int maxNameLength = 20;

    // What the desktop tells about applications, set by the host before any
    // page: whether it tells the window in front, and the applications that
    // have windows open now (the answer may take a round trip to the
    // compositor).
    using OpenApplications = std::function<QCoro::Task<AppLinks>()>;
    static void setDesktop(bool followsApplications, OpenApplications openApplications);
    // The fixed message of the character rule, the same in every language.
    static inline const QString specialCharacterMessage = QStringLiteral("配置名称不能包含特殊字符");
    // The onboard profile's name in each language an earlier version stored.
    static const QStringList onboardNames;

    explicit ProfilePanelModel(QObject *parent = nullptr);

    DeviceSession *session() const { return m_session; }
    void setSession(DeviceSession *session);
    QVariantList rows() const;
    int count() const;
    bool canAdd() const { return count() < ProfileStore::maxProfiles; }
    bool isBusy() const { return m_busy; }

    // Tests hand their own language service; the window's is used otherwise.
    // Set it before the session.
    void setLanguage(LanguageService *i18n) { m_i18n = i18n; }

    static NameProblem creationProblem(const QString &name, const QList<Profile> &profiles);
    static NameProblem renameProblem(int position, const QString &name, const QList<Profile> &profiles);
    // The list with every onboard name replaced by "onboardConfig".
    static QList<Profile> withOnboardNamesCleaned(const QList<Profile> &profiles);

    // The message of the first rule the name breaks, in the current
    // language; empty when it breaks none.
    Q_INVOKABLE QString createMessage(const QString &name) const;
    Q_INVOKABLE QString renameMessage(int position, const QString &name) const;
    // The stored name (not translated), for the rename and delete dialogs.
    Q_INVOKABLE QString storedName(int position) const;
    Q_INVOKABLE bool isActive(int position) const;

    // A copy of the profile at the session's profileIndex, not activated and
    // linked to no application (the source keeps its links).
    Q_INVOKABLE bool create(const QString &name);
    Q_INVOKABLE bool rename(int position, const QString &name);
    // Whether the delete dialog may open; an active profile is refused with
    // its toast. The first profile is never deleted.
    Q_INVOKABLE bool requestDelete(int position);
    Q_INVOKABLE bool deleteProfile(int position);
    // Makes the profile active and sends it to the mouse; nothing happens
    // while busy or for the active profile.
    Q_INVOKABLE void activate(int position);

    // The picked file (an empty URL: none picked). Links of the imported
    // profile to applications other profiles had move to it, and a toast
    // says which.
    Q_INVOKABLE void importFile(const QUrl &file);
    std::optional<ProfileTransfer::ImportOutcome> importFromPath(const QString &path);
    // Where the export dialog opens: the first of the download folder, the
    // documents folder and the home folder that exists.
    Q_INVOKABLE QUrl suggestedExportFolder() const;
    // The export file name in that folder.
    Q_INVOKABLE QUrl suggestedExportFile(int position) const;
    Q_INVOKABLE QString exportFileName(int position) const;
    // Writes the export file atomically; a failed write shows its reason.
    Q_INVOKABLE bool exportProfile(int position, const QUrl &file);
    bool exportToPath(int position, const QString &path);

    bool followsApplications() const;
    QVariantList openApplications() const { return m_openApplications; }
    bool isListingApplications() const { return m_listingApplications; }
    // Asks the desktop for the applications with windows open now, other than
    // those linked to the profile at `position` already; openApplications
    // changes when the answer comes. An earlier question's answer is dropped.
    Q_INVOKABLE void listOpenApplications(int position);
    // Links the profile to an application (and takes the application off the
    // mouse's other profiles). False when nothing could be linked or saved.
    Q_INVOKABLE bool linkApplication(int position, const QString &executable, const QString &windowClass);
    // The same for an executable the user picked with the file dialog; a file
    // that is missing or not executable is refused with a toast saying so.
    Q_INVOKABLE bool linkExecutable(int position, const QUrl &file);
    // Removes the profile's links to `application` (a link's label).
    Q_INVOKABLE bool unlinkApplication(int position, const QString &application);

    // Applied when the list is first shown and on every language change.
    Q_INVOKABLE void cleanUpOnboardNames();

signals:
    void sessionChanged();
    void rowsChanged();
    void busyChanged();
    void openApplicationsChanged();

private:
    QCoro::Task<> sendProfile(int position);
    QCoro::Task<> findOpenApplications(int position, quint64 question);
    void loadIfEmpty();
    void onProfilesChanged();
    void setBusy(bool busy);
    bool isValidPosition(int position) const;
    QString messageFor(NameProblem problem) const;
    QString text(const QString &key) const;
    // Tells which applications follow the imported profile `profileName` now
    // instead of another one.
    void toastMovedLinks(const QString &profileName, const AppLinks &moved);
    // A top toast of this panel; `withMargin` keeps it clear of the header.
    void toast(const QString &status, const QString &titleKey, const QString &description, int durationMs,
               bool closable, bool withMargin);
    LanguageService *language() const;
    ProfileStore *store() const;

    QPointer<DeviceSession> m_session;
    LanguageService *m_i18n = nullptr;
    bool m_busy = false;
    bool m_cleanedOnce = false;
    QVariantList m_openApplications;
    bool m_listingApplications = false;
    quint64 m_applicationQuestions = 0;
};

} // namespace pelmar
