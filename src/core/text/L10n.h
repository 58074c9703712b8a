#pragma once

#include "core/text/AppLanguage.h"

#include <QString>
#include <QtGlobal>

#include <span>

// Every text the interface surfaces show, in the language the catalogue was made for:
// English for `english`, Traditional Chinese otherwise. The texts are constants of the code
// (no translation files, no system lookup), so a catalogue is just its language and is
// copied freely: `L10n{AppLanguage::english}.cleanAndEject()`.
struct L10n {
    AppLanguage lang;

    // One member per fixed text, named by its key; the list with both languages is in
    // L10nPlainTexts.h.
#define BRINDLEAF_L10N_TEXT(key, en, zh) QString key() const;
#include "core/text/L10nPlainTexts.h"
#undef BRINDLEAF_L10N_TEXT

    // The popup words these two actions as the Drive menu does.
    QString popoverOpenInFinder() const;  // menuOpenInFinder()
    QString popoverCleanAndEject() const; // menuEjectSelected()

    // Texts built from values. Sizes arrive already formatted; integers are printed in plain
    // decimal, speeds (MB/s) rounded to whole numbers as C's "%.0f" does (halves to even).
    // None of them pluralises.
    QString storageSummary(const QString& used, const QString& total, const QString& free) const;
    QString blockerAlertTitle(const QString& appName) const;
    QString blockerAlertDesc(qint32 pid, const QString& path) const;
    // A count of 0 gives the "nothing found" text and ignores `size`.
    QString ghostFilesFoundBadge(qint64 count, const QString& size) const;
    // A write speed that is not above 0 (also NaN) means the volume could only be read.
    QString speedResultSummary(double read, double write) const;
    QString formatRedWarningTitle(const QString& name) const;
    QString formatRedWarningDesc(const QString& usedSize) const;
    QString popoverGhostCount(qint64 count) const;
    QString popoverRemaining(const QString& free) const;
    // Same read-only rule as speedResultSummary().
    QString popoverSpeedShort(double read, double write) const;
    QString ejectPromptTitle(qint64 count) const;
    QString ghostPreviewMore(qint64 count) const;

    // Every fixed text with its key, in declaration order, for whoever needs to walk the whole
    // catalogue (the tests check that no entry is missing a language).
    struct PlainEntry {
        const char* key;
        QString (L10n::*text)() const;
    };
    static std::span<const PlainEntry> plainEntries();
};
