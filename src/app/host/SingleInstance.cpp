#include "host/SingleInstance.h"

#include "common/AppInfo.h"
#include "common/DataPaths.h"
#include "common/Logging.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pelmar {

namespace {

const QString workingDirectoryKey = QStringLiteral("workingDirectory");
const QString argumentsKey = QStringLiteral("arguments");

// A started but not yet listening first instance is reached by retrying.
constexpr int connectRetryIntervalMs = 25;
// How long the first instance waits for a connected start to say something.
constexpr int messageTimeoutMs = 5000;

std::string nativePath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString userName()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME", QStringLiteral("user"));
#endif
}

} // namespace

QString SingleInstance::defaultKey()
{
    return QLatin1String(AppInfo::identifier) + QLatin1Char('-') + userName();
}

SingleInstance::SingleInstance(const QString &key, const QString &directory, QObject *parent)
    : QObject(parent)
    , m_lockPath(QDir(directory.isEmpty() ? runtimeDirectory() : directory).filePath(key + QStringLiteral(".lock")))
    , m_socketPath(QDir(directory.isEmpty() ? runtimeDirectory() : directory).filePath(key + QStringLiteral(".socket")))
    , m_lock(nativePath(m_lockPath))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

SingleInstance::~SingleInstance()
{
    m_server.close();
}

SingleInstance::Role SingleInstance::claim()
{
    std::string error;
    switch (takeLock(&error)) {
    case FileLock::Result::Busy:
        return Role::Secondary;
    case FileLock::Result::Failed:
        qCWarning(lcHost).noquote() << "cannot take the single-instance lock:" << QString::fromStdString(error)
                                    << "- running without it";
        return Role::Unguarded;
    case FileLock::Result::Taken:
        break;
    }
    // We own the lock, so a socket file still there is a crashed owner's.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server.listen(m_socketPath)) {
        qCWarning(lcHost).noquote() << "cannot listen for later starts on" << m_socketPath << ":"
                                    << m_server.errorString();
        return Role::Unguarded;
    }
    qCInfo(lcHost).noquote() << "single instance: listening on" << m_socketPath;
    return Role::Primary;
}

FileLock::Result SingleInstance::takeLock(std::string *error)
{
    const FileLock::Result first = m_lock.tryLock(error);
    if (first != FileLock::Result::Failed)
        return first;
    // One start at a time clears the path, and looks again once it is alone:
    // another start may have cleared it and made its lock file there
    // meanwhile, and that file must stay.
    FileLock clearing(nativePath(m_lockPath + QStringLiteral(".clearing")));
    switch (clearing.tryLock(nullptr)) {
    case FileLock::Result::Busy:
        // That start holds the lock in a moment; the hand-over waits for it.
        return FileLock::Result::Busy;
    case FileLock::Result::Failed:
        return first;
    case FileLock::Result::Taken:
        break;
    }
    std::string again;
    if (const FileLock::Result result = m_lock.tryLock(&again); result != FileLock::Result::Failed)
        return result;
    if (!clearUnusableLockEntry())
        return first;
    return m_lock.tryLock(error);
}

bool SingleInstance::clearUnusableLockEntry()
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(m_lockPath);
    struct stat entry {};
    if (::lstat(path.constData(), &entry) != 0)
        return errno == ENOENT;
    // A file that does not open is not ours to remove (another user's, or a
    // read-only folder).
    if (S_ISREG(entry.st_mode))
        return false;
    QString what;
    if (S_ISDIR(entry.st_mode)) {
        // Only an empty folder goes; what a folder holds is never deleted.
        if (::rmdir(path.constData()) != 0)
            return false;
        what = QStringLiteral("an empty folder");
    } else {
        // unlink(2) removes a symbolic link itself, never what it points to.
        if (::unlink(path.constData()) != 0)
            return false;
        what = S_ISLNK(entry.st_mode) ? QStringLiteral("a symbolic link (what it points to is left alone)")
                                      : QStringLiteral("not a file");
    }
    qCWarning(lcHost).noquote() << "the single-instance lock" << m_lockPath << "was" << what
                                << "- replaced it with a new lock file";
    return true;
#else
    return false;
#endif
}

bool SingleInstance::handOver(const QString &workingDirectory, const QStringList &arguments, int timeoutMs)
{
    const QJsonObject message{
        {workingDirectoryKey, workingDirectory},
        {argumentsKey, QJsonArray::fromStringList(arguments)},
    };
    const QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';

    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    while (true) {
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired()) {
            qCWarning(lcHost).noquote() << "the running instance does not answer on" << m_socketPath << ":"
                                        << socket.errorString();
            return false;
        }
        // Refused at once: the first instance holds the lock but is not
        // listening yet. This process has nothing else to do meanwhile.
        QThread::msleep(connectRetryIntervalMs);
    }
    socket.write(bytes);
    const bool written = socket.waitForBytesWritten(int(deadline.remainingTime()));
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(int(deadline.remainingTime()));
    if (!written)
        qCWarning(lcHost).noquote() << "could not hand over to the running instance:" << socket.errorString();
    return written;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readMessage(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Drop a client that connects and then says nothing.
        QTimer::singleShot(messageTimeoutMs, socket, [socket] { socket->abort(); });
        readMessage(socket);
    }
}

void SingleInstance::readMessage(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxMessageBytes) {
            qCWarning(lcHost) << "oversized message from a later start dropped";
            socket->abort();
        }
        return;
    }
    const QByteArray line = socket->readLine(maxMessageBytes + 1);
    socket->disconnectFromServer();

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(line, &parseError);
    if (!document.isObject() || !document.object().value(argumentsKey).isArray()) {
        qCWarning(lcHost) << "unreadable message from a later start ignored";
        return;
    }
    const QJsonObject message = document.object();
    QStringList arguments;
    for (const QJsonValue &argument : message.value(argumentsKey).toArray())
        arguments.append(argument.toString());
    emit secondStart(message.value(workingDirectoryKey).toString(), arguments);
}

} // namespace pelmar
