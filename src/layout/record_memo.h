#pragma once

#include "layout/pagerecords.h"
#include "layout/storeio.h"
#include "platform/geometry.h"

#include <QString>

class TKZPrintable;
class TKZLabel;

// The parts of an object's record as its properties make them: the given
// rectangle and text, and the colours and font of the highlight while it is on.
CommonPart CommonPartOf(const TKZPrintable &object, const TRect &rect);
TextPart TextPartOf(const TKZLabel &label, const QString &text);

// Write what WriteCommonPart(w, CommonPartOf(object, rect)) and
// WriteTextPart(w, TextPartOf(label, text)) write. From one record of an
// object to the next usually only the rectangle and the text change, so the
// bytes that follow them are kept with the object, beside the property
// values they were made of, and written again while those compare equal.
void WriteCommonPartOf(StoreWriter &w, TKZPrintable &object, const TRect &rect);
void WriteTextPartOf(StoreWriter &w, TKZLabel &label, const QString &text);

// RecordKindOf(object), kept with the object while its owner and report stay.
int32_t RecordKindForWriting(TKZPrintable &object);
