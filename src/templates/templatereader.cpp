#include "templates/templatereader.h"

#include "model/class_registry.h"
#include "model/colors.h"
#include "model/engine_state.h"
#include "model/printables.h"
#include "model/properties.h"
#include "model/trozedazi.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/input_limits.h"
#include "templates/ansicodec.h"
#include "templates/binarytemplatereader.h"
#include "templates/componenttext.h"
#include "templates/objectbinding.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <charconv>

namespace {

// Shorter files cannot hold a template of either form.
constexpr qsizetype MinimumTemplateSize = 10;

const QString ObjectKeyword = QStringLiteral("object ");
const QString BandClassSuffix = QStringLiteral(": TKZBand");

bool LooksLikeText(const QString &text)
{
    return text.contains(QLatin1String("object ")) && text.contains(QLatin1String("end")) &&
           text.contains(QLatin1String(" = ")) && text.contains(QLatin1String(": TKZ"));
}

QString DecodeTemplateText(const QByteArray &bytes)
{
    // Templates come from Windows designers (the legacy page) and from
    // editors here (UTF-8, with or without a mark).
    if (DetectByteOrderMark(bytes).encoding == TextEncoding::Utf8 || IsValidUtf8(bytes))
        return DecodeTextWithBom(bytes);
    return TemplateAnsi::Decode(bytes);
}

int CountLineBreaks(QStringView text)
{
    return static_cast<int>(text.count(QLatin1Char('\n')));
}

QStringView FirstLine(QStringView block)
{
    const qsizetype lineEnd = block.indexOf(QLatin1Char('\n'));
    return block.left(lineEnd < 0 ? block.size() : lineEnd);
}

// Class named on the first line of an object block: from " TKZ" to the line end.
QString ClassOnFirstLine(QStringView block)
{
    const QStringView firstLine = FirstLine(block);
    const qsizetype at = firstLine.indexOf(QLatin1String(" TKZ"), 1, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    const QStringView className = firstLine.mid(at + 1).trimmed();
    const QString *known = SharedName(className);
    return known ? *known : className.toString();
}

// "object Name: TKZLabel" names its object; "object TKZLabel" does not.
bool FirstLineNamesObject(QStringView block)
{
    const QStringView firstLine = FirstLine(block);
    const qsizetype colon = firstLine.indexOf(QLatin1Char(':'));
    return colon > 0 &&
           !firstLine.mid(ObjectKeyword.size(), colon - ObjectKeyword.size()).trimmed().isEmpty();
}

// The name an object block gives on its first line: "object Label2: TKZLabel".
QString ObjectOnFirstLine(QStringView block)
{
    QStringView firstLine = FirstLine(block).trimmed();
    if (firstLine.startsWith(ObjectKeyword))
        firstLine = firstLine.mid(ObjectKeyword.size());
    const qsizetype colon = firstLine.indexOf(QLatin1Char(':'));
    return (colon < 0 ? firstLine : firstLine.left(colon)).trimmed().toString();
}

// "DataBand: TKZBand", the name by which each band's block is found.
const std::array<QString, BandCount> &BandBlockNames()
{
    static const std::array<QString, BandCount> names = [] {
        std::array<QString, BandCount> built;
        for (int i = 0; i < BandCount; ++i)
            built[i] = TKZBand::ComponentName(i) + BandClassSuffix;
        return built;
    }();
    return names;
}

// "object DataBand: TKZBand", each band's header line.
const std::array<QString, BandCount> &BandHeaders()
{
    static const std::array<QString, BandCount> headers = [] {
        std::array<QString, BandCount> built;
        for (int i = 0; i < BandCount; ++i)
            built[i] = ObjectKeyword + BandBlockNames()[i];
        return built;
    }();
    return headers;
}

// A line of a block (1 for its first) as a line of the file.
int FileLine(int blockStartLine, int lineInBlock)
{
    return lineInBlock > 0 ? blockStartLine + lineInBlock - 1 : blockStartLine;
}

// Ends a load whatever happened: the update lock and the static flag.
class LoadEnd
{
public:
    explicit LoadEnd(TROZedazi &report) : m_report(report)
    {
        m_report.BeginUpdate();
        m_report.DeSelectAll();
    }
    ~LoadEnd()
    {
        m_report.EndUpdate();
        if (!m_report.IsEmpty())
            m_report.Static = false;
    }
    LoadEnd(const LoadEnd &) = delete;
    LoadEnd &operator=(const LoadEnd &) = delete;

private:
    TROZedazi &m_report;
};

} // namespace

TemplateReader::TemplateReader(TROZedazi &report, QStringList *errors,
                               std::vector<TemplateProblem> *problems)
    : m_report(report), m_errors(errors), m_problems(problems)
{
}

QString TemplateProblemText(const QString &fileName, const TemplateProblem &problem)
{
    QString text = QFileInfo(fileName).fileName() + QStringLiteral(": ");
    if (!problem.ObjectName.isEmpty())
        text += problem.ObjectName + QStringLiteral(": ");
    text += problem.Message;
    if (problem.Line > 0)
        text += QStringLiteral(" (line %1)").arg(problem.Line);
    return text;
}

void TemplateReader::LoadFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EngineError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    if (file.size() > InputLimits::MaxTemplateBytes)
        throw LimitExceeded(InputLimits::TemplateTooLarge());
    const QByteArray bytes = file.readAll();
    file.close();
    LoadBytes(bytes, fileName);
}

