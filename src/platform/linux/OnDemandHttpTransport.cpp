/*
 * Forwards HTTP requests to a transport made by a module that is loaded at the first request. When
 * that fails, the caller still gets a task to await, which yields a transport failure with the
 * reason as its text.
 */
#include "platform/HttpTransport.h"

#include "platform/linux/OnDemandModule.h"

namespace platform {

namespace {

// The text is taken by value so that the coroutine's frame owns it, whatever becomes of the
// caller's string.
QCoro::Task<HttpOutcome> unavailable(QString why)
{
    HttpOutcome outcome;
    outcome.failure = HttpOutcome::Failure::transport;
    outcome.errorText = std::move(why);
    co_return outcome;
}

// Stands in for the HTTP module until its first request, which loads it.
class OnDemandHttpTransport final : public HttpTransport {
public:
    QCoro::Task<HttpOutcome> fetchCapped(HttpRequest request, qint64 limit, RedirectGuard guard) override
    {
        if (HttpTransport* real = m_real.get())
            return real->fetchCapped(std::move(request), limit, std::move(guard));
        // Asked only after get() has returned, since that call fills in the reason.
        return unavailable(m_real.failure());
    }

    QCoro::Task<HttpOutcome> downloadToFile(HttpRequest request, QString filePath, RedirectGuard guard,
                                            std::function<void(double)> onProgress) override
    {
        if (HttpTransport* real = m_real.get())
            return real->downloadToFile(std::move(request), std::move(filePath), std::move(guard), std::move(onProgress));
        return unavailable(m_real.failure());
    }

private:
    OnDemandObject<HttpTransport> m_real{modules::httpFile, modules::httpEntry};
};

} // namespace

template <>
std::shared_ptr<HttpTransport> makeSystemImplementation<HttpTransport>()
{
    return std::make_shared<OnDemandHttpTransport>();
}

} // namespace platform
