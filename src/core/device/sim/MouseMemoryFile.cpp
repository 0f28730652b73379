#include "device/sim/MouseMemoryFile.h"

#include "common/DataPaths.h"
#include "common/Logging.h"

#include <QDateTime>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>

namespace pelmar::sim {

MouseMemoryFile::MouseMemoryFile(QString path)
    : m_path(std::move(path))
{
}

QString MouseMemoryFile::defaultPath(const QString &presetName)
{
    return dataDirectory() + QStringLiteral("/simulated-mouse-%1.json").arg(presetName);
}

std::optional<MouseMemory> MouseMemoryFile::load(QString *error) const
{
    if (error)
        error->clear();
    QFile file(m_path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    const auto json = nlohmann::ordered_json::parse(text.constData(), text.constData() + text.size(),
                                                    nullptr, false);
    if (json.is_discarded()) {
        if (error)
            *error = QStringLiteral("not valid JSON");
        return std::nullopt;
    }
    return MouseMemory::fromJson(json, error);
}

bool MouseMemoryFile::update(MouseMemory &memory, const std::function<void(MouseMemory &)> &change,
                             QString *error)
{
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(lockTimeoutMs)) {
        change(memory);
        if (error)
            *error = QStringLiteral("%1 is locked by another process").arg(m_path);
        return false;
    }

    QString loadError;
    if (auto stored = load(&loadError)) {
        memory = std::move(*stored);
    } else if (!loadError.isEmpty()) {
        const QString aside = m_path + QStringLiteral(".corrupt-")
                              + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
        qCWarning(lcSim).noquote() << QStringLiteral("simulated mouse memory %1 unusable (%2), moved to %3")
                                          .arg(m_path, loadError, aside);
        QFile::rename(m_path, aside);
    }
    change(memory);
    return save(memory, error);
}

bool MouseMemoryFile::save(const MouseMemory &memory, QString *error) const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const std::string text = memory.toJson().dump(2) + '\n';
    file.write(text.data(), qint64(text.size()));
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace pelmar::sim