void TemplateReader::LoadBytes(const QByteArray &bytes, const QString &fileName)
{
    m_fileName = fileName;
    if (bytes.size() > InputLimits::MaxTemplateBytes)
        throw LimitExceeded(InputLimits::TemplateTooLarge());
    m_objectCount = 0;
    // Counted in the bytes, before anything is decoded or created: a text
    // template with far too many object blocks would only cost time.
    if (bytes.count("\nobject ") > InputLimits::MaxTemplateObjects + BandCount)
        throw LimitExceeded(InputLimits::TooManyObjects());
    QString decoded = DecodeTemplateText(bytes);
    const QString headerVersion = TemplateVersion::FromHeader(decoded);
    LoadEnd end(m_report);
    if (bytes.size() < MinimumTemplateSize)
        throw EngineError(KzrText::InvalidFileStructure);
    if (LooksLikeText(decoded))
        LoadText(std::move(decoded), headerVersion);
    else
        BinaryTemplateReader(*this).Load(bytes);
}

TKZPrintable *TemplateReader::NewObject(const QString &className, TKZComponent *owner, bool named)
{
    if (++m_objectCount > InputLimits::MaxTemplateObjects)
        throw LimitExceeded(InputLimits::TooManyObjects());
    TKZPrintable *object = nullptr;
    {
        UnnamedObjectsScope unnamed;
        object = CreateObject(className, owner);
    }
    if (object && !named)
        GiveFreeName(*object);
    return object;
}

size_t ObjectNameHash::operator()(QStringView name) const
{
    // Over the case-folded characters, so that names equal as the report
    // compares them hash alike.
    size_t hash = 1469598103934665603ull;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name[i].unicode(), name[i + 1].unicode());
            ++i;
        }
        const char32_t folded =
            c < 0x80 ? (c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c) : QChar::toCaseFolded(c);
        hash = (hash ^ folded) * 1099511628211ull;
    }
    return hash;
}

bool ObjectNameEqual::operator()(QStringView a, QStringView b) const
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

TemplateReader::NameIndex &TemplateReader::Names()
{
    if (m_names)
        return *m_names;
    // The order of FindReportObject: page-level objects, then each band and its objects.
    auto &names = m_names.emplace();
    auto add = [&names](const TKZComponent &component) {
        names.try_emplace(component.Name(), &component);
    };
    for (const auto &object : m_report.Objects())
        add(*object);
    for (int i = 0; i < BandCount; ++i) {
        add(*m_report.Bands(i));
        for (const auto &object : m_report.Bands(i)->Objects())
            add(*object);
    }
    m_nextFreeNumber.clear();
    return names;
}

