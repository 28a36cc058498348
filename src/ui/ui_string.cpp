#include "ui/ui_string.h"

namespace {

// Texts of a pack are bounded by the buffer the pack reader hands out.
constexpr qsizetype MaxUiStringLength = 1023;

std::shared_ptr<const UiTextSource> &ActiveSource()
{
    static std::shared_ptr<const UiTextSource> source;
    return source;
}

} // namespace

std::shared_ptr<const UiTextSource> SetUiTextSource(std::shared_ptr<const UiTextSource> source)
{
    return std::exchange(ActiveSource(), std::move(source));
}

std::shared_ptr<const UiTextSource> CurrentUiTextSource()
{
    return ActiveSource();
}

QString UIString(int Id)
{
    const auto &source = ActiveSource();
    if (!source)
        return QString();
    return source->Text(Id).left(MaxUiStringLength);
}

QString UIStringOr(int Id, const QString &english)
{
    const QString text = UIString(Id);
    return text.isEmpty() ? english : text;
}

QString FormatUiText(const QString &format, const QStringList &arguments)
{
    QString result;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('%') || i + 1 >= format.size()) {
            result += c;
            continue;
        }
        const QChar kind = format[i + 1];
        if (kind == QLatin1Char('%')) {
            result += kind;
            ++i;
        } else if (kind == QLatin1Char('s') || kind == QLatin1Char('d')) {
            result += arguments.value(next++);
            ++i;
        } else {
            result += c;
        }
    }
    return result;
}

QString WithoutAccelerator(const QString &text)
{
    QString result = text;
    const qsizetype at = result.indexOf(QLatin1Char('&'));
    if (at >= 0)
        result.remove(at, 1);
    return result;
}

QString ShortForm(const QString &text)
{
    return text.section(QLatin1Char('|'), 0, 0);
}
