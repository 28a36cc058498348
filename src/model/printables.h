/*
 * Declares the printable objects a report template holds: text labels with field, file and
 * expression variants, checkboxes, barcodes, charts, rich text, shapes and pictures, all derived
 * from TKZPrintable. Each class keeps its template settings in private fields behind getter and
 * setter pairs. The property tables in properties.cpp reach these through member pointers and are
 * keyed by the same strings that ClassName returns. Values that depend on the current record go
 * through virtual methods: GetValue for texts and GetChecked for boxes, reached by the plain Value
 * and Checked wrappers. Picture classes pin their source through FixedSourceType, and the
 * protected constructors that take a class name are for subclasses.
 */
#pragma once

#include "model/printable.h"
#include "platform/found_field.h"
#include "platform/geometry.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <utility>

class TROZedazi;
// Drawing methods take Canvas only by pointer, so a forward declaration is enough here.
class Canvas;

// Fixed text; the base of the data, file and expression texts.
class TKZLabel : public TKZPrintable
{
public:
    explicit TKZLabel(TKZComponent *owner = nullptr);
    // The returned string matches this class's key in the property tables of properties.cpp; a
    // name with no table there gets an empty property list.
    QString ClassName() const override { return QStringLiteral("TKZLabel"); }

    const QString &Text() const { return FText; }
    void SetText(const QString &value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    bool AutoStretch() const { return FAutoStretch; }
    void SetAutoStretch(bool value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool HideZeros() const { return FHideZeros; }
    void SetHideZeros(bool value);
    int32_t TextAngle() const { return FTextAngle; }
    void SetTextAngle(int32_t value);
    const QString &FontName() const { return FFontName; }
    void SetFontName(const QString &value);
    int32_t FontCharset() const { return FFontCharset; }
    void SetFontCharset(int32_t value);
    // FontColor and HighlightFontColor are legacy colour indexes: the property table reads them
    // from old templates but never writes them, so only ForegroundColor and
    // HighlightForegroundColor carry text colour into a saved template.
    int32_t FontColor() const { return FFontColor; }
    void SetFontColor(int32_t value);
    int32_t FontStyle() const { return FFontStyle; }
    void SetFontStyle(int32_t value);
    int32_t FontSize() const { return FFontSize; }
    void SetFontSize(int32_t value);
    int32_t Align() const { return FAlign; }
    void SetAlign(int32_t value);
    int32_t VertAlign() const { return FVertAlign; }
    void SetVertAlign(int32_t value);
    int32_t TextIndent() const { return FTextIndent; }
    void SetTextIndent(int32_t value);
    const QString &HighlightFontName() const { return FHighlightFontName; }
    void SetHighlightFontName(const QString &value);
    int32_t HighlightFontColor() const { return FHighlightFontColor; }
    void SetHighlightFontColor(int32_t value);
    int32_t HighlightFontStyle() const { return FHighlightFontStyle; }
    void SetHighlightFontStyle(int32_t value);
    int32_t HighlightFontSize() const { return FHighlightFontSize; }
    void SetHighlightFontSize(int32_t value);
    const QString &ForegroundColor() const { return FForegroundColor; }
    void SetForegroundColor(const QString &value);
    const QString &HighlightForegroundColor() const { return FHighlightForegroundColor; }
    void SetHighlightForegroundColor(const QString &value);

    // The text the object shows for the current record (expression code).
    virtual QString GetValue();
    // Non-virtual wrapper, so callers get whichever GetValue override the object's class supplies.
    QString Value() { return GetValue(); }

    // Rectangle that text s needs when the label auto-sizes or auto-stretches;
    // with NeedApply the label takes its left, width and height.
    // Without a canvas it measures on a screen-resolution bitmap.
    TRect AdjustBounds(Canvas *canvas, const QString &s, bool NeedApply);

    void SetAlignToParent(bool value) override;
    void SetToDefaults() override;
    bool IsOnPaper() const override;
    TRect GetForegroundRect() const override;
    void DrawForeGround(Canvas *canvas, TRect &OutRect) override;
    void ApplyAlignment() override;

private:
    // These initial values repeat the defaults in LabelTable. An integer or flag is written only
    // when it differs from its table default, so a fresh label writes none of them; changing one
    // side alone makes every fresh label write that property.
    QString FText;
    bool FAutoSize = false;
    bool FAutoStretch = false;
    bool FWordWrap = false;
    bool FHideZeros = false;
    int32_t FTextAngle = 0;
    QString FFontName;
    int32_t FFontCharset = 1;
    int32_t FFontColor = 0;
    int32_t FFontStyle = 0;
    int32_t FFontSize = 8;
    int32_t FAlign = 0;
    int32_t FVertAlign = 0;
    int32_t FTextIndent = 2;
    QString FHighlightFontName;
    int32_t FHighlightFontColor = 9;
    int32_t FHighlightFontStyle = 0;
    int32_t FHighlightFontSize = 8;
    // Colours are held as "#RRGGBB" text; colour properties are written whatever their value,
    // default or not.
    QString FForegroundColor = QStringLiteral("#000000");
    QString FHighlightForegroundColor = QStringLiteral("#FF0000");

protected:
    // Protected, so only subclasses can supply a class name of their own.
    TKZLabel(TKZComponent *owner, const QString &className);
};

// Field of the data source; Text holds the field name.
class TKZDBText : public TKZLabel
{
public:
    explicit TKZDBText(TKZComponent *owner = nullptr);
    QString ClassName() const override { return QStringLiteral("TKZDBText"); }
    const QString &Mask() const { return FMask; }
    // Saved as the string property "Mask", written only when non-empty.
    void SetMask(const QString &value);
    // Field type code of the field named by Text.
    int DataType() const;
    QString GetValue() override;
    TRect GetForegroundRect() const override;
    void SetToDefaults() override;

private:
    std::pair<QString, int> FieldTextAndType() const;

    QString FMask;
    FoundField FField; // the record-set field Text names, while it holds
};

// Text is a file path, or "=" and an expression that yields one.
class TKZFileText : public TKZLabel
{
public:
    // TKZFileText adds no field, and its property table is the label table unchanged.
    explicit TKZFileText(TKZComponent *owner = nullptr);
    QString ClassName() const override { return QStringLiteral("TKZFileText"); }
    QString GetValue() override;
};

// Text holds an expression evaluated at the CalcType level.
class TKZExpression : public TKZLabel
{
public:
    explicit TKZExpression(TKZComponent *owner = nullptr);
    QString ClassName() const override { return QStringLiteral("TKZExpression"); }
    int32_t CalcType() const { return FCalcType; }
    // Saved as an integer with default 0, so only a nonzero level is written.
    void SetCalcType(int32_t value);
    const QString &Mask() const { return FMask; }
    void SetMask(const QString &value);
    // Field type code of the value when Text names a field, else string.
    int DataType() const;
    QString GetValue() override;
    void SetToDefaults() override;

private:
    int32_t FCalcType = 0;
    QString FMask;
};

// A box drawn ticked or empty. Checked reads the stored FChecked here, and TKZDBCheckbox overrides
// GetChecked to decide the state itself.
class TKZCheckbox : public TKZPrintable
{
public:
    explicit TKZCheckbox(TKZComponent *owner = nullptr);
    QString ClassName() const override { return QStringLiteral("TKZCheckbox"); }
    virtual bool GetChecked();
    // Non-virtual wrapper over GetChecked, so callers get the TKZDBCheckbox override where there
    // is one.
    bool Checked() { return GetChecked(); }
    // The stored value, without evaluation.
    bool CheckedValue() const { return FChecked; }
    void SetChecked(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    void SetToDefaults() override;
    TRect GetForegroundRect() const override;
    void DrawForeGround(Canvas *canvas, TRect &OutRect) override;

protected:
    TKZCheckbox(TKZComponent *owner, const QString &className);
    // Starts true. For a plain box the "Checked" property defaults to true, so only an unchecked
    // box writes it; for TKZDBCheckbox it is never written.
    bool FChecked = true;

private:
    bool FTransparent = false;
};

// Checked or unchecked by a field or by two conditions.
class TKZDBCheckbox : public TKZCheckbox
{
public:
    explicit TKZDBCheckbox(TKZComponent *owner = nullptr);
    QString ClassName() const override { return QStringLiteral("TKZDBCheckbox"); }
    bool GetChecked() override;
    virtual bool UnChecked();
    const QString &Source() const { return FSource; }
    void SetSource(const QString &value);
    const QString &ConditionTrue() const { return FConditionTrue; }
    void SetConditionTrue(const QString &value);
    const QString &ConditionFalse() const { return FConditionFalse; }
    void SetConditionFalse(const QString &value);
    void SetToDefaults() override;
    TRect GetForegroundRect() const override;
    // TKZDBCheckbox overrides Draw itself, while TKZCheckbox overrides only DrawForeGround.
    void Draw(Canvas *canvas, TRect &OutRect, bool &AVisible) override;

private:
    QString FSource;
    // Their table defaults are non-empty, so both conditions are written to every template, even
    // when unchanged.
    QString FConditionTrue = QStringLiteral("TRUE");
    QString FConditionFalse = QStringLiteral("FALSE");
};

// Loads from templates but draws nothing.
class TKZBarcode : public TKZPrintable
{
public:
    // ShowText, Text, BarType and Angle are saved; TKZDBBarcode uses the same property table.
    explicit TKZBarcode(TKZComponent *owner = nullptr);
    QString ClassName() const override { return QStringLiteral("TKZBarcode"); }
    bool ShowText() const { return FShowText; }
    void SetShowText(bool value);
    const QString &Text() const { return FText; }
    void SetText(const QString &value);
    int32_t BarType() const { return FBarType; }
    void SetBarType(int32_t value);
    int32_t Angle() const { return FAngle; }
    void SetAngle(int32_t value);
    void SetToDefaults() override;

protected:
    TKZBarcode(TKZComponent *owner, const QString &className);

private:
    bool FShowText = false;
    QString FText;
    int32_t FBarType = 0;
    int32_t FAngle = 0;
};

// Adds only its class name; it is registered with the same property table as TKZBarcode.
class TKZDBBarcode : public TKZBarcode
{
public:
    explicit TKZDBBarcode(TKZComponent *owner = nullptr);
    QString ClassName() const override { return QStringLiteral("TKZDBBarcode"); }
};

// Carries only the printable properties: its table, like those of TKZDBChart, TKZRichText and
// TKZDBRichText, is PrintableTable with nothing added.
class TKZChart : public TKZPrintable
{
public:
    explicit TKZChart(TKZComponent *owner = nullptr);
    QString ClassName() const override { return QStringLiteral("TKZChart"); }

protected:
    TKZChart(TKZComponent *owner, const QString &className);
};

class TKZDBChart : public TKZChart
{
public:
    explicit TKZDBChart(TKZComponent *owner = nullptr);
    QString ClassName() const override { return QStringLiteral("TKZDBChart"); }
};

class TKZRichText : public TKZPrintable
{
public:
    explicit TKZRichText(TKZComponent *owner = nullptr);
    QString ClassName() const override { return QStringLiteral("TKZRichText"); }

protected:
    TKZRichText(TKZComponent *owner, const QString &className);
};

class TKZDBRichText : public TKZRichText
{
public:
    explicit TKZDBRichText(TKZComponent *owner = nullptr);
    QString ClassName() const override { return QStringLiteral("TKZDBRichText"); }
};

// Its table changes two printable defaults. BrushColor defaults to 15 and is never written.
// BackgroundColor defaults to "#FFFFFF" yet is still written every time, as colours always are.
class TKZShape : public TKZPrintable
{
public:
    explicit TKZShape(TKZComponent *owner = nullptr);
    QString ClassName() const override { return QStringLiteral("TKZShape"); }
    int32_t Shape() const { return FShape; }
    void SetShape(int32_t value);
    // Old shapes count their brush colour from entry 0 (15 is white).
    void SetBrushColor(int32_t value) override;
    // An empty background is stored as black.
    void SetBackgroundColor(const QString &value) override;
    void SetToDefaults() override;
    void DrawForeGround(Canvas *canvas, TRect &OutRect) override;
    void Draw(Canvas *canvas, TRect &OutRect, bool &AVisible) override;

private:
    // Saved as the integer "Shape", written only when nonzero.
    int32_t FShape = 0;
};

// Picture: embedded (SourceType 0), from a field (1), a file (2) or a file's icon (3).
class TKZImage : public TKZPrintable
{
public:
    explicit TKZImage(TKZComponent *owner = nullptr);
    QString ClassName() const override { return QStringLiteral("TKZImage"); }

    const QImage &Bitmap() const { return FBitmap; }
    // Mutable reference, so the picture can be changed in place without going through SetBitmap.
    QImage &Bitmap() { return FBitmap; }
    void SetBitmap(const QImage &value);
    int32_t SourceType() const { return FSourceType; }
    // Ignored by the picture classes whose source type is fixed.
    void SetSourceType(int32_t value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    bool Autosize() const { return FAutosize; }
    void SetAutosize(bool value);
    int32_t StretchQuality() const { return FStretchQuality; }
    void SetStretchQuality(int32_t value);
    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    const QString &Source() const { return FSource; }
    void SetSource(const QString &value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    // The property table maps values to identifiers by position in ImageTypeNames, starting with
    // itAutoDetect at 0.
    TKZImageType ImageType() const { return FImageType; }
    void SetImageType(TKZImageType value);

    // Copies a picture in and names it "(w x h)"; an empty one clears both.
    void AssignPic(const QImage &bmp);
    // Source type of the class, or -1 when the class lets it vary.
    virtual int FixedSourceType() const { return -1; }
    void SetToDefaults() override;
    void DrawForeGround(Canvas *canvas, TRect &OutRect) override;

protected:
    TKZImage(TKZComponent *owner, const QString &className);

private:
    QImage FBitmap;
    // Defaults to 0 where the class lets it vary. TKZDBImage, TKZFileImage and TKZFileIcon never
    // write Bitmap or SourceType, and their tables default SourceType to 1, 2 and 3.
    int32_t FSourceType = 0;
    bool FStretch = false;
    bool FAutosize = false;
    int32_t FStretchQuality = 0;
    bool FCenter = false;
    QString FSource;
    bool FTransparent = false;
    TKZImageType FImageType = itAutoDetect;
};

// Source type 1; its property table leaves out Bitmap and SourceType when saving.
class TKZDBImage : public TKZImage
{
public:
    explicit TKZDBImage(TKZComponent *owner = nullptr);
    QString ClassName() const override { return QStringLiteral("TKZDBImage"); }
    int FixedSourceType() const override { return 1; }
};

class TKZFileImage : public TKZImage
{
public:
    explicit TKZFileImage(TKZComponent *owner = nullptr);
    QString ClassName() const override { return QStringLiteral("TKZFileImage"); }
    int FixedSourceType() const override { return 2; }
};

// Source type 3. Besides leaving out Bitmap and SourceType, its table never writes Transparent and
// adds IconIndex.
class TKZFileIcon : public TKZImage
{
public:
    explicit TKZFileIcon(TKZComponent *owner = nullptr);
    QString ClassName() const override { return QStringLiteral("TKZFileIcon"); }
    int FixedSourceType() const override { return 3; }
    int32_t IconIndex() const { return FIconIndex; }
    void SetIconIndex(int32_t value);
    void SetToDefaults() override;

private:
    // -1 is also the table default, so only a set index is written.
    int32_t FIconIndex = -1;
};
