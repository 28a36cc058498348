// Placeholders for the object values and per-draw step of the expression
// language; the expression subsystem replaces this file with its own definitions.
#include "model/printables.h"
#include "model/trozedazi.h"

QString TKZLabel::GetValue()
{
    return Text();
}

QString TKZDBText::GetValue()
{
    return Text();
}

int TKZDBText::DataType() const
{
    return 1;
}

QString TKZFileText::GetValue()
{
    return QString();
}

QString TKZExpression::GetValue()
{
    return Text();
}

int TKZExpression::DataType() const
{
    return 1;
}

bool TKZCheckbox::GetChecked()
{
    return CheckedValue();
}

bool TKZDBCheckbox::GetChecked()
{
    return false;
}

bool TKZDBCheckbox::UnChecked()
{
    return false;
}

void TKZPrintable::Prepare(TRect &, bool &)
{
    SetIsHighlighted(false);
}

void TKZPrintable::OnPrintEvent(TRect &, bool &)
{
}

void TROZedazi::PrepareAggregates(const QString &)
{
}
