#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <type_traits>
#include <utility>

namespace platform {

// Runs function on the GUI thread and hands its result back to the caller, which waits for
// it. A caller already on the GUI thread runs it in place (a blocking hand-off to its own
// thread would never return). Without an application object nothing runs and the fallback
// comes back.
template <typename Function, typename Result = std::invoke_result_t<Function>>
Result callOnGuiThread(Function function, Result fallback)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return fallback;
    if (QThread::currentThread() == app->thread())
        return function();
    Result result = std::move(fallback);
    QMetaObject::invokeMethod(app, [&result, &function] { result = function(); }, Qt::BlockingQueuedConnection);
    return result;
}

} // namespace platform
