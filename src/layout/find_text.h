#pragma once

#include "platform/geometry.h"

#include <QString>
#include <cstdint>
#include <vector>

class TROZedazi;

// The visible texts of a stored page that match and lie after StartRect (a
// greater top, or the same top and a greater left), in reading order: top
// to bottom, then left to right, equal places in store order. Without
// MatchCase both sides are compared in lower case; WholeWord asks for the
// whole text. FindTextStatic answers the first of them. Searching always runs
// forward: a backward search is not defined.
// Whether a stored text matches the search as FindTextMatches compares.
bool SearchTextMatches(const QString &text, const QString &SearchText, bool MatchCase,
                       bool WholeWord);

std::vector<TRect> FindTextMatches(TROZedazi &report, int32_t pageNumber, const TRect &StartRect,
                                   const QString &SearchText, bool MatchCase, bool WholeWord);
