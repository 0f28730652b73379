#include "session/StoredJsonList.h"

#include "common/Logging.h"
#include "storage/KeyValueStore.h"

#include <QDateTime>

namespace pelmar {

namespace {

bool isListOfRecords(const nlohmann::ordered_json &value)
{
    if (!value.is_array())
        return false;
    for (const auto &item : value) {
        if (!item.is_object())
            return false;
    }
    return true;
}

} // namespace

StoredJsonList::StoredJsonList(KeyValueStore &store, QString key)
    : m_store(store)
    , m_key(std::move(key))
{
}

std::optional<nlohmann::ordered_json> StoredJsonList::load(const Validator &isReadable) const
{
    const std::optional<QString> text = m_store.getItem(m_key);
    if (!text)
        return std::nullopt;
    const QByteArray utf8 = text->toUtf8();
    nlohmann::ordered_json value = nlohmann::ordered_json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (value.is_null())
        return std::nullopt;
    if (value.is_discarded() || !isListOfRecords(value) || (isReadable && !isReadable(value))) {
        keepUnreadable(*text);
        return std::nullopt;
    }
    return value;
}

bool StoredJsonList::save(const nlohmann::ordered_json &list) const
{
    if (list.empty())
        return false;
    const std::string text = list.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (!m_store.setItem(m_key, QString::fromStdString(text))) {
        qCWarning(lcStore).noquote() << "cannot save" << m_key << ':' << m_store.lastError();
        return false;
    }
    return true;
}

void StoredJsonList::keepUnreadable(const QString &text) const
{
    const QString backupKey = m_key + QStringLiteral(".unreadable-")
                              + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"));
    if (!m_store.setItem(backupKey, text)) {
        qCWarning(lcStore).noquote() << "stored entry" << m_key << "is unreadable and could not be backed up:"
                                     << m_store.lastError();
        return;
    }
    m_store.removeItem(m_key);
    qCWarning(lcStore).noquote() << "stored entry" << m_key << "is unreadable; its text was moved to" << backupKey
                                 << "and the entry is treated as missing";
}

} // namespace pelmar
