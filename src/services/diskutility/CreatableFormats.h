#pragma once

#include "core/model/FileSystemFormat.h"
#include "core/text/AppLanguage.h"

#include <QString>

// Which file systems the disk utility of this system can make. The Mac's own formats
// (APFS, Mac OS Extended) have no maker here; the format wizard shows them disabled with
// the reason, so nobody walks to an erase confirmation that can only fail.
bool canCreateFileSystem(FileSystemFormat format);

// Why a format cannot be made here; empty for a format that can.
QString cannotCreateReason(FileSystemFormat format, AppLanguage language);