void TemplateReader::ForgetNames()
{
    m_names.reset();
}

const TKZComponent *TemplateReader::NamedObject(QStringView name)
{
    const auto &names = Names();
    const auto found = names.find(name);
    return found == names.cend() ? nullptr : found->second;
}

void TemplateReader::Rename(TKZComponent &object, const QString &name)
{
    auto &names = Names();
    const auto old = names.find(QStringView(object.Name()));
    if (old != names.cend() && old->second == &object)
        names.erase(old);
    object.SetName(name);
    names.try_emplace(object.Name(), &object);
}

void TemplateReader::GiveFreeName(TKZComponent &object)
{
    // Names are only added while a load runs, so the first free number of a
    // class only grows: the search goes on where the last one stopped.
    const QString className = object.ClassName();
    auto &names = Names();
    int &number = m_nextFreeNumber[className];
    number = std::max(number, 1);
    // Each candidate is written over the last one in a single string.
    QString candidate = className.mid(3);
    const qsizetype baseLength = candidate.size();
    for (;; ++number) {
        candidate.truncate(baseLength);
        char digits[16];
        const auto written = std::to_chars(digits, digits + sizeof digits, number);
        candidate += QLatin1String(digits, written.ptr - digits);
        if (names.find(QStringView(candidate)) == names.cend())
            break;
    }
    Rename(object, candidate);
}

void TemplateReader::AddError(const QString &message, const TemplateProblem &problem)
{
    if (m_errors)
        m_errors->append(message);
    if (m_problems)
        m_problems->push_back(problem.Message.isEmpty()
                                  ? TemplateProblem{problem.ObjectName, problem.Line, message}
                                  : problem);
}

bool TemplateReader::HostAllowsLoad(const QString &versionText)
{
    if (!m_report.OnBeforeLoad)
        return true;
    bool needAbort = false;
    m_report.OnBeforeLoad(m_report, versionText, needAbort);
    if (!needAbort)
        return true;
    const QString message =
        TemplateVersion::AbortMessage(TemplateVersion::Parse(versionText), versionText);
    if (!message.isEmpty())
        AddError(message);
    return false;
}

void TemplateReader::ReadReportNode(const ComponentNode &node)
{
    // The report's own setters only store their value (the load context keeps
    // parameters from being rebuilt from the query), so the block is applied
    // to the live report: a copy taken and assigned back would rebuild every
    // band and object twice for the same result. What a broken block set
    // before its fault stays set, as with every other block.
    ApplyProperties(node, m_report, node.name);
}

void TemplateReader::ReadObjectNode(const ComponentNode &node, TKZPrintable *object)
{
    if (!object) {
        if (!IsRegisteredClass(node.className))
            throw EngineError(ReadErrorText::ClassNotFound(node.className));
        object = NewObject(node.className, nullptr, !node.name.isEmpty());
        if (!object)
            throw EngineError(ReadErrorText::ClassNotFound(node.className));
    }
    if (!node.name.isEmpty() && node.name.compare(object->Name(), Qt::CaseInsensitive) != 0) {
        const TKZComponent *holder = NamedObject(node.name);
        if (holder && holder != object) {
            if (object->Name().isEmpty())
                GiveFreeName(*object);
            throw EngineError(ReadErrorText::DuplicateName(node.name));
        }
        Rename(*object, node.name);
    }
    ApplyProperties(node, *object, object->Name());
}

void TemplateReader::DestroyPageLevelObjects()
{
    m_report.DeSelectAll();
    m_report.Objects().Clear();
    ForgetNames();
}

void TemplateReader::ClearBandObjects(TKZBand &band)
{
    // An empty band changes no name: the index stays as it is.
    if (band.Objects().IsEmpty())
        return;
    band.Objects().Clear();
    ForgetNames();
}

