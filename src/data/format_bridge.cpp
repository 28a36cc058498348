#include "data/format_bridge.h"

QChar CurrentDecimalSeparator()
{
    return u'.';
}

QString DateTimeText(const QDateTime &moment)
{
    if (moment.time() == QTime(0, 0))
        return moment.toString(QStringLiteral("M/d/yyyy"));
    return moment.toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
}
