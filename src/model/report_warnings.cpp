/*
 * Fills a list of design warnings as short codes. "1" means a shown group level has no expression;
 * "2" means a level has an expression but no shown band and no statistics. Each other entry is an
 * object code with the object's name appended. A static report always gets an empty list.
 */
#include "model/printables.h"
#include "model/trozedazi.h"

#include <QFileInfo>

namespace {
// One grouping level: its header and totals bands, its trimmed expression, and whether its
// statistics object currently exists.
struct GroupLevel
{
    const TKZBand *header;
    const TKZBand *totals;
    QString expression;
    bool hasStats;
};

bool ExistingFile(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}
} // namespace

void TROZedazi::GetWarnings(QStringList &WarnList)
{
    WarnList.clear();
    if (Static)
        return;
    const GroupLevel levels[] = {
        {GroupHeaderBand(), GroupTotalsBand(), FGroupExpression.trimmed(), Group1Stats != nullptr},
        {SubGroup1HeaderBand(), SubGroup1TotalsBand(), FSubgroupExpression1.trimmed(),
         Group2Stats != nullptr},
        {SubGroup2HeaderBand(), SubGroup2TotalsBand(), FSubgroupExpression2.trimmed(),
         Group3Stats != nullptr},
    };
    // Codes "1" and "2" are each added at most once, however many levels qualify.
    for (const GroupLevel &level : levels) {
        const bool shown = level.header->Visible() || level.totals->Visible();
        if (shown && level.expression.isEmpty()) {
            WarnList << QStringLiteral("1");
            break;
        }
    }
    for (const GroupLevel &level : levels) {
        const bool shown = level.header->Visible() || level.totals->Visible();
        // A level whose bands are both hidden still counts as used while its statistics exist.
        if (!level.expression.isEmpty() && !shown && !level.hasStats) {
            WarnList << QStringLiteral("2");
            break;
        }
    }

    // A file source is missing when it is not an expression and names no file.
    auto missingFile = [this](const QString &source) {
        return !source.startsWith(QLatin1Char('=')) && !ExistingFile(ResolveFilePath(source));
    };
    // The first matching branch decides the code. File images and icons are tested before the
    // general TKZImage branch they are cast through, so they get the file codes 104 and 105
    // instead of 100 or 101.
    auto objectWarning = [&](TKZPrintable *object) -> QString {
        if (auto *box = dynamic_cast<TKZDBCheckbox *>(object)) {
            // A checkbox with either condition set passes even when its source is not a dataset
            // field.
            if (!DSFieldExists(box->Source()) && box->ConditionTrue().isEmpty() &&
                box->ConditionFalse().isEmpty())
                return QStringLiteral("100");
            return QString();
        }
        if (auto *field = dynamic_cast<TKZDBText *>(object))
            return DSFieldExists(field->Text()) ? QString() : QStringLiteral("100");
        if (dynamic_cast<TKZFileImage *>(object) || dynamic_cast<TKZFileIcon *>(object)) {
            const QString source = static_cast<TKZImage *>(object)->Source().trimmed();
            if (source.isEmpty())
                return QStringLiteral("104");
            return missingFile(source) ? QStringLiteral("105") : QString();
        }
        if (auto *image = dynamic_cast<TKZImage *>(object)) {
            // With source type 0 an empty source gives 101, and with type 1 a source that is not a
            // dataset field gives 100. Any other type gives no warning.
            if (image->SourceType() == 0 && image->Source().isEmpty())
                return QStringLiteral("101");
            if (image->SourceType() == 1 && !DSFieldExists(image->Source()))
                return QStringLiteral("100");
            return QString();
        }
        if (auto *expression = dynamic_cast<TKZExpression *>(object))
            return expression->Text().isEmpty() ? QStringLiteral("102") : QString();
        if (auto *fileText = dynamic_cast<TKZFileText *>(object)) {
            const QString path = fileText->Text().trimmed();
            if (path.isEmpty())
                return QStringLiteral("104");
            return missingFile(path) ? QStringLiteral("105") : QString();
        }
        if (auto *label = dynamic_cast<TKZLabel *>(object))
            return label->Text().isEmpty() ? QStringLiteral("103") : QString();
        return QString();
    };
    // Entries look like "103Label4". All band objects are checked before the top-level ones.
    auto check = [&](const TKZObjectList &objects) {
        for (const auto &object : objects) {
            const QString code = objectWarning(object.get());
            if (!code.isEmpty())
                WarnList << code + object->Name();
        }
    };
    for (const auto &band : FBands)
        check(band->Objects());
    check(FObjects);
}