void TemplateReader::ConvertLegacyColours()
{
    const auto convert = [](TKZPrintable *object) {
        if (auto *shape = dynamic_cast<TKZShape *>(object)) {
            const int32_t index = shape->BrushColor();
            shape->SetBrushColor(index + 1);
            shape->SetBackgroundColor(LegacyColor(index));
        } else {
            const int32_t brush = object->BrushColor();
            object->SetBackgroundColor(brush > 0 ? LegacyColor(brush - 1) : QString());
        }
        const int32_t highlight = object->HighlightBrushColor();
        object->SetHighlightBackgroundColor(highlight > 0 ? LegacyColor(highlight - 1) : QString());
        object->SetLineColor(LegacyColor(object->PenColor()));
        if (auto *label = dynamic_cast<TKZLabel *>(object)) {
            label->SetForegroundColor(LegacyColor(label->FontColor()));
            label->SetHighlightForegroundColor(LegacyColor(label->HighlightFontColor()));
        }
    };
    for (const auto &object : m_report.Objects())
        convert(object.get());
    for (int i = 0; i < BandCount; ++i) {
        for (const auto &object : m_report.Bands(i)->Objects())
            convert(object.get());
    }
}

void TemplateReader::LoadText(QString text, const QString &headerVersion)
{
    // Blank lines before the first block still count for the line numbers.
    const qsizetype firstVisible = [&text] {
        qsizetype i = 0;
        while (i < text.size() && text.at(i).isSpace())
            ++i;
        return i;
    }();
    m_consumedLines = CountLineBreaks(QStringView(text).left(firstVisible));
    // The text is ours alone: trimming works in place rather than on a copy.
    m_remaining = std::move(text).trimmed();
    m_pos = 0;
    m_found.clear();
    // Room for the properties of a typical block, grown once instead of step by step.
    m_node.properties.reserve(32);

    const QString version =
        headerVersion.isEmpty() ? TemplateVersion::FromText(m_remaining) : headerVersion;
    m_textVersion = TemplateVersion::Parse(version);
    LoadContextScope context(&m_report, -1);
    if (!HostAllowsLoad(version))
        return;
    m_report.TemplateFileName = m_fileName;
    m_report.SetToDefaults();
    ReadBlock(QStringLiteral("TROZedazi"), nullptr, true);
    if (version.startsWith(QLatin1String("1."))) {
        m_report.SetEngineVersion(version);
        m_report.SetFormat(QStringLiteral("Text"));
    }
    DestroyPageLevelObjects();

    static const QString firstBandHeader =
        ObjectKeyword + TKZBand::ComponentName(0) + QLatin1Char(':');
    while (FindAhead(firstBandHeader) > m_pos)
        ReadBlock(ObjectKeyword, nullptr);

    m_lastBandHeader = m_remaining.lastIndexOf(BandClassSuffix);
    for (int i = 0; i < BandCount; ++i) {
        LoadContext().BandIndex = i;
        TKZBand *band = m_report.Bands(i);
        band->SetToDefaults();
        ReadBlock(BandBlockNames()[i], band);
        ClearBandObjects(*band);
        ReadObjectBlocks(i);
    }
    if (m_report.MajorVersion() <= 2)
        ConvertLegacyColours();
    m_report.SetModified(false);
}

qsizetype TemplateReader::FindAhead(const QString &searchText)
{
    // A load asks for a handful of texts only: a short list beats a map.
    auto found = std::find_if(m_found.begin(), m_found.end(), [&searchText](const auto &entry) {
        return entry.first == searchText;
    });
    if (found == m_found.end())
        found = m_found.insert(m_found.end(), {searchText, std::nullopt});
    auto &cached = found->second;
    if (cached.has_value() && (*cached < 0 || *cached >= m_pos))
        return *cached;
    cached = m_remaining.indexOf(searchText, m_pos);
    return *cached;
}

void TemplateReader::ReadObjectBlocks(int bandIndex)
{
    const QString *nextHeader = bandIndex + 1 < BandCount ? &BandHeaders()[bandIndex + 1] : nullptr;
    for (;;) {
        const bool nextAhead = nextHeader && FindAhead(*nextHeader) > m_pos;
        const bool onlyObjectsLeft = m_lastBandHeader < m_pos && FindAhead(ObjectKeyword) >= m_pos;
        if (!nextAhead && !onlyObjectsLeft)
            return;
        ReadBlock(ObjectKeyword, nullptr);
    }
}

