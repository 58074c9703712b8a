/*
 * Asks the UDisks2 daemon to do things to block devices, over blocking D-Bus calls with a time
 * limit for each kind of work. An operation turns a kernel name into an object path, sends its
 * call through one helper, and sorts the reply into a value or a failure with a kind that callers
 * can branch on. Reading a device takes two property queries, and letting go of one tries several
 * methods in turn, moving on only when the object lacks the interface. The bus connection is the
 * only state, so no operation depends on an earlier one.
 */
#include "platform/linux/DBusUDisksClient.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QLoggingCategory>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcUDisks, "brindleaf.platform.udisks")

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
// Ends in a slash because objectPathFor() appends the escaped name directly.
const QString kBlockDevicesPath = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kPartition = QStringLiteral("org.freedesktop.UDisks2.Partition");
const QString kLoop = QStringLiteral("org.freedesktop.UDisks2.Loop");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

int milliseconds(std::chrono::milliseconds timeout)
{
    // Qt's call takes an int; the longest limit here, 300000 ms, fits easily.
    return static_cast<int>(timeout.count());
}

// Every call says that nobody is there to answer a password question: where the policy
// would ask for one, the answer is a refusal at once instead of a wait.
QVariantMap callOptions(QVariantMap more = {})
{
    // Entries the caller passed are kept beside this one; only an entry under the same key would
    // be replaced.
    more.insert(QStringLiteral("auth.no_user_interaction"), true);
    return more;
}

// Expects a reply for which failed() is true. UDisks2's own errors are told by their full names,
// D-Bus and Qt errors by their endings.
UDisksFailure failureOf(const QDBusMessage& reply)
{
    const QString name = reply.errorName();
    const QString message = reply.errorMessage().isEmpty() ? name : reply.errorMessage();
    using Kind = UDisksFailure::Kind;
    // Compares the ending only, so the same error counts whichever prefix the bus library or the
    // daemon puts before it.
    const auto is = [&name](const char* suffix) { return name.endsWith(QLatin1String(suffix)); };
    Kind kind = Kind::other;
    // A prefix test, since UDisks2 has longer variants of this name, such as
    // NotAuthorizedCanObtain and NotAuthorizedDismissed, which are refusals too.
    if (name.startsWith(QLatin1String("org.freedesktop.UDisks2.Error.NotAuthorized")))
        kind = Kind::notAuthorized;
    else if (name == QLatin1String("org.freedesktop.UDisks2.Error.NotSupported"))
        kind = Kind::notSupported;
    else if (name == QLatin1String("org.freedesktop.UDisks2.Error.DeviceBusy"))
        kind = Kind::busy;
    else if (name == QLatin1String("org.freedesktop.UDisks2.Error.NotMounted"))
        kind = Kind::notMounted;
    else if (is(".UnknownObject") || is(".UnknownInterface") || is(".UnknownMethod") || is(".ServiceUnknown"))
        kind = Kind::unknownDevice;
    else if (is(".NoReply") || is(".Timeout") || is(".TimedOut") || is(".Disconnected") || is(".NoServer")
             || name.isEmpty())
        kind = Kind::noAnswer;
    // The text is empty only when the reply had neither a message nor an error name, and the kind
    // is then noAnswer.
    return {kind, message.isEmpty() ? QStringLiteral("no answer from UDisks2") : message};
}

// Blocks the calling thread until the reply or the time limit, without running its event loop
// meanwhile. A time-out ends the wait only: the daemon may still carry the request out.
QDBusMessage call(QDBusConnection& bus, const QString& objectPath, const QString& interface, const QString& method,
                  const QVariantList& arguments, std::chrono::milliseconds timeout)
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, objectPath, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, milliseconds(timeout));
}

// Anything but a proper reply counts, so an invalid message, as when the call could not be sent,
// is a failure just like an error reply.
bool failed(const QDBusMessage& reply)
{
    return reply.type() != QDBusMessage::ReplyMessage;
}

// For calls whose reply carries no value: nothing means success.
std::optional<UDisksFailure> outcomeOf(const QDBusMessage& reply)
{
    if (!failed(reply))
        return std::nullopt;
    return failureOf(reply);
}

UDisksAnswer<QVariantMap> allProperties(QDBusConnection& bus, const QString& objectPath, const QString& interface)
{
    const QDBusMessage reply = call(bus, objectPath, kProperties, QStringLiteral("GetAll"), {interface},
                                    DBusUDisksClient::queryTimeout);
    if (failed(reply))
        return failureOf(reply);
    if (reply.arguments().isEmpty())
        return UDisksFailure{UDisksFailure::Kind::other, QStringLiteral("UDisks2 sent no properties")};
    // The map arrives still marshalled, as a QDBusArgument; qdbus_cast unpacks it where a plain
    // toMap() would not.
    return qdbus_cast<QVariantMap>(reply.arguments().first());
}

