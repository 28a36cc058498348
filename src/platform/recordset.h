#pragma once

#include "platform/errors.h"
#include "platform/fieldtypes.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

// Raised by a record set's engine (bad filter or sort text, bad SQL, failed
// open, unknown field). Callers wrap message() in their own fixed texts.
class RecordSetError : public FscError
{
public:
    using FscError::FscError;
};

// Which engine stands behind a record set; the sort step and the one-value
// query choose their handling by it.
enum class RecordSetEngine
{
    ADO,
    InterBase,
    BDETable,
    BDEQuery
};

// How an ADO record set reads its command text.
enum class CommandType
{
    Text,
    Table
};

struct FieldDef
{
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
};

// A value of the current record in the form a compact record store holds it,
// for a caller that writes the value's text itself instead of taking a copy
// from AsString and changing it again. The characters are the store's: they
// stay valid until the record set's rows change.
struct HeldValue
{
    enum class Form : quint8
    {
        Unknown, // held otherwise: AsString tells the text
        Null,
        Integer,
        Double,
        Latin1Text,
        Utf16Text
    };
    // Sixteen bytes, so that it is handed back in registers.
    union {
        qint64 Integer = 0;
        double Number;
        const char *Latin1;
        const char16_t *Utf16;
    };
    quint32 Length = 0; // of a text, in characters
    Form Held = Form::Unknown;

    bool IsText() const { return Held == Form::Latin1Text || Held == Form::Utf16Text; }
    // Drops a text's trailing blanks and control characters (up to U+0020).
    void TrimEnd()
    {
        if (Held == Form::Latin1Text) {
            while (Length > 0 && static_cast<unsigned char>(Latin1[Length - 1]) <= 32)
                --Length;
        } else if (Held == Form::Utf16Text) {
            while (Length > 0 && Utf16[Length - 1] <= 32)
                --Length;
        }
    }
};

// The text AsString gives for a held value that is not Unknown: numbers as
// written, texts as they are (an empty one is not null), null as a null text.
QString HeldValueText(const HeldValue &value);

// A field of the current record. The object stays valid while its record set
// lives; its value follows the cursor.
class RecordField
{
public:
    virtual ~RecordField() = default;

    virtual QString FieldName() const = 0;
    virtual TFieldType DataType() const = 0;
    virtual int Size() const = 0;
    virtual bool IsNull() const = 0;
    // The value as text: numbers with "." as decimal separator, dates as
    // "yyyy-mm-dd", times as "hh:nn:ss", booleans as "True"/"False"; empty for null.
    virtual QString AsString() const = 0;
    // The raw value; a null QVariant for a null field.
    virtual QVariant Value() const = 0;
    // Content of a blob or graphic field (a picture's file bytes); empty for others.
    virtual QByteArray BlobBytes() const = 0;
    // The value as the record set holds it, whose text is AsString's;
    // Unknown where only AsString tells (Boolean fields among them).
    virtual HeldValue Held() const { return {}; }
};

// A query parameter. The ADO kind may carry several parameters of one name;
// the other kinds are looked up with ParamByName.
struct RecordSetParam
{
    QString Name;
    TFieldType DataType = ftUnknown;
    QVariant Value; // null QVariant: the parameter is null

    bool IsNull() const { return Value.isNull(); }
    QString AsString() const { return Value.isNull() ? QString() : Value.toString(); }
    void SetAsString(const QString &text) { Value = text; }
    void Clear() { Value = QVariant(); }
};

// What the report needs of a record set of any engine. Errors of the engine
// are thrown as RecordSetError.
class RecordSet
{
public:
    virtual ~RecordSet() = default;

    virtual RecordSetEngine Engine() const = 0;
    bool IsTable() const { return Engine() == RecordSetEngine::BDETable; }
    // A BDE record set on a server database: its record count is not known
    // before the end is reached.
    virtual bool DatabaseIsSQLBased() const { return false; }

    // Opening. Open refreshes the field definitions first.
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    virtual bool Active() const = 0;
    virtual void SetActive(bool active) = 0;

    // ADO command settings: no time-out (0), read-only locking, text or table.
    virtual int CommandTimeout() const = 0;
    virtual void SetCommandTimeout(int seconds) = 0;
    virtual bool ReadOnly() const = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    virtual CommandType GetCommandType() const = 0;
    virtual void SetCommandType(CommandType type) = 0;

    // Cursor over the visible (filtered, sorted) records.
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual void Prior() = 0;
    virtual bool Eof() const = 0;
    virtual bool Bof() const = 0;
    virtual bool IsEmpty() const = 0;
    virtual int RecordCount() const = 0;
    // 1-based position of the current record, 0 when there is none.
    virtual int RecNo() const = 0;

    // Fields. FieldDefs and Fields share one order; Fields(0) is the one
    // column of a one-value query.
    virtual int FieldDefCount() const = 0;
    virtual FieldDef FieldDefAt(int index) const = 0;
    virtual int FieldCount() const = 0;
    virtual RecordField &Fields(int index) = 0;
    // Case-insensitive lookup; FindField gives nullptr, FieldByName throws.
    virtual RecordField *FindField(const QString &name) = 0;
    RecordField &FieldByName(const QString &name);

    // Filtering in the ADO filter syntax. On an open record set SetFilter
    // checks the text at once and throws on a text it cannot parse, keeping
    // the previous filter; a closed one checks it when it opens.
    virtual QString Filter() const = 0;
    virtual void SetFilter(const QString &text) = 0;
    virtual bool Filtered() const = 0;
    virtual void SetFiltered(bool filtered) = 0;

    // Ordering: the ADO sort text ("Name DESC, Id"), and the index field
    // names of a table ("Name;Id"). Bad text throws and keeps the old order,
    // checked as the filter is.
    virtual QString Sort() const = 0;
    virtual void SetSort(const QString &text) = 0;
    virtual QString IndexFieldNames() const = 0;
    virtual void SetIndexFieldNames(const QString &names) = 0;

    // The SQL text (query lines or ADO command text) and its parameters.
    virtual QString SQL() const = 0;
    virtual void SetSQL(const QString &text) = 0;
    virtual int ParamCount() const = 0;
    virtual RecordSetParam &Param(int index) = 0;
    virtual void RemoveParam(int index) = 0;
    // First parameter of that name; nullptr when none.
    RecordSetParam *FindParam(const QString &name, Qt::CaseSensitivity cs = Qt::CaseInsensitive);
    // As FindParam, but an unknown name throws.
    RecordSetParam &ParamByName(const QString &name);

    // A new, closed record set of the same engine on the same connection for
    // a one-value query; the caller sets SQL, opens and frees it.
    virtual std::unique_ptr<RecordSet> NewQuery() const = 0;

    // Differs between any two record sets and changes whenever this one's
    // fields are rebuilt: a field found by name may be used again for as long
    // as the stamp it was found under stays.
    quint64 FieldsStamp() const { return m_fieldsStamp; }

protected:
    // The engines call this whenever their field objects are made anew.
    void FieldsRebuilt() { m_fieldsStamp = NextFieldsStamp(); }

private:
    static quint64 NextFieldsStamp();
    quint64 m_fieldsStamp = NextFieldsStamp();
};
