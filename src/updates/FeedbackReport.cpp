/*
 * Builds the JSON of one issue report and reads a number out of the server's reply. The functions
 * keep no state: the caller gathers the machine facts and, if wanted, a diagnostics object, puts
 * them into a FeedbackReportInput and gets back the bytes to post. The body builder does not check
 * the description, so its length has to be tested beforehand with visibleCharacterCount().
 */
#include "updates/FeedbackReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>
#include <QTextBoundaryFinder>

MachineFacts MachineFacts::ofThisMachine()
{
    return {QSysInfo::currentCpuArchitecture(), QSysInfo::prettyProductName()};
}

qsizetype visibleCharacterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // The finder starts at position 0 and each step passes one cluster, so "ab" counts 2. An empty
    // text has no next boundary and counts 0.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QJsonObject diagnosticsSummary(const NTFSDriverEnvironment& environment, const QList<DiskVolume>& externalDrives,
                               const MachineFacts& machine)
{
    QJsonArray volumes;
    for (const DiskVolume& volume : externalDrives) {
        if (volume.isNetworkShare)
            continue;
        volumes.append(QJsonObject{
            {QStringLiteral("fs"), rawValue(volume.fileSystem)},
            {QStringLiteral("state"), rawValue(volume.mountState)},
            {QStringLiteral("dirty"), volume.hasDirtyBit},
            {QStringLiteral("ghost_count"), static_cast<qint64>(volume.ghostFilesCount)},
        });
    }
    // This platform's own engine facts: the kernel's NTFS driver stands where the Mac's
    // file-system kit would, and the FUSE device where macFUSE would.
    QString driver = QStringLiteral("Standard");
    // hasFSKitSupport does not influence this word; it is reported on its own under "fskit".
    if (environment.hasMacFUSE)
        driver = QStringLiteral("FUSE");
    return QJsonObject{
        {QStringLiteral("arch"), machine.arch},
        {QStringLiteral("os"), machine.osVersion},
        {QStringLiteral("fskit"), environment.hasFSKitSupport},
        {QStringLiteral("driver"), driver},
        {QStringLiteral("ntfs3g_bundled"), environment.ntfs3gPath.has_value()},
        {QStringLiteral("external_volumes"), volumes},
    };
}

QByteArray feedbackReportBody(const FeedbackReportInput& input)
{
    // Short version "1.0" with build "1" reads "v1.0 (1)". An empty contact address still sends
    // its key, with an empty string.
    QJsonObject report{
        {QStringLiteral("source"), QStringLiteral("linux_app")},
        {QStringLiteral("category"), rawValue(input.category)},
        {QStringLiteral("description"), input.description},
        {QStringLiteral("contact_email"), input.contactEmail.trimmed()},
        {QStringLiteral("locale"), input.language == AppLanguage::zhHant ? QStringLiteral("zh-Hant") : QStringLiteral("en")},
        {QStringLiteral("app_version"),
         QStringLiteral("v") + input.shortVersion + QStringLiteral(" (") + input.buildNumber + QStringLiteral(")")},
        {QStringLiteral("distribution_track"),
         input.track == DistributionTrack::appStore ? QStringLiteral("mas") : QStringLiteral("direct")},
        {QStringLiteral("os_version"), input.machine.osVersion},
    };
    // Without diagnostics the key is absent, not null.
    if (input.diagnostics)
        report.insert(QStringLiteral("diagnostics"), *input.diagnostics);
    return QJsonDocument(report).toJson(QJsonDocument::Compact);
}

QString reportNumberFromReply(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue id = document.object().value(QLatin1String("id"));
    // Bytes that are not JSON give a null document, whose object() is empty, so the lookup above
    // yields an undefined value and the reply ends up here.
    if (!document.isObject() || !id.isString())
        return QStringLiteral("OK");
    // An id of "3fa85f64-5717" becomes "3FA85F64". left() returns an id shorter than 8 characters
    // whole.
    return id.toString().left(8).toUpper();
}
