#pragma once

#include <QString>

// Printed by the format command once mkntfs has made the file system, before the mount: a
// failed mount afterwards is told apart from a format that never happened.
inline const QString kNTFSFormatDoneLine = QStringLiteral("brindleaf: the NTFS file system was made");

// The root shell text that erases a device as NTFS: unmount it (a device that is not mounted
// is fine), make the file system with mkntfs, print kNTFSFormatDoneLine, then have the disk
// utility mount it again.
// Every value is quoted with shellQuoteSingleLine, so the text stays one line and no value
// can end its quoting.
QString ntfsFormatCommand(const QString& diskutilPath, const QString& mkntfsPath, const QString& name,
                          const QString& device);

// The label mkntfs receives from that text: NULs dropped, line breaks turned into blanks.
QString ntfsFormatLabel(const QString& name);
