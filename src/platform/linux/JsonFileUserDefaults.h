#pragma once

#include "platform/UserDefaults.h"

#include <QVariantMap>

#include <mutex>

namespace platform {

// One JSON file in the user's config folder. Read once when created; every change
// replaces the file atomically, so a crash never leaves half a file. A file that is not
// valid JSON is treated as empty and left as it is until a setting is written.
class JsonFileUserDefaults final : public UserDefaults {
public:
    explicit JsonFileUserDefaults(QString filePath);

    QVariant object(const QString& key) const override;
    void setObject(const QString& key, const QVariant& value) override;
    void removeObject(const QString& key) override;

    const QString& filePath() const { return m_filePath; }
    static QString defaultFilePath();

private:
    void save(); // with m_mutex held

    QString m_filePath;
    mutable std::mutex m_mutex;
    QVariantMap m_values;
};

} // namespace platform
