/*
 * Turns the command-line words into a typed command or a one-line usage error. The first word
 * selects an entry in a table of verbs, and the remaining words go to that entry's parser. Verbs
 * with a single target share one helper for the optional flag and the operand count. The usage
 * text is built from the same table, so a verb added there is both parsed and documented.
 */
#include "DiskUtilCommand.h"
#include "LabelCommandParsing.h"

namespace diskutil {

namespace {

using ParseResult = std::variant<Command, UsageError>;

// Failures print one line, so the synopsis comes along on it.
UsageError usage(const QString& why)
{
    return {why + QStringLiteral(" (usage: ") + usageText() + QLatin1Char(')')};
}

// "<verb> [<flag>] <operand>": the flag word is optional and comes first.
struct FlaggedOperand {
    bool flagged = false;
    QString operand;
};

// Splits "force /mnt/a" into a set flag and the target "/mnt/a". A first word equal to the flag is
// always taken as the flag, so "unmount force" alone fails for want of a target. Verbs without a
// flag pass a null pointer, which skips that test.
std::variant<FlaggedOperand, UsageError> flaggedOperand(const char* verb, const char* flag, const QStringList& words)
{
    const bool flagged = flag && !words.isEmpty() && words.first() == QLatin1String(flag);
    const QStringList operands = flagged ? words.mid(1) : words;
    if (operands.isEmpty())
        return usage(QStringLiteral("%1 needs a target").arg(QLatin1String(verb)));
    if (operands.size() > 1)
        return usage(QStringLiteral("%1 takes one target, not %2").arg(QLatin1String(verb)).arg(operands.size()));
    // A quoted empty argument counts as one operand and passes the checks above, so it needs its
    // own refusal.
    if (operands.first().isEmpty())
        return usage(QStringLiteral("%1: the target is empty").arg(QLatin1String(verb)));
    return FlaggedOperand{flagged, operands.first()};
}

ParseResult parseUnmount(const QStringList& words)
{
    auto parsed = flaggedOperand("unmount", "force", words);
    if (auto* error = std::get_if<UsageError>(&parsed))
        return *error;
    const auto& [force, target] = std::get<FlaggedOperand>(parsed);
    return UnmountCommand{.target = target, .force = force};
}

ParseResult parseMount(const QStringList& words)
{
    auto parsed = flaggedOperand("mount", "readOnly", words);
    if (auto* error = std::get_if<UsageError>(&parsed))
        return *error;
    const auto& [readOnly, node] = std::get<FlaggedOperand>(parsed);
    return MountCommand{.node = node, .readOnly = readOnly};
}

ParseResult parseEject(const QStringList& words)
{
    auto parsed = flaggedOperand("eject", nullptr, words);
    if (auto* error = std::get_if<UsageError>(&parsed))
        return *error;
    return EjectCommand{.node = std::get<FlaggedOperand>(parsed).operand};
}

// The parser receives the words after the verb, without the verb itself. The synopsis is only
// shown to the user and does not steer the parsing.
struct Verb {
    const char* name;
    const char* synopsis;
    ParseResult (*parse)(const QStringList& words);
};

constexpr Verb kVerbs[] = {
    {"unmount", "unmount [force] <mount point | /dev/node>", parseUnmount},
    {"mount", "mount [readOnly] </dev/node>", parseMount},
    {"eject", "eject </dev/node>", parseEject},
    {"rename", "rename </dev/node> <name>", parseRename},
    {"eraseVolume", "eraseVolume <ExFAT | MS-DOS> <name> </dev/node>", parseEraseVolume},
};

} // namespace

std::variant<Command, UsageError> parseCommandLine(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return usage(QStringLiteral("no command given"));
    // Names are compared in full and with their case, so "erasevolume" is an unknown command.
    for (const Verb& verb : kVerbs)
        if (arguments.first() == QLatin1String(verb.name))
            return verb.parse(arguments.mid(1));
    return usage(QStringLiteral("unknown command \"%1\"").arg(arguments.first()));
}

QString usageText()
{
    QStringList synopses;
    for (const Verb& verb : kVerbs)
        synopses.append(QLatin1String(verb.synopsis));
    return QStringLiteral("brindleaf-diskutil ") + synopses.join(QStringLiteral(" | "));
}

} // namespace diskutil
