#pragma once

#include <QIcon>

// The application's icon: the installed theme icon "brindleaf" where the desktop has it,
// else the copy compiled into the program.
QIcon applicationIcon();