// An object path property, or nothing when it points nowhere ("/").
std::optional<QString> objectPathProperty(QDBusConnection& bus, const QString& objectPath, const QString& interface,
                                          const QString& property)
{
    // A failed query and a missing property give nothing as well, so a caller cannot tell them
    // from a path of "/".
    const QDBusMessage reply = call(bus, objectPath, kProperties, QStringLiteral("Get"), {interface, property},
                                    DBusUDisksClient::queryTimeout);
    if (failed(reply) || reply.arguments().isEmpty())
        return std::nullopt;
    // Get wraps its value in a variant, so there are two layers to take off: the QDBusVariant,
    // then the object path inside. A value of another type ends as an empty path and so as
    // nothing.
    const QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
    const QString path = value.value<QDBusObjectPath>().path();
    if (path.isEmpty() || path == QLatin1String("/"))
        return std::nullopt;
    return path;
}

// "aay": NUL-terminated byte strings.
QStringList byteStrings(const QVariant& value)
{
    QStringList strings;
    // A property that is missing from the map is an invalid QVariant and ends here as an empty
    // list.
    if (!value.canConvert<QDBusArgument>())
        return strings;
    const auto argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QByteArray bytes;
        argument >> bytes;
        // The terminator is part of the array: "/mnt" arrives as five bytes and must leave as four
        // to compare equal to an ordinary path.
        while (bytes.endsWith('\0'))
            bytes.chop(1);
        strings.append(QString::fromUtf8(bytes));
    }
    argument.endArray();
    return strings;
}

} // namespace

// Does not fail without a system bus; isRunning() is where a missing connection shows.
DBusUDisksClient::DBusUDisksClient() : m_bus(QDBusConnection::systemBus()) {}

QString DBusUDisksClient::objectPathFor(const QString& kernelName)
{
    QString path = kBlockDevicesPath;
    for (const char c : kernelName.toUtf8()) {
        // Tests single UTF-8 bytes against ASCII, so a letter outside ASCII is escaped byte by
        // byte. "dm-0" becomes "dm_2d0", as "-" is 0x2d; an underscore is escaped too, as "_5f",
        // which keeps different names apart.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain)
            path += QLatin1Char(c);
        else
            path += QStringLiteral("_%1").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0'));
    }
    return path;
}

// True also when the daemon is not up but the bus can start it on demand, since the first real
// call then brings it up.
bool DBusUDisksClient::isRunning()
{
    if (!m_bus.isConnected())
        return false;
    // These questions go to the bus itself, not to UDisks2, so asking them does not start the
    // daemon.
    const auto ask = [this](const QString& method, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                              QStringLiteral("/org/freedesktop/DBus"),
                                                              QStringLiteral("org.freedesktop.DBus"), method);
        message.setArguments(arguments);
        return m_bus.call(message, QDBus::Block, milliseconds(queryTimeout));
    };
    const QDBusMessage owned = ask(QStringLiteral("NameHasOwner"), {kService});
    if (!failed(owned) && !owned.arguments().isEmpty() && owned.arguments().first().toBool())
        return true;
    const QDBusMessage activatable = ask(QStringLiteral("ListActivatableNames"), {});
    return !failed(activatable) && !activatable.arguments().isEmpty()
        && activatable.arguments().first().toStringList().contains(kService);
}

// The Block interface is required, and its failure is the answer. A property it lacks becomes an
// empty string, not a failure.
UDisksAnswer<UDisksBlock> DBusUDisksClient::blockDevice(const QString& kernelName)
{
    const QString path = objectPathFor(kernelName);
    const auto block = allProperties(m_bus, path, kBlock);
    if (const auto* failure = std::get_if<UDisksFailure>(&block)) {
        // An object the daemon does not have answers "no such interface" through GetAll.
        if (failure->message.contains(QLatin1String("No such interface"))
            || failure->message.contains(QLatin1String("No such object")))
            return UDisksFailure{UDisksFailure::Kind::unknownDevice, failure->message};
        return *failure;
    }
    const auto& properties = std::get<QVariantMap>(block);
    UDisksBlock answer{.kernelName = kernelName,
                       .fileSystemType = properties.value(QStringLiteral("IdType")).toString(),
                       .label = properties.value(QStringLiteral("IdLabel")).toString(),
                       .fileSystemVersion = properties.value(QStringLiteral("IdVersion")).toString()};
    // A device without a recognised file system has no such interface, which is a normal answer:
    // the failure is not passed on, and hasFileSystem and the mount points keep their defaults.
    const auto fileSystem = allProperties(m_bus, path, kFilesystem);
    if (const auto* fileSystemProperties = std::get_if<QVariantMap>(&fileSystem)) {
        answer.hasFileSystem = true;
        answer.mountPoints = byteStrings(fileSystemProperties->value(QStringLiteral("MountPoints")));
    }
    return answer;
}

