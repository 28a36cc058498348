#pragma once

#include "layout/pagerecords.h"
#include "layout/pagestore.h"
#include "platform/geometry.h"

#include <QString>
#include <cstdint>

class TROZedazi;
class TKZPrintable;
class TKZLabel;
class TKZImage;

// The page store of a report. The report's Init opens the file (a new store,
// or the static report file read-only); the first use here wraps it, taking
// the record layout and recorded density from the report's header values.
// None when the report has no open store.
PageStore *StoreOf(TROZedazi &report);
// The same, raising "KZR-00004: Invalid file structure." when there is none.
PageStore &RequireStore(TROZedazi &report);

// Kind code of an object's page record: the band index for bands, 101 text
// family, 104 pictures, 106 shapes, 107 check boxes, 100 anything else;
// objects on the page itself add 100 (a plain one keeps 100).
int32_t RecordKindOf(const TKZPrintable &object);

// The object as a label (of any text class) or as a picture, else none: as a
// dynamic_cast gives it, but remembered per class, for the loops that meet
// every object of every record.
TKZLabel *AsLabel(TKZPrintable &object);
const TKZLabel *AsLabel(const TKZPrintable &object);
TKZImage *AsImage(TKZPrintable &object);

// Writes one object record: the kind, then the object's own Draw in the
// writing state with the given rectangle. A visible record's left edge joins
// the store's left-edge list. The page formatter places every band and
// object through this call.
void WriteObjectRecord(TROZedazi &report, TKZPrintable &object, const TRect &rect);
// The writer of the record WriteObjectRecord is writing; none outside it.
StoreWriter *CurrentRecordWrite();

// Colour strings of the model against the 32-bit values of records.
uint32_t ColorValueOf(const QString &color);
QString ColorStringOf(uint32_t value);

// The record being read while objects read or draw themselves: set by the
// page readers (drawing, find, export) around each object's Draw.
struct RecordReadContext
{
    StoreReader *Reader = nullptr;
    DensityScale Scale;
};
RecordReadContext *CurrentRecordRead();

class RecordReadScope
{
public:
    RecordReadScope(StoreReader &reader, DensityScale scale);
    ~RecordReadScope();
    RecordReadScope(const RecordReadScope &) = delete;
    RecordReadScope &operator=(const RecordReadScope &) = delete;

private:
    RecordReadContext m_context;
    RecordReadContext *m_previous;
};

// Screen density the stored pixels are rescaled to when read back.
DensityScale ScaleForReading(PageStore &store);
