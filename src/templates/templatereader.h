#pragma once

#include "templates/componenttree.h"
#include "templates/templateversion.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

class TROZedazi;
class TKZComponent;
class TKZPrintable;
class TKZBand;

// One fault of a template as the user is told of it: the object, the line
// of the file (counted from its top, 0 when unknown) and what went wrong.
struct TemplateProblem
{
    QString ObjectName;
    int Line = 0;
    QString Message;
};

// "report.dtt: Label2: Property Colour does not exist (line 31)".
QString TemplateProblemText(const QString &fileName, const TemplateProblem &problem);

// Fills a report from a template file: the text form, or either binary form
// (handed to BinaryTemplateReader). Faults of single blocks and objects go to
// the error list and loading goes on; only an unreadable file and a file too
// short or too broken to hold a template raise.
// Object names compare as the report compares them, letter case aside; the
// index looks names up by view, without a lower-cased copy of each.
struct ObjectNameHash
{
    using is_transparent = void;
    size_t operator()(QStringView name) const;
};
struct ObjectNameEqual
{
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const;
};

class TemplateReader
{
public:
    // Each fault goes to `errors` in the system's words and, with a place to
    // keep them, to `problems` with its object and line.
    TemplateReader(TROZedazi &report, QStringList *errors,
                   std::vector<TemplateProblem> *problems = nullptr);

    void LoadFile(const QString &fileName);
    // The same, over bytes already read (`fileName` becomes TemplateFileName).
    void LoadBytes(const QByteArray &bytes, const QString &fileName);

    // ---- shared with the binary reader ----
    TROZedazi &Report() { return m_report; }
    const QString &FileName() const { return m_fileName; }
    void AddError(const QString &message, const TemplateProblem &problem = {});
    // Calls OnBeforeLoad; false (after adding the abort message) when the host aborts.
    bool HostAllowsLoad(const QString &versionText);
    // Applies the report block to the report.
    void ReadReportNode(const ComponentNode &node);
    // Creates (when `object` is none) and reads an object owned through LoadContext.
    void ReadObjectNode(const ComponentNode &node, TKZPrintable *object);
    // Creates an object of a registered class, counting it against the object
    // limit. An object that its block names is created without a name (the
    // caller names it); any other gets the first free name of its class.
    TKZPrintable *NewObject(const QString &className, TKZComponent *owner, bool named = false);
    void ConvertLegacyColours();
    void DestroyPageLevelObjects();
    // Empties a band before its objects are read (its names leave the index).
    void ClearBandObjects(TKZBand &band);

private:
    void LoadText(QString text, const QString &headerVersion);
    void ReadBlock(const QString &searchText, TKZComponent *target, bool isReportBlock = false);
    void ReadObjectBlocks(int bandIndex);
    // The block from `at` to `blockEnd`, beginning with "object ".
    QStringView BlockWithKeyword(qsizetype at, qsizetype blockEnd);
    void AddBlockError(const QString &message, int blockStartLine, TemplateProblem problem);
    // The report's names, looked up through an index while the load runs, so
    // that naming each of many objects does not walk all the others.
    const TKZComponent *NamedObject(QStringView name);
    void Rename(TKZComponent &object, const QString &name);
    void GiveFreeName(TKZComponent &object);
    using NameIndex =
        std::unordered_map<QString, const TKZComponent *, ObjectNameHash, ObjectNameEqual>;
    NameIndex &Names();
    void ForgetNames();
    // Position of the first occurrence at or after the read position, -1 for none.
    qsizetype FindAhead(const QString &searchText);

    TROZedazi &m_report;
    QStringList *m_errors;
    std::vector<TemplateProblem> *m_problems;
    QString m_fileName;
    int m_objectCount = 0;
    std::optional<NameIndex> m_names;
    QHash<QString, int> m_nextFreeNumber; // by class name

    // Text form: what is left to read, and the file line on which it starts.
    QString m_remaining;
    qsizetype m_pos = 0;
    int m_consumedLines = 0;
    std::vector<std::pair<QString, std::optional<qsizetype>>> m_found;
    qsizetype m_lastBandHeader = -1; // where the last band's header starts
    // Every block is parsed into this one node, so its property list is not
    // grown anew for each object.
    ComponentNode m_node;
    QString m_prefixedBlock; // a block that had no keyword before it
    TemplateVersion::Numbers m_textVersion{};
};
