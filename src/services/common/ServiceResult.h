#pragma once

#include "core/model/BlockingProcessInfo.h"

#include <QString>

#include <optional>
#include <utility>
#include <variant>

// The failure of a drive-service operation: which service failed ("Brindleaf.NTFSDriver",
// "Brindleaf.DiskUtility"), its numeric code and, for the codes that have one, a text in
// the application's language.
struct ServiceError {
    QString domain;
    int code = 0;
    std::optional<QString> message;
    // The program that keeps the volume in use, when that is why the operation refused.
    std::optional<BlockingProcessInfo> blockingProcess;

    // What a toast or banner shows: the message, or the domain and code when there is none.
    QString localizedDescription() const
    {
        if (message)
            return *message;
        return QStringLiteral("%1 error %2").arg(domain).arg(code);
    }

    bool operator==(const ServiceError&) const = default;
};

// Either the value an operation produced (a mount path, a new volume name) or its error.
template <typename T>
class ServiceResult {
public:
    // A default value; the coroutine machinery needs one before the real result arrives.
    ServiceResult() = default;
    ServiceResult(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    ServiceResult(ServiceError error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool hasValue() const { return m_state.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    // Only valid for the matching alternative (checked by std::get).
    const T& value() const { return std::get<0>(m_state); }
    const ServiceError& error() const { return std::get<1>(m_state); }

    bool operator==(const ServiceResult&) const = default;

private:
    std::variant<T, ServiceError> m_state;
};
