/*
 * Reads what a CUPS print queue offers and submits jobs to it. ReadCupsQueue first finds the queue
 * among the server's destinations. It then reads papers, bins, duplex and resolution from the
 * queue's PPD when it has one. After that it adds the IPP view: PWG media names are attached to
 * PPD papers of the same size, and for a queue without PPD the IPP media, default paper and media
 * sources become the papers and bins themselves. Job options are turned into one name/value list,
 * which SubmitCupsJob hands to CUPS.
 */
#include "print/cups_queues.h"

#include "print/print_errors.h"

#include <QFile>
#include <QRegularExpression>
#include <cups/cups.h>
#include <cups/ppd.h>
#include <memory>

// The PPD interface is deprecated in favour of IPP attributes, but PPD queues
// keep their bins (InputSlot) and paper names only there.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// There are 72 points and 25.4 mm to the inch, so a PPD's 595 by 842 points gives about 209.9 by
// 297.0 mm.
constexpr double PointsPerMM = 72.0 / 25.4;

struct Dests
{
    cups_dest_t *list = nullptr;
    int count = 0;
    // Owns the destination list fetched from the default server, and the destructor frees it.
    // Copying is deleted so the list is never freed twice.
    Dests() { count = cupsGetDests2(CUPS_HTTP_DEFAULT, &list); }
    ~Dests() { cupsFreeDests(count, list); }
    Dests(const Dests &) = delete;
    Dests &operator=(const Dests &) = delete;
    cups_dest_t *Find(const QString &name) const
    {
        // A null instance matches the queue's entry without an instance name. The pointer is valid
        // only while this list lives.
        return cupsGetDest(name.toUtf8().constData(), nullptr, count, list);
    }
};

struct DestInfoDeleter
{
    void operator()(cups_dinfo_t *info) const { cupsFreeDestInfo(info); }
};
struct PpdDeleter
{
    void operator()(ppd_file_t *ppd) const { ppdClose(ppd); }
};

QString Text(const char *text)
{
    return QString::fromUtf8(text);
}

bool SameSize(QSizeF a, QSizeF b)
{
    // Sizes within a millimetre on each side count as equal, so 209.9 x 297.0 from a PPD matches
    // 210 x 297 from IPP.
    return qAbs(a.width() - b.width()) < 1.0 && qAbs(a.height() - b.height()) < 1.0;
}

QSizeF Portrait(QSizeF size)
{
    return size.width() > size.height() ? size.transposed() : size;
}

// The PPD of a queue, opened from the copy the server hands out; none for
// driverless queues.
std::unique_ptr<ppd_file_t, PpdDeleter> OpenPpd(const QString &queue)
{
    const char *file = cupsGetPPD2(CUPS_HTTP_DEFAULT, queue.toUtf8().constData());
    if (!file)
        return nullptr;
    const QString path = Text(file);
    std::unique_ptr<ppd_file_t, PpdDeleter> ppd(ppdOpenFile(file));
    // The server's PPD arrives as a local file, which is removed once ppdOpenFile has read it.
    // From then on only the parsed ppd_file_t remains.
    QFile::remove(path);
    if (ppd) {
        ppdMarkDefaults(ppd.get());
    }
    return ppd;
}

void ReadPpdPapers(ppd_file_t &ppd, CupsQueue &queue)
{
    ppd_option_t *option = ppdFindOption(&ppd, "PageSize");
    for (int i = 0; i < ppd.num_sizes; ++i) {
        const ppd_size_t &size = ppd.sizes[i];
        // PPD sizes named Custom have no fixed size and are left out.
        if (QByteArray(size.name).startsWith("Custom"))
            continue;
        CupsPaper paper;
        paper.Name = Text(size.name);
        const ppd_choice_t *choice = option ? ppdFindChoice(option, size.name) : nullptr;
        // The PageSize choice's text is shown when there is one; otherwise the name is shown.
        paper.Text = choice ? Text(choice->text) : paper.Name;
        paper.SizeMM = QSizeF(size.width / PointsPerMM, size.length / PointsPerMM);
        // PPD imageable areas are coordinates from the lower-left corner, so the top and right
        // margins are measured from the area's edge to the sheet's. For example, Letter at 612x792
        // points with the area 18,36,594,756 gives margins of 6.35, 12.7, 6.35 and 12.7 mm.
        paper.MarginsMM =
            QMarginsF(size.left / PointsPerMM, (size.length - size.top) / PointsPerMM,
                      (size.width - size.right) / PointsPerMM, size.bottom / PointsPerMM);
        queue.Papers << paper;
    }
    if (option)
        queue.DefaultPaper = Text(option->defchoice);
}

