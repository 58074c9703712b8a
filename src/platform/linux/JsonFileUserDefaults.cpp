/*
 * Keeps settings in a map in memory and mirrors it to a JSON file. The constructor fills the map
 * through fromJson; reads are then answered from memory, and each change rewrites the whole file
 * through toJson. One mutex covers both the map and the write that follows a change, so files are
 * written in the order of the changes.
 */
#include "platform/linux/JsonFileUserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace platform {

namespace {

// JSON has no byte strings; they travel as a tagged base64 object so they come back as bytes.
const QString kBytesTag = QStringLiteral("$brindleaf.bytes");

QJsonValue toJson(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return QJsonObject{{kBytesTag, QString::fromLatin1(value.toByteArray().toBase64())}};
    // toList also converts a QStringList, so one branch serves both. After a reload either kind
    // comes back as a QVariantList.
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const auto& element : value.toList())
            array.append(toJson(element));
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const auto map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            object.insert(it.key(), toJson(it.value()));
        return object;
    }
    // Types not named above take the form Qt gives them in JSON and are read back as that form: a
    // QUrl, for instance, returns as a string.
    default:
        return QJsonValue::fromVariant(value);
    }
}

QVariant fromJson(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double: {
        const QVariant number = value.toVariant(); // qlonglong for whole numbers, else double
        return number;
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Array: {
        QVariantList list;
        for (const auto& element : value.toArray())
            list.append(fromJson(element));
        return list;
    }
    case QJsonValue::Object: {
        const auto object = value.toObject();
        // Only an object whose single member is the tag with a string value counts as bytes:
        // "AQI=" under the tag gives the two bytes 1 and 2. With a second key beside the tag it
        // stays a map.
        if (object.size() == 1 && object.contains(kBytesTag) && object.value(kBytesTag).isString())
            return QByteArray::fromBase64(object.value(kBytesTag).toString().toLatin1());
        QVariantMap map;
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), fromJson(it.value()));
        return map;
    }
    default:
        return {};
    }
}

} // namespace

JsonFileUserDefaults::JsonFileUserDefaults(QString filePath)
    : m_filePath(std::move(filePath))
{
    QFile file(m_filePath);
    // A missing file is the normal first start: the map stays empty and nothing is created until
    // the first save.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const auto document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return;
    const auto object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        m_values.insert(it.key(), fromJson(it.value()));
}

QString JsonFileUserDefaults::defaultFilePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value would make the file's place depend on the working directory, so it is
    // ignored just as an empty one is.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/brindleaf/defaults.json");
}

QVariant JsonFileUserDefaults::object(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    // An unknown key gives an invalid QVariant, which callers can tell from a stored value.
    return m_values.value(key);
}

void JsonFileUserDefaults::setObject(const QString& key, const QVariant& value)
{
    std::lock_guard lock(m_mutex);
    m_values.insert(key, value);
    // The lock is still held here because save walks m_values and does not lock by itself;
    // std::mutex is not recursive, so locking again in save would hang.
    save();
}

void JsonFileUserDefaults::removeObject(const QString& key)
{
    std::lock_guard lock(m_mutex);
    m_values.remove(key);
    save();
}

void JsonFileUserDefaults::save()
{
    QJsonObject object;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        object.insert(it.key(), toJson(it.value()));
    // QSaveFile puts its temporary file beside the target, so the folder has to exist before open.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly))
        return; // settings writes are not verified; the in-memory value stays
    file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    // Until this call the old file stays in place. Without it the destructor would discard the new
    // content.
    file.commit();
}

template <>
std::shared_ptr<UserDefaults> makeSystemImplementation<UserDefaults>()
{
    return std::make_shared<JsonFileUserDefaults>(JsonFileUserDefaults::defaultFilePath());
}

} // namespace platform
