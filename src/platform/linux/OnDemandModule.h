#pragma once

#include <QString>

#include <memory>
#include <mutex>

namespace platform {

// Parts of the program that its start does without (HTTP, the secret store, the signature
// check of update images) live in shared
// modules in lib/brindleaf/ of the application folder, beside its bin/, and are loaded the
// first time they are needed: loading their libraries up front cost every start about a
// tenth of its time.
namespace modules {
inline constexpr char httpFile[] = "libbrindleaf-http.so";
inline constexpr char httpEntry[] = "brindleaf_make_http_transport";
inline constexpr char keychainFile[] = "libbrindleaf-keychain.so";
inline constexpr char keychainEntry[] = "brindleaf_make_keychain";
inline constexpr char signatureFile[] = "libbrindleaf-signature.so";
inline constexpr char signatureEntry[] = "brindleaf_is_file_signature_valid";
} // namespace modules

// The module's entry point, or null with the reason in `failure`. The module is found only
// beside the running program, never through a search path, and stays loaded.
void* loadOnDemandEntry(const char* moduleFile, const char* entry, QString* failure);

// Where the modules are looked for: lib/brindleaf/ in the parent of the program's folder.
QString onDemandModuleFolder();

// One entry point of a module, looked up the first time it is asked for (any thread).
template <typename Function>
class OnDemandEntry {
public:
    OnDemandEntry(const char* moduleFile, const char* entry)
        : m_moduleFile(moduleFile)
        , m_entry(entry)
    {
    }

    // Null when the module or its entry is missing; failure() says why.
    Function get()
    {
        std::call_once(m_once, [this] {
            m_function = reinterpret_cast<Function>(loadOnDemandEntry(m_moduleFile, m_entry, &m_failure));
        });
        return m_function;
    }
    const QString& failure() const { return m_failure; }

private:
    const char* m_moduleFile;
    const char* m_entry;
    std::once_flag m_once;
    Function m_function = nullptr;
    QString m_failure;
};

// The object a module makes through its entry point, made the first time it is asked for
// (any thread) and kept for the program's run.
template <typename Interface>
class OnDemandObject {
public:
    OnDemandObject(const char* moduleFile, const char* entry)
        : m_make(moduleFile, entry)
    {
    }

    // Null when the module or its entry is missing; failure() says why.
    Interface* get()
    {
        std::call_once(m_once, [this] {
            if (auto make = m_make.get())
                m_object.reset(make());
        });
        return m_object.get();
    }
    const QString& failure() const { return m_make.failure(); }

private:
    OnDemandEntry<Interface* (*)()> m_make;
    std::once_flag m_once;
    std::unique_ptr<Interface> m_object;
};

} // namespace platform