void ReadPpdBinsAndDuplex(ppd_file_t &ppd, CupsQueue &queue)
{
    if (ppd_option_t *inputSlots = ppdFindOption(&ppd, "InputSlot")) {
        // Marks the bins as InputSlot choices. A PPD queue without this option gets no bins, since
        // IPP sources are read only for queues without PPD.
        queue.PpdBins = true;
        for (int i = 0; i < inputSlots->num_choices; ++i)
            queue.Bins << CupsBin{Text(inputSlots->choices[i].choice),
                                  Text(inputSlots->choices[i].text)};
        queue.DefaultBin = Text(inputSlots->defchoice);
    }
    ppd_option_t *duplex = ppdFindOption(&ppd, "Duplex");
    // Duplex counts as offered only when the option has more than one choice.
    queue.Duplex = duplex && duplex->num_choices > 1;
    if (ppd_attr_t *resolution = ppdFindAttr(&ppd, "DefaultResolution", nullptr)) {
        // "300dpi" or "600x600dpi": the leading number.
        const int dpi = QString::fromLatin1(resolution->value)
                            .section(QRegularExpression("[^0-9]"), 0, 0)
                            .toInt();
        // A value with no leading digits gives 0 and keeps the default of 600.
        if (dpi > 0)
            queue.Resolution = dpi;
    }
}

CupsPaper PaperOfMedia(const cups_size_t &size)
{
    CupsPaper paper;
    paper.Name = paper.Text = Text(size.media);
    paper.PwgNames << paper.Name;
    // cups_size_t holds hundredths of a millimetre, so 21000 by 29700 is 210 by 297 mm. Its
    // margins are already distances from the edges and are taken as they are.
    paper.SizeMM = QSizeF(size.width / 100.0, size.length / 100.0);
    paper.MarginsMM =
        QMarginsF(size.left / 100.0, size.top / 100.0, size.right / 100.0, size.bottom / 100.0);
    return paper;
}

// The IPP view of the queue: its media names (added to the PPD's papers of
// the same size, or the papers themselves), media sources and sides.
void ReadIppCapabilities(cups_dest_t &dest, CupsQueue &queue, bool hasPpd)
{
    std::unique_ptr<cups_dinfo_t, DestInfoDeleter> info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, &dest));
    if (!info)
        return;
    const int count = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, &dest, info.get(), 0);
    for (int i = 0; i < count; ++i) {
        cups_size_t size;
        if (!cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, &dest, info.get(), i, 0, &size))
            continue;
        const CupsPaper media = PaperOfMedia(size);
        bool matched = false;
        // Every PPD paper of the same size, in either orientation, gains the PWG name, so one
        // medium can attach to several papers.
        for (CupsPaper &paper : queue.Papers) {
            if (SameSize(Portrait(paper.SizeMM), Portrait(media.SizeMM))) {
                paper.PwgNames << media.Name;
                matched = true;
            }
        }
        // With a PPD, IPP media only lend names, and the PPD's paper list keeps its entries.
        if (!hasPpd && !matched)
            queue.Papers << media;
    }
    // The default paper and bins come from IPP only for a queue without PPD.
    if (!hasPpd) {
        cups_size_t size;
        if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, &dest, info.get(), 0, &size))
            queue.DefaultPaper = Text(size.media);
        if (ipp_attribute_t *sources =
                cupsFindDestSupported(CUPS_HTTP_DEFAULT, &dest, info.get(), "media-source")) {
            for (int i = 0; i < ippGetCount(sources); ++i) {
                const QString source = Text(ippGetString(sources, i, nullptr));
                queue.Bins << CupsBin{source, source};
            }
        }
    }
    if (ipp_attribute_t *sides =
            cupsFindDestSupported(CUPS_HTTP_DEFAULT, &dest, info.get(), "sides")) {
        // Duplex is offered when any supported sides value is two-sided, in addition to what a
        // PPD's Duplex option gave.
        for (int i = 0; i < ippGetCount(sides); ++i)
            queue.Duplex =
                queue.Duplex ||
                Text(ippGetString(sides, i, nullptr)).startsWith(QLatin1String("two-sided"));
    }
}

} // namespace

