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

// GCC 12 destroys some temporaries of a co_await expression twice (a task returned by a
// call, a lambda or an aggregate built inside the expression), freeing what they captured.
// Which forms are safe:
//   safe:   auto task = monitor->ejectVolume(volume, clean);   // a named task
//           co_await std::move(task);
//   safe:   auto work = [=] { ... };                           // a named function object
//           auto task = runDetached(std::move(work));
//           auto result = co_await std::move(task);
//   safe:   co_await future;                                   // a named awaitable (QFuture, ...)
//   UNSAFE: co_await monitor->ejectVolume(volume, clean);      // temporary task
//   UNSAFE: co_await runDetached([=] { ... });                 // temporary lambda and task
//   UNSAFE: co_await Awaiter{this, delay};                     // temporary aggregate
// Every co_await in this tree uses one of the safe forms; keep it so in new code.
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
