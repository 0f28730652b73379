#include "profiles/ProfilePanelModel.h"

#include "common/Logging.h"
#include "components/DeviceAccess.h"
#include "components/NotificationService.h"
#include "focus/DesktopApplications.h"
#include "i18n/LanguageService.h"
#include "session/ProfileActivation.h"
#include "session/ProfileLinks.h"
#include "session/ProfileStore.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace pelmar {

namespace {

struct Desktop
{
    bool followsApplications = false;
    ProfilePanelModel::OpenApplications openApplications;
};
Desktop &desktop()
{
    static Desktop instance;
    return instance;
}

QStringList linkLabels(const Profile &profile)
{
    QStringList labels;
    for (const AppLink &link : profile.appLinks())
        labels.append(link.label());
    return labels;
}

constexpr int addedToastMs = 3000; // create and import outcomes
constexpr int doneToastMs = 2000;  // delete and rename
constexpr int movedLinksToastMs = 5000;

bool hasSpecialCharacter(const QString &name)
{
    static const QString forbidden = QStringLiteral("<>:\"/\\|?*");
    return std::any_of(name.cbegin(), name.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || forbidden.contains(c); });
}

bool isLengthAllowed(const QString &name)
{
    return name.size() >= 1 && name.size() <= ProfilePanelModel::maxNameLength;
}

} // namespace

const QStringList ProfilePanelModel::onboardNames = {
    QStringLiteral("板载配置"),
    QStringLiteral("Встроеная конфигурация"),
    QStringLiteral("Konfiguracja pokładowa."),
    QStringLiteral("온보드 구성"),
    QStringLiteral("オンボード設定"),
    QStringLiteral("Configuration intégrée"),
    QStringLiteral("Configuración integrada"),
    QStringLiteral("Onboard configuration"),
    QStringLiteral("Onboard-Konfiguration"),
};

ProfilePanelModel::ProfilePanelModel(QObject *parent)
    : QObject(parent)
{
}

void ProfilePanelModel::setSession(DeviceSession *session)
{
    if (m_session == session)
        return;
    if (m_session) {
        disconnect(m_session, nullptr, this, nullptr);
        disconnect(m_session->profile(), nullptr, this, nullptr);
    }
    m_session = session;
    m_cleanedOnce = false;
    if (m_session) {
        connect(m_session, &DeviceSession::deviceIdChanged, this, &ProfilePanelModel::loadIfEmpty);
        connect(m_session->profile(), &ProfileStore::profilesChanged, this, &ProfilePanelModel::onProfilesChanged);
    }
    if (LanguageService *i18n = language()) {
        disconnect(i18n, nullptr, this, nullptr);
        connect(i18n, &LanguageService::textsChanged, this, &ProfilePanelModel::rowsChanged);
        connect(i18n, &LanguageService::languageChanged, this, &ProfilePanelModel::cleanUpOnboardNames);
    }
    emit sessionChanged();
    loadIfEmpty();
    onProfilesChanged();
}

ProfileStore *ProfilePanelModel::store() const
{
    return m_session ? m_session->profile() : nullptr;
}

int ProfilePanelModel::count() const
{
    return store() ? store()->count() : 0;
}

QVariantList ProfilePanelModel::rows() const
{
    QVariantList result;
    if (!store())
        return result;
    for (const Profile &profile : store()->profiles()) {
        const QString name = profile.name();
        result.append(QVariantMap{
            {QStringLiteral("name"), name},
            {QStringLiteral("displayName"), text(name)},
            {QStringLiteral("active"), profile.isActive()},
            {QStringLiteral("links"), linkLabels(profile)},
        });
    }
    return result;
}

void ProfilePanelModel::loadIfEmpty()
{
    if (m_session && count() == 0 && !m_session->deviceId().isEmpty())
        store()->initProfiles(m_session->deviceId());
}

void ProfilePanelModel::onProfilesChanged()
{
    // The list as it was stored is first shown here; names of earlier
    // versions are cleaned up once, before anything else reads them.
    if (!m_cleanedOnce && count() > 0) {
        m_cleanedOnce = true;
        cleanUpOnboardNames();
    }
    emit rowsChanged();
}

