/*
 * Gives gtest readable failure output. A QString prints quoted, a ComponentNode prints through
 * ComponentText::Write, and a bare ComponentValue is wrapped as property Value of a class-T node
 * so it goes through the same writer.
 */
#pragma once

#include "templates/componenttext.h"

#include <QString>
#include <ostream>

// Readable failure output for Qt strings and component trees.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const ComponentNode &node, std::ostream *os)
{
    *os << "\n" << ComponentText::Write(node).toStdString();
}

inline void PrintTo(const ComponentValue &value, std::ostream *os)
{
    ComponentNode node;
    node.className = QStringLiteral("T");
    node.properties.push_back({QStringLiteral("Value"), value, 0});
    PrintTo(node, os);
}
