#pragma once

#include "platform/errors.h"
#include "templates/componenttree.h"

#include <vector>

// Failure of the component text notation; the message ends in " on line N",
// counted from the first line of the text that was parsed.
class ComponentTextError : public EngineError
{
public:
    ComponentTextError(const QString &what, int line);
    int line() const { return m_line; }
    // The message without its line.
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
    int m_line;
};

// The component text notation:
//   object Name: TClass
//     Prop = value
//     ...
//   end
// with integers, floats (optional type letter), True/False, identifiers,
// strings of quoted parts and #codes joined by "+", sets "[a, b]", lists
// "(...)", hex binary "{...}", collections "<item ... end>" and nested objects.
namespace ComponentText {

// Words a reader knows in advance (class and property names, identifiers),
// each as a string it keeps anyway: the parser shares that string instead
// of allocating one per occurrence. None for any other word.
using KnownWords = const QString *(*)(QStringView word);

// Reads the first object of the text.
ComponentNode Parse(const QString &text);
// The same into a node reused from block to block (a loader reading many
// objects): what the node held before is replaced. The text is only read
// while parsing, so it may be a view of a larger text.
void ParseInto(ComponentNode &node, QStringView text, KnownWords knownWords = nullptr);

// Reads every object of the text, one after the other.
std::vector<ComponentNode> ParseAll(const QString &text, KnownWords knownWords = nullptr);

// Writes one object and its children; lines end in CR LF.
QString Write(const ComponentNode &node);

// Writes one object and its children at the end of out, as Write does.
void Append(QString &out, const ComponentNode &node);

} // namespace ComponentText
