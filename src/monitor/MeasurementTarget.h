#pragma once

#include <QString>

// One volume whose leftover files and indexing marker are measured after a scan.
struct MeasurementTarget {
    QString id;
    QString path;
    bool isNetwork = false;
    bool isWritable = false;
};