ProfilePanelModel::NameProblem ProfilePanelModel::creationProblem(const QString &name, const QList<Profile> &profiles)
{
    if (name.trimmed().isEmpty())
        return NameProblem::Blank;
    if (!isLengthAllowed(name))
        return NameProblem::Length;
    if (hasSpecialCharacter(name))
        return NameProblem::SpecialCharacter;
    if (std::any_of(profiles.cbegin(), profiles.cend(), [&](const Profile &p) { return p.name() == name; }))
        return NameProblem::SameName;
    return NameProblem::None;
}

ProfilePanelModel::NameProblem ProfilePanelModel::renameProblem(int position, const QString &name,
                                                                const QList<Profile> &profiles)
{
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        if (i != position && profiles.at(i).name() == name)
            return NameProblem::TakenByOther;
    }
    if (!isLengthAllowed(name))
        return NameProblem::Length;
    return NameProblem::None;
}

QList<Profile> ProfilePanelModel::withOnboardNamesCleaned(const QList<Profile> &profiles)
{
    QList<Profile> cleaned = profiles;
    for (Profile &profile : cleaned) {
        if (onboardNames.contains(profile.name()))
            profile.setName(QString::fromLatin1(Profile::onboardName));
    }
    return cleaned;
}

void ProfilePanelModel::cleanUpOnboardNames()
{
    if (!store() || count() == 0)
        return;
    const QList<Profile> cleaned = withOnboardNamesCleaned(store()->profiles());
    // Saving an unchanged list would only rewrite the same text.
    if (cleaned != store()->profiles())
        store()->setProfiles(cleaned);
}

QString ProfilePanelModel::messageFor(NameProblem problem) const
{
    switch (problem) {
    case NameProblem::None:
        return {};
    case NameProblem::Blank:
        return text(QStringLiteral("lengthNotAllowEmpty"));
    case NameProblem::Length:
        return text(QStringLiteral("lengthLimit"));
    case NameProblem::SpecialCharacter:
        return specialCharacterMessage;
    case NameProblem::SameName:
        return text(QStringLiteral("haveSameName"));
    case NameProblem::TakenByOther:
        return text(QStringLiteral("isHave"));
    }
    return {};
}

QString ProfilePanelModel::createMessage(const QString &name) const
{
    return store() ? messageFor(creationProblem(name, store()->profiles())) : QString();
}

QString ProfilePanelModel::renameMessage(int position, const QString &name) const
{
    return store() ? messageFor(renameProblem(position, name, store()->profiles())) : QString();
}

QString ProfilePanelModel::storedName(int position) const
{
    return isValidPosition(position) ? store()->profiles().at(position).name() : QString();
}

bool ProfilePanelModel::isActive(int position) const
{
    return isValidPosition(position) && store()->profiles().at(position).isActive();
}

bool ProfilePanelModel::isValidPosition(int position) const
{
    return store() && position >= 0 && position < store()->count();
}

bool ProfilePanelModel::create(const QString &name)
{
    if (!store() || creationProblem(name, store()->profiles()) != NameProblem::None)
        return false;
    // The limit holds for the list as stored when the copy is made: another
    // program may have filled it since this panel was drawn.
    bool full = false;
    if (!store()->createProfile(name, m_session->profileIndex(), &full)) {
        if (full)
            toast(NotificationService::error, QStringLiteral("maxLimit"), {}, doneToastMs, false, true);
        return false;
    }
    toast(NotificationService::success, QStringLiteral("createSuccess"), {}, addedToastMs, true, true);
    return true;
}

bool ProfilePanelModel::rename(int position, const QString &name)
{
    if (!isValidPosition(position) || position == 0
        || renameProblem(position, name, store()->profiles()) != NameProblem::None)
        return false;
    store()->renameProfile(position, name);
    toast(NotificationService::success, QStringLiteral("succeededRename"), {}, doneToastMs, true, false);
    return true;
}

bool ProfilePanelModel::requestDelete(int position)
{
    if (!isValidPosition(position) || position == 0)
        return false;
    if (isActive(position)) {
        toast(NotificationService::error, QStringLiteral("noAllowDel"), {}, doneToastMs, false, true);
        return false;
    }
    return true;
}

