#pragma once

#include <QSizeF>
#include <QString>
#include <optional>

// The size in millimetres (portrait: width below height) of a standard paper
// named the way templates and print queues name it: "A4", "letter", "Legal",
// a PWG name that carries its size ("iso_a5_148x210mm", "na_letter_8.5x11in"),
// or a driver's display name that starts with one of those ("A4 210 x 297 mm").
// Nothing for names it does not know.
std::optional<QSizeF> StandardPaperSizeMM(const QString &name);