// On success the value is the path UDisks2 mounted the device at.
UDisksAnswer<QString> DBusUDisksClient::mount(const QString& kernelName, const QString& options)
{
    qCInfo(lcUDisks) << "mount" << kernelName << "with" << options;
    const QDBusMessage reply =
        call(m_bus, objectPathFor(kernelName), kFilesystem, QStringLiteral("Mount"),
             {callOptions({{QStringLiteral("options"), options}})}, mountTimeout);
    if (failed(reply)) {
        qCWarning(lcUDisks) << "mount of" << kernelName << "failed:" << reply.errorName() << reply.errorMessage();
        return failureOf(reply);
    }
    // A reply without arguments is still a success, so an empty path does not mean that the mount
    // failed.
    return reply.arguments().isEmpty() ? QString() : reply.arguments().first().toString();
}

std::optional<UDisksFailure> DBusUDisksClient::unmount(const QString& kernelName)
{
    qCInfo(lcUDisks) << "unmount" << kernelName;
    // No "force": for UDisks2 that is a lazy unmount, which would report a volume as gone
    // while programs still write to it.
    return outcomeOf(call(m_bus, objectPathFor(kernelName), kFilesystem, QStringLiteral("Unmount"), {callOptions()},
                          unmountTimeout));
}

std::optional<UDisksFailure> DBusUDisksClient::setLabel(const QString& kernelName, const QString& label)
{
    qCInfo(lcUDisks) << "relabel" << kernelName;
    return outcomeOf(call(m_bus, objectPathFor(kernelName), kFilesystem, QStringLiteral("SetLabel"),
                          {label, callOptions()}, relabelTimeout));
}

// Runs for as long as mkfs does. After a noAnswer failure the format may still be going on, so the
// device should not be taken as untouched or free.
std::optional<UDisksFailure> DBusUDisksClient::format(const QString& kernelName, const QString& type,
                                                      const QString& label)
{
    qCInfo(lcUDisks) << "format" << kernelName << "as" << type;
    // A partition's type byte follows the new file system, as a file manager's format does.
    const QVariantMap options = callOptions({{QStringLiteral("label"), label},
                                             {QStringLiteral("update-partition-type"), true}});
    return outcomeOf(
        call(m_bus, objectPathFor(kernelName), kBlock, QStringLiteral("Format"), {type, options}, formatTimeout));
}

// Tries three ways in order: delete the loop device itself, delete the loop device whose partition
// this is, power off the drive. For "loop0p1" the first finds no Loop interface and the second
// detaches "loop0"; for "sdb1" both pass and the whole drive is powered off, with every other
// partition on it.
std::optional<UDisksFailure> DBusUDisksClient::letGoOfDevice(const QString& kernelName)
{
    const QString blockPath = objectPathFor(kernelName);
    const QVariantList options{callOptions()};
    // The outer optional says whether the object was a loop device at all, the inner one how the
    // deletion went. Empty outside means try the next way; set but empty inside means detached.
    // The inner type is therefore spelled out in the returns: a bare nullopt would mean "not a
    // loop device".
    const auto deleteLoop = [&](const QString& path) -> std::optional<std::optional<UDisksFailure>> {
        const QDBusMessage reply = call(m_bus, path, kLoop, QStringLiteral("Delete"), options, letGoTimeout);
        if (!failed(reply)) {
            qCInfo(lcUDisks) << "detached the loop device of" << kernelName;
            return std::optional<UDisksFailure>{};
        }
        const UDisksFailure failure = failureOf(reply);
        if (failure.kind == UDisksFailure::Kind::unknownDevice || failure.message.contains(QLatin1String("No such interface")))
            return std::nullopt; // not a loop device: try the next way
        // It is a loop device but could not be deleted, for instance for lack of authorization.
        // This ends the search, so that the caller gets this reason and not that of a later
        // attempt.
        return std::optional<UDisksFailure>{failure};
    };
    if (auto answer = deleteLoop(blockPath))
        return *answer;
    // Only a partition has a Table; for a whole disk this step is skipped.
    if (const auto table = objectPathProperty(m_bus, blockPath, kPartition, QStringLiteral("Table")))
        if (auto answer = deleteLoop(*table))
            return *answer;
    // UDisks2 gives "/" for a device without a drive, which reads as nothing here.
    const auto drive = objectPathProperty(m_bus, blockPath, kBlock, QStringLiteral("Drive"));
    if (!drive)
        return UDisksFailure{UDisksFailure::Kind::unknownDevice,
                             QStringLiteral("neither a loop device nor a drive that can be powered off")};
    qCInfo(lcUDisks) << "power off the drive of" << kernelName;
    return outcomeOf(call(m_bus, *drive, kDrive, QStringLiteral("PowerOff"), options, letGoTimeout));
}

// Each call makes a new client, but all of them use Qt's one shared system bus connection.
template <>
std::shared_ptr<UDisksClient> makeSystemImplementation<UDisksClient>()
{
    return std::make_shared<DBusUDisksClient>();
}

} // namespace platform