bool ProfilePanelModel::deleteProfile(int position)
{
    if (!isValidPosition(position) || position == 0 || isActive(position))
        return false;
    // The session's profileIndex follows the active profile to its new place.
    if (!store()->delProfile(position))
        return false;
    toast(NotificationService::success, QStringLiteral("deleteSuccess"), {}, doneToastMs, true, false);
    return true;
}

void ProfilePanelModel::activate(int position)
{
    if (m_busy || !isValidPosition(position) || isActive(position))
        return;
    sendProfile(position);
}

QCoro::Task<> ProfilePanelModel::sendProfile(int position)
{
    QPointer<ProfilePanelModel> self(this);
    QPointer<DeviceSession> session = m_session;
    setBusy(true);
    // Busy until the mouse has taken the buttons and the settings, so that a
    // second activation does not interleave its writes with this one.
    const bool loaded = co_await profile_activation::activate(*session, position);
    if (!self)
        co_return;
    if (!loaded)
        qCInfo(lcUi) << "profile" << position << "was not sent to the mouse";
    setBusy(false);
}

void ProfilePanelModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void ProfilePanelModel::setDesktop(bool followsApplications, OpenApplications openApplications)
{
    desktop() = {followsApplications, std::move(openApplications)};
}

bool ProfilePanelModel::followsApplications() const
{
    return desktop().followsApplications;
}

void ProfilePanelModel::listOpenApplications(int position)
{
    findOpenApplications(position, ++m_applicationQuestions);
}

QCoro::Task<> ProfilePanelModel::findOpenApplications(int position, quint64 question)
{
    QPointer<ProfilePanelModel> self(this);
    m_openApplications.clear();
    m_listingApplications = isValidPosition(position) && desktop().openApplications;
    emit openApplicationsChanged();
    if (!m_listingApplications)
        co_return;
    const AppLinks applications = co_await desktop().openApplications();
    // Gone, or asked again meanwhile (the dialog opened for another profile).
    if (!self || question != m_applicationQuestions)
        co_return;
    m_listingApplications = false;
    if (isValidPosition(position)) {
        const AppLinks linked = store()->profiles().at(position).appLinks();
        const LanguageService *i18n = language();
        const DesktopApplications entries(DesktopApplications::xdgDataFolders(), i18n ? i18n->lang() : QString());
        for (const AppLink &application : applications) {
            const bool isLinked = std::any_of(linked.cbegin(), linked.cend(), [&](const AppLink &link) {
                return profile_links::sameApplication(link, application);
            });
            if (isLinked)
                continue;
            const std::optional<DesktopApplication> entry = entries.find(application.executable, application.windowClass);
            const QString name = entry && !entry->name.isEmpty() ? entry->name : application.label();
            m_openApplications.append(QVariantMap{{QStringLiteral("executable"), application.executable},
                                                  {QStringLiteral("windowClass"), application.windowClass},
                                                  {QStringLiteral("label"), application.label()},
                                                  {QStringLiteral("name"), name},
                                                  {QStringLiteral("icon"), entry ? entry->icon : QString()}});
        }
    }
    emit openApplicationsChanged();
}

bool ProfilePanelModel::linkApplication(int position, const QString &executable, const QString &windowClass)
{
    const AppLink link{executable.trimmed(), windowClass.trimmed()};
    if (!isValidPosition(position) || link.label().isEmpty())
        return false;
    return store()->setProfiles(
        [&](const QList<Profile> &profiles) { return profile_links::linked(profiles, position, link); });
}

bool ProfilePanelModel::linkExecutable(int position, const QUrl &file)
{
    if (file.isEmpty() || !isValidPosition(position))
        return false;
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.path();
    const QFileInfo info(path);
    // A link to a file that no process runs would never switch anything.
    if (!info.exists() || !info.isFile() || !info.isExecutable()) {
        toast(NotificationService::error, info.exists() ? QStringLiteral("linkNotExecutable") : QStringLiteral("linkFileMissing"),
              QDir::toNativeSeparators(path), addedToastMs, true, true);
        return false;
    }
    // A process names the file it runs, not the link it was started by.
    const AppLink link = profile_links::fromArgument(info.canonicalFilePath());
    return linkApplication(position, link.executable, {});
}

