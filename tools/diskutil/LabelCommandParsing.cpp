/*
 * Turns the words after a label verb into a command record, or into a usage error that ends with
 * the full synopsis. Both parsers run checkOperands first, so reading the words by position is
 * valid afterwards. Label rules are not applied here.
 */
#include "LabelCommandParsing.h"

namespace diskutil {

namespace {

UsageError usage(const QString& why)
{
    return {why + QStringLiteral(" (usage: ") + usageText() + QLatin1Char(')')};
}

// Exactly the named operands, none of them empty.
std::optional<UsageError> checkOperands(const char* verb, const QStringList& names, const QStringList& words)
{
    // An unquoted name with a space fails here: "rename /dev/sdb1 My Disk" gives "rename takes 2
    // operands (node, name), not 3". Equal sizes also let the loop below index names by i.
    if (words.size() != names.size())
        return usage(QStringLiteral("%1 takes %2 operands (%3), not %4")
                         .arg(QLatin1String(verb))
                         .arg(names.size())
                         .arg(names.join(QStringLiteral(", ")))
                         .arg(words.size()));
    for (qsizetype i = 0; i < words.size(); ++i)
        if (words[i].isEmpty())
            return usage(QStringLiteral("%1: the %2 is empty").arg(QLatin1String(verb), names[i]));
    return std::nullopt;
}

} // namespace

std::variant<Command, UsageError> parseRename(const QStringList& words)
{
    if (auto error = checkOperands("rename", {QStringLiteral("node"), QStringLiteral("name")}, words))
        return *error;
    return RenameCommand{.node = words[0], .name = words[1]};
}

std::variant<Command, UsageError> parseEraseVolume(const QStringList& words)
{
    if (auto error = checkOperands("eraseVolume", {QStringLiteral("format"), QStringLiteral("name"), QStringLiteral("node")},
                                   words))
        return *error;
    // The node comes last here, but first in rename.
    return EraseVolumeCommand{.format = words[0], .name = words[1], .node = words[2]};
}

} // namespace diskutil
