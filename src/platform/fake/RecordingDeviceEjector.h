#pragma once

#include "platform/DeviceEjector.h"

#include <QStringList>

#include <functional>
#include <mutex>

namespace platform {

// Remembers every path it was asked to eject and answers from a handler (by default: ejected).
class RecordingDeviceEjector final : public DeviceEjector {
public:
    using Handler = std::function<bool(const QString& mountPath)>;

    bool unmountAndEjectDevice(const QString& mountPath) override
    {
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            m_paths.append(mountPath);
            handler = m_handler;
        }
        return handler ? handler(mountPath) : true;
    }

    void setHandler(Handler handler)
    {
        std::lock_guard lock(m_mutex);
        m_handler = std::move(handler);
    }
    QStringList paths() const
    {
        std::lock_guard lock(m_mutex);
        return m_paths;
    }

private:
    mutable std::mutex m_mutex;
    Handler m_handler;
    QStringList m_paths;
};

} // namespace platform
