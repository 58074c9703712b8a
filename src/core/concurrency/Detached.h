#pragma once

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>
#include <QCoroTask>

#include <type_traits>
#include <utility>

// Blocking work (child processes, file walks, privileged scripts) runs on this pool so the
// GUI thread never waits on a disk. Results come back to the awaiting coroutine's thread.
QThreadPool& userInitiatedPool();
QThreadPool& utilityPool();

// GCC 12 destroys some temporaries of a co_await expression twice. Keep every awaited
// object a named local, here and at the call sites:
//     auto work = [=] { ... };
//     auto task = runDetached(std::move(work));
//     auto result = co_await std::move(task);
template <typename Function>
auto runDetached(QThreadPool& pool, Function function)
    -> QCoro::Task<std::invoke_result_t<Function>>
{
    auto future = QtConcurrent::run(&pool, std::move(function));
    co_return co_await future;
}

template <typename Function>
auto runDetached(Function function) -> QCoro::Task<std::invoke_result_t<Function>>
{
    auto future = QtConcurrent::run(&userInitiatedPool(), std::move(function));
    co_return co_await future;
}
