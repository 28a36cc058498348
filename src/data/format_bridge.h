#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>

// The process-wide number and date formats as the data source uses them.
QChar CurrentDecimalSeparator();
// The date-time text of the format settings (the time left out at midnight).
QString DateTimeText(const QDateTime &moment);