QStringList CupsQueueNames()
{
    Dests dests;
    QStringList names;
    for (int i = 0; i < dests.count; ++i) {
        // Entries that carry an instance name are left out.
        if (!dests.list[i].instance)
            names << Text(dests.list[i].name);
    }
    return names;
}

QString DefaultCupsQueue()
{
    Dests dests;
    // A null name asks for the default destination of the list.
    cups_dest_t *dest = cupsGetDest(nullptr, nullptr, dests.count, dests.list);
    return dest ? Text(dest->name) : QString();
}

CupsQueue ReadCupsQueue(const QString &name)
{
    CupsQueue queue;
    queue.Name = name;
    Dests dests;
    cups_dest_t *dest = dests.Find(name);
    // An unknown queue keeps only its name and the CupsQueue defaults: no papers, no bins and 600
    // dpi.
    if (!dest)
        return queue;
    const auto ppd = OpenPpd(name);
    if (ppd) {
        ReadPpdPapers(*ppd, queue);
        ReadPpdBinsAndDuplex(*ppd, queue);
    }
    // IPP is read after the PPD so its media names can be added to the PPD's papers.
    ReadIppCapabilities(*dest, queue, ppd != nullptr);
    return queue;
}

QList<QPair<QString, QString>> CupsOptionList(const CupsJobOptions &options)
{
    QList<QPair<QString, QString>> list;
    // A raw job sends only raw=true; paper, bin, sides and copies are not sent.
    if (options.Raw) {
        list << qMakePair(QStringLiteral("raw"), QStringLiteral("true"));
        return list;
    }
    if (!options.Paper.isEmpty())
        list << qMakePair(QStringLiteral("media"), options.Paper);
    if (!options.Bin.isEmpty()) {
        list << qMakePair(options.PpdBin ? QStringLiteral("InputSlot")
                                         : QStringLiteral("media-source"),
                          options.Bin);
    }
    // Indexed by Duplex: 1 is one-sided, 2 is the short edge, 3 is the long edge. A value of 0 or
    // anything outside 1 to 3 sends no sides, leaving the queue's default.
    static const char *const sides[] = {nullptr, "one-sided", "two-sided-short-edge",
                                        "two-sided-long-edge"};
    if (options.Duplex >= 1 && options.Duplex <= 3)
        list << qMakePair(QStringLiteral("sides"), QString::fromLatin1(sides[options.Duplex]));
    // Copies and collation are sent only for more than one copy.
    if (options.Copies > 1) {
        list << qMakePair(QStringLiteral("copies"), QString::number(options.Copies));
        list << qMakePair(QStringLiteral("multiple-document-handling"),
                          options.Collate ? QStringLiteral("separate-documents-collated-copies")
                                          : QStringLiteral("separate-documents-uncollated-copies"));
    }
    return list;
}

int SubmitCupsJob(const QString &queue, const QString &fileName, const CupsJobOptions &options)
{
    cups_option_t *cupsOptions = nullptr;
    int count = 0;
    // cupsAddOption returns the new count, and each call must be given the previous one.
    for (const auto &[name, value] : CupsOptionList(options))
        count = cupsAddOption(name.toUtf8().constData(), value.toUtf8().constData(), count,
                              &cupsOptions);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, queue.toUtf8().constData(),
                                   QFile::encodeName(fileName).constData(),
                                   options.Title.toUtf8().constData(), count, cupsOptions);
    // The options are freed before the result is checked, so a refusal still releases them.
    cupsFreeOptions(count, cupsOptions);
    // A job id of 0 means CUPS refused the job, and its last error text becomes the message.
    if (job == 0)
        throw PrintError(Text(cupsLastErrorString()));
    return job;
}
