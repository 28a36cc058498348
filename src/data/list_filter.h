#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// True when the trimmed text holds at least one of the field names as a
// substring, compared in upper case: a filter or sort order that names no
// field is refused before anything else is tried.
bool ContainsFieldName(const QString &text, const QStringList &fieldNames);

// Turns a list-kind filter into an expression: the words MOD, DIV, NOT, AND,
// OR, XOR upper-cased, every field name read through FIELDVAL(...) unless it
// already is; each token followed by one blank. Throws EngineError
// "KZR-00101: ..." when the text cannot be tokenized.
QString RewriteListFilter(const QString &text,
                          const std::function<bool(const QString &)> &fieldExists);

// Orders text-file and value-list lines: the sort order must be ListItem,
// optionally followed by DESC or DESCENDING; lines compare without case.
// Throws EngineError "KZR-00100: ..." otherwise.
void SortListLines(QStringList &lines, const QString &sortOrder);