void TemplateReader::ReadBlock(const QString &searchText, TKZComponent *target, bool isReportBlock)
{
    const qsizetype at = m_remaining.indexOf(searchText, m_pos);
    if (at < 0)
        return;
    m_consumedLines += CountLineBreaks(QStringView(m_remaining).mid(m_pos, at - m_pos));
    const int blockStartLine = m_consumedLines + 1;

    // The block runs to the first line break followed by "end", inclusive.
    const qsizetype endMark = m_remaining.indexOf(QLatin1String("\nend"), at);
    const qsizetype blockEnd = endMark < 0 ? m_remaining.size() : endMark + 4;
    const QStringView block = BlockWithKeyword(at, blockEnd);
    qsizetype next = blockEnd;
    while (next < m_remaining.size() && m_remaining[next].isSpace())
        ++next;
    m_consumedLines += CountLineBreaks(QStringView(m_remaining).mid(at, next - at));
    m_pos = next;

    TKZPrintable *created = nullptr;
    if (!target && !isReportBlock) {
        const QString className = ClassOnFirstLine(block);
        if (IsRegisteredClass(className))
            created = NewObject(className, nullptr, FirstLineNamesObject(block));
    }
    try {
        ComponentText::ParseInto(m_node, block, &SharedName);
        const ComponentNode &node = m_node;
        if (isReportBlock)
            ReadReportNode(node);
        else if (target)
            ApplyProperties(node, *target, target->Name());
        else
            ReadObjectNode(node, created);
    } catch (const PropertyReadError &e) {
        AddBlockError(e.message(), blockStartLine,
                      {ObjectOnFirstLine(block), FileLine(blockStartLine, e.line()), e.reason()});
    } catch (const ComponentTextError &e) {
        AddBlockError(e.message(), blockStartLine,
                      {ObjectOnFirstLine(block), FileLine(blockStartLine, e.line()), e.reason()});
    } catch (const EngineError &e) {
        AddBlockError(e.message(), blockStartLine,
                      {ObjectOnFirstLine(block), blockStartLine, e.message()});
    }
    // A block that broke before its name was read leaves an object all the same.
    if (created && created->Name().isEmpty())
        GiveFreeName(*created);
}

QStringView TemplateReader::BlockWithKeyword(qsizetype at, qsizetype blockEnd)
{
    // A block found by its name ("TROZedazi", "DataBand: TKZBand") mostly
    // has its keyword just before it; only otherwise is the text copied.
    const QStringView remaining(m_remaining);
    const QStringView block = remaining.mid(at, blockEnd - at);
    if (block.startsWith(ObjectKeyword))
        return block;
    const qsizetype keywordAt = at - ObjectKeyword.size();
    if (keywordAt >= 0 && remaining.mid(keywordAt, ObjectKeyword.size()) == ObjectKeyword)
        return remaining.mid(keywordAt, blockEnd - keywordAt);
    m_prefixedBlock = ObjectKeyword;
    m_prefixedBlock += block;
    return m_prefixedBlock;
}

void TemplateReader::AddBlockError(const QString &message, int blockStartLine,
                                   TemplateProblem problem)
{
    // Templates before 2.0 report lines from the start of the file rather
    // than from the start of the block.
    if (m_textVersion[0] >= 2) {
        AddError(message, problem);
        return;
    }
    static const QRegularExpression onLine(QStringLiteral(" on line (\\d+)"));
    const QRegularExpressionMatch match = onLine.match(message);
    if (!match.hasMatch()) {
        AddError(message, problem);
        return;
    }
    const int lineInBlock = match.captured(1).toInt();
    QString corrected = message;
    corrected.replace(match.capturedStart(1), match.capturedLength(1),
                      QString::number(lineInBlock + blockStartLine - 1));
    if (problem.Message == message)
        problem.Message = corrected;
    AddError(corrected, problem);
}
