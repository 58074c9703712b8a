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

template <typename Function>
auto runDetached(QThreadPool& pool, Function function)
    -> QCoro::Task<std::invoke_result_t<Function>>
{
    co_return co_await QtConcurrent::run(&pool, std::move(function));
}

template <typename Function>
auto runDetached(Function function) -> QCoro::Task<std::invoke_result_t<Function>>
{
    co_return co_await QtConcurrent::run(&userInitiatedPool(), std::move(function));
}