bool ProfilePanelModel::unlinkApplication(int position, const QString &application)
{
    if (!isValidPosition(position) || application.isEmpty())
        return false;
    return store()->setProfiles(
        [&](const QList<Profile> &profiles) { return profile_links::unlinked(profiles, position, application); });
}

void ProfilePanelModel::importFile(const QUrl &file)
{
    if (file.isEmpty())
        return;
    importFromPath(file.isLocalFile() ? file.toLocalFile() : file.toString());
}

std::optional<ProfileTransfer::ImportOutcome> ProfilePanelModel::importFromPath(const QString &path)
{
    if (!store() || path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        toast(NotificationService::error, QStringLiteral("importFail"),
              QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString(), addedToastMs, true, true);
        return std::nullopt;
    }
    const auto result = ProfileTransfer::importProfile(file.readAll(), m_session->deviceName(), *store());
    const ProfileTransfer::Message message = ProfileTransfer::messageFor(result.outcome);
    if (!message.status.isEmpty()) {
        toast(message.status, message.titleKey,
              message.descriptionKey.isEmpty() ? QString() : text(message.descriptionKey), addedToastMs, true, true);
    }
    if (!result.movedLinks.isEmpty())
        toastMovedLinks(result.name, result.movedLinks);
    return result.outcome;
}

void ProfilePanelModel::toastMovedLinks(const QString &profileName, const AppLinks &moved)
{
    QStringList applications;
    for (const AppLink &link : moved)
        applications.append(link.label());
    const QVariantMap values{{QStringLiteral("profile"), text(profileName)},
                             {QStringLiteral("apps"), applications.join(QStringLiteral(", "))}};
    const LanguageService *i18n = language();
    const QString description = i18n ? i18n->plain(QStringLiteral("importLinksMovedDetail"), values)
                                     : applications.join(QStringLiteral(", "));
    // Longer than the import's own toast: it tells of a change to other profiles.
    toast(NotificationService::info, QStringLiteral("importLinksMoved"), description, movedLinksToastMs, true, true);
}

QString ProfilePanelModel::exportFileName(int position) const
{
    if (!isValidPosition(position) || !language())
        return {};
    return ProfileTransfer::exportFileName(store()->profiles().at(position), *language());
}

QUrl ProfilePanelModel::suggestedExportFolder() const
{
    // A folder that does not exist would leave the dialog listing another
    // one than it names, and the save failing; nothing is created for it.
    for (const auto location : {QStandardPaths::DownloadLocation, QStandardPaths::DocumentsLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            return QUrl::fromLocalFile(folder);
    }
    return QUrl::fromLocalFile(QDir::homePath());
}

QUrl ProfilePanelModel::suggestedExportFile(int position) const
{
    return QUrl::fromLocalFile(QDir(suggestedExportFolder().toLocalFile()).filePath(exportFileName(position)));
}

bool ProfilePanelModel::exportProfile(int position, const QUrl &file)
{
    if (file.isEmpty())
        return false;
    return exportToPath(position, file.isLocalFile() ? file.toLocalFile() : file.toString());
}

bool ProfilePanelModel::exportToPath(int position, const QString &path)
{
    if (!isValidPosition(position) || path.isEmpty())
        return false;
    QSaveFile file(path);
    const QByteArray content = ProfileTransfer::exportFile(store()->profiles().at(position), m_session->deviceName());
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit())
        return true;
    qCWarning(lcUi).noquote() << "cannot write" << path << file.errorString();
    toast(NotificationService::error, QStringLiteral("profileExportFailed"),
          QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString(), addedToastMs, true, true);
    return false;
}

void ProfilePanelModel::toast(const QString &status, const QString &titleKey, const QString &description,
                              int durationMs, bool closable, bool withMargin)
{
    NotificationService::Toast toast;
    toast.title = text(titleKey);
    toast.description = description;
    toast.status = status;
    toast.durationMs = durationMs;
    toast.isClosable = closable;
    toast.position = NotificationService::top;
    toast.withTopMargin = withMargin;
    NotificationService::instance()->show(toast);
}

QString ProfilePanelModel::text(const QString &key) const
{
    const LanguageService *i18n = language();
    return i18n ? i18n->plain(key) : key;
}

LanguageService *ProfilePanelModel::language() const
{
    return m_i18n ? m_i18n : DeviceAccess::services().i18n;
}

} // namespace pelmar
