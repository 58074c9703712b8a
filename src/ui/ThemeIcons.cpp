#include "ui/ThemeIcons.h"

#include "ui/FirstPicture.h"

#include <QApplication>
#include <QWidget>

namespace ThemeIcons {

namespace {

enum class State { idle, scheduled, ready };

State& state()
{
    static State value = State::idle;
    return value;
}

void becomeReady()
{
    state() = State::ready;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->update();
}

} // namespace

bool isReady()
{
    if (state() == State::ready)
        return true;
    // Without an event loop to wait for (a tool, a test without an application), nothing
    // would ever make it ready: ask the theme straight away.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        state() = State::ready;
        return true;
    }
    if (state() == State::idle) {
        state() = State::scheduled;
        FirstPicture::whenDrawn(QCoreApplication::instance(), becomeReady);
    }
    return false;
}

QIcon exact(const QString& name)
{
    if (name.isEmpty() || !isReady() || !QIcon::hasThemeIcon(name))
        return {};
    return QIcon::fromTheme(name);
}

QIcon firstOf(const QStringList& names)
{
    if (!isReady())
        return {};
    for (const QString& name : names)
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    return {};
}

void resetForTesting()
{
    state() = State::idle;
}

} // namespace ThemeIcons
