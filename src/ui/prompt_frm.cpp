/*
 * TPromptFrm creates every child of the message box in its constructor at fixed design sizes. It
 * then shows or hides the buttons, the icon, the check box with its note and the help button
 * according to the request. AdjustAll sets the caption and calls LayOut, which sizes the message
 * label, centres the visible buttons under it, grows the dialog where the text needs more height
 * and fixes the final size. AdjustAll may run LayOut a second time with two line breaks prepended.
 * Button clicks end the dialog through Finish with a ModalResult, and Answer turns that result
 * into a PromptResult.
 */
#include "ui/prompt_frm.h"

#include "ui/kzbuttons.h"
#include "ui/prompt.h"
#include "ui/tool_glyphs.h"
#include "ui/ui_string.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <cmath>

namespace {

// Client size before layout. LayOut keeps DesignHeight as the minimum height and derives the
// buttons' top from it.
constexpr int DesignWidth = 353;
constexpr int DesignHeight = 143;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;
// Side of each picture label; the standard icon is rendered at 32 pixels inside it.
constexpr int PictureSize = 33;

QLabel *NewPicture(QWidget *parent, QStyle::StandardPixmap which)
{
    auto *picture = new QLabel(parent);
    picture->setPixmap(QApplication::style()->standardIcon(which).pixmap(32, 32));
    picture->setGeometry(TPromptFrm::Margin, TPromptFrm::Margin, PictureSize, PictureSize);
    // Every picture starts hidden. The constructor shows at most one, and AdjustAll tests which
    // one is visible to decide where the label starts.
    picture->hide();
    return picture;
}

TKZButton *NewButton(QWidget *parent, const QString &caption, int width, int height)
{
    auto *button = new TKZButton(caption, parent);
    button->resize(width, height);
    return button;
}

} // namespace

TPromptFrm::TPromptFrm(int Buttons, int Icon, const QString &HelpTopic, int CheckID_,
                       QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TPromptFrm"));
    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    Label1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    PromptImage = NewPicture(this, QStyle::SP_MessageBoxQuestion);
    ExclamImage = NewPicture(this, QStyle::SP_MessageBoxWarning);
    InfImage = NewPicture(this, QStyle::SP_MessageBoxInformation);
    ErrImage = NewPicture(this, QStyle::SP_MessageBoxCritical);
    // Buttons sit 12 pixels above the bottom of the design height: 143 - 25 - 12 = 106. Their x
    // positions are set later by LayOut.
    const int buttonTop = DesignHeight - ButtonHeight - 12;
    YesBtn = NewButton(this, UIStringOr(5, tr("&Yes")), ButtonWidth, ButtonHeight);
    NoBtn = NewButton(this, UIStringOr(6, tr("&No")), ButtonWidth, ButtonHeight);
    CancelBtn = NewButton(this, UIStringOr(1, tr("Cancel")), ButtonWidth, ButtonHeight);
    for (TKZButton *b : {YesBtn, NoBtn, CancelBtn})
        b->move(b->x(), buttonTop);
    CancelBtn->hide();
    CopyBtn = NewButton(this, QString(), 22, 22);
    HelpBtn = NewButton(this, QString(), 22, 22);
    CopyBtn->SetGlyph(ToolGlyphStrip(ToolGlyph::Copy));
    HelpBtn->SetGlyph(ToolGlyphStrip(ToolGlyph::Help));
    CopyBtn->setToolTip(UIString(514));
    HelpBtn->setToolTip(WithoutAccelerator(UIString(2)));
    Check = new QCheckBox(this);
    Check->hide();
    Label2 = new QLabel(this);
    Label2->hide();
    resize(DesignWidth, DesignHeight);

    // Esc clicks m_cancelButton. That is No for the YesNo set, Cancel wherever Cancel shows, and
    // the single OK button for the OK set.
    m_cancelButton = NoBtn;
    switch (Buttons) {
    case PromptButtons::OkCancel:
        // The Yes button doubles as OK here; its click handler reports mrOk because its caption
        // then reads OK.
        YesBtn->setText(QStringLiteral("OK"));
        NoBtn->hide();
        CancelBtn->show();
        m_cancelButton = CancelBtn;
        break;
    case PromptButtons::YesNoCancel:
        CancelBtn->show();
        m_cancelButton = CancelBtn;
        // A third button needs more room, so the design width becomes 353 + 75/2 = 390 before
        // layout.
        resize(width() + ButtonWidth / 2, height());
        break;
    case PromptButtons::YesNo:
        break;
    default:
        YesBtn->setText(QStringLiteral("OK"));
        NoBtn->hide();
        m_cancelButton = YesBtn;
        // m_okOnly makes the Yes button answer mrOk whatever its caption.
        m_okOnly = true;
        break;
    }
    YesBtn->setDefault(true);
    YesBtn->setFocus();
    switch (Icon) {
    case PromptIcon::Question:
        PromptImage->show();
        break;
    case PromptIcon::Warning:
        ExclamImage->show();
        break;
    case PromptIcon::Information:
        InfImage->show();
        break;
    case PromptIcon::Error:
        ErrImage->show();
        break;
    default:
        break;
    }
    // The check box and its bracketed note appear only for a positive CheckID; zero or a negative
    // value leaves both hidden and CheckID at 0.
    if (CheckID_ > 0) {
        Check->setText(UIString(193));
        Label2->setText(QLatin1Char('(') + UIString(14) + QLatin1Char(')'));
        Check->show();
        Label2->show();
        CheckID = CheckID_;
    }
    // A topic made only of blanks counts as none, so neither the help button nor F1 offers help.
    HelpTopicID = HelpTopic.trimmed();
    HelpBtn->setVisible(!HelpTopicID.isEmpty());
    // The label starts right of the picture column at 33 + 3*8 = 57 pixels. AdjustAll moves it to
    // the margin when no picture shows.
    Label1->move(PictureSize + 3 * Margin, 16);

    connect(YesBtn, &QPushButton::clicked, this,
            [this] { Finish(m_okOnly || YesBtn->text() == QLatin1String("OK") ? mrOk : mrYes); });
    connect(NoBtn, &QPushButton::clicked, this, [this] { Finish(mrNo); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { Finish(mrCancel); });
    connect(CopyBtn, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(Label1->text()); });
    connect(HelpBtn, &QPushButton::clicked, this, [this] { ShowPromptHelp(HelpTopicID); });
    for (TKZButton *b : {YesBtn, NoBtn, CancelBtn, CopyBtn, HelpBtn})
        StyleDialogButton(*b);
}

void TPromptFrm::Finish(int result)
{
    // done stores the result code and ends the exec loop started in ShowPromptDialog.
    done(result);
}

int TPromptFrm::Answer() const
{
    // Every result other than Cancel, Ok or Yes maps to No. That includes 0, which QDialog sets
    // when the window is closed without a button.
    switch (result()) {
    case mrCancel:
        return PromptResult::Cancel;
    case mrOk:
        return PromptResult::Ok;
    case mrYes:
        return PromptResult::Yes;
    default:
        return PromptResult::No;
    }
}

void TPromptFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Clicking the button runs the same handler as a mouse click, instead of QDialog's own Esc
        // handling.
        m_cancelButton->click();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        CopyBtn->click();
        return;
    }
    // F1 is consumed only when there is a topic; otherwise it goes on to QDialog.
    if (event->key() == Qt::Key_F1 && !HelpTopicID.isEmpty()) {
        ShowPromptHelp(HelpTopicID);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TPromptFrm::AdjustAll(const QString &Title, const QString &Mes)
{
    setWindowTitle(Title);
    // Any shown picture keeps the label in the column after it; with no picture the label moves to
    // the left margin.
    const bool picture = !PromptImage->isHidden() || !ExclamImage->isHidden() ||
                         !InfImage->isHidden() || !ErrImage->isHidden();
    if (!picture)
        Label1->move(Margin, Label1->y());
    LayOut(Mes);
    // The first line of the message, up to the first CR or LF.
    const QString firstLine = Mes.section(QLatin1Char('\r'), 0, 0).section(QLatin1Char('\n'), 0, 0);
    // The width left between the label's left edge and the copy and help buttons in the top-right
    // corner.
    const int room = CopyBtn->x() - (HelpBtn->isHidden() ? 0 : HelpBtn->width()) - Label1->x();
    // If the label starts above the bottom of the copy button and its first line is wider than
    // that room, the text would run under the buttons. The layout is then redone with two leading
    // line breaks, which push the text down by two rows.
    if (Label1->y() < CopyBtn->y() + CopyBtn->height() && !firstLine.isEmpty() &&
        fontMetrics().horizontalAdvance(firstLine) > room)
        LayOut(QStringLiteral("\r\r") + Mes);
}

void TPromptFrm::LayOut(const QString &Mes)
{
    const int m = Margin;
    const int bw = NoBtn->width();
    const QFontMetrics metrics = Label1->fontMetrics();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The widest label allowed: the screen width less the label's left offset, taken on both
    // sides.
    const int widest = screen.width() - 2 * Label1->x();
    const bool all = !YesBtn->isHidden() && !NoBtn->isHidden() && !CancelBtn->isHidden();
    // a is the least client width: three button widths, or four when all three buttons show. For
    // example, 3*75 = 225 or 4*75 = 300.
    int a = (all ? 4 : 3) * CancelBtn->width();
    if (!Check->isHidden()) {
        // The check box and its note each widen a where they need more room, with a margin on both
        // sides.
        Check->resize(metrics.horizontalAdvance(Check->text()) + 2 * m + 20,
                      Check->sizeHint().height());
        a = std::max(a, Check->width() + 2 * m);
        Label2->adjustSize();
        a = std::max(a, Label2->width() + 2 * m);
    }
    // h is the height of one text row, measured on a capital I.
    const int h = metrics.boundingRect(QStringLiteral("I")).height();
    QString text = Mes;
    // CRLF is replaced before a lone CR, so a CRLF pair yields one line break, not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Label1->setText(text);
    auto wrapped = [&](int width) {
        return metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
    };
    // The label first takes its text unwrapped, one row per line of the message.
    const QStringList lines = text.split(QLatin1Char('\n'));
    int naturalWidth = 0;
    for (const QString &line : lines)
        naturalWidth = std::max(naturalWidth, metrics.horizontalAdvance(line));
    const bool singleLine = lines.size() == 1;
    int labelWidth = std::min(widest, naturalWidth);
    // A single line is one row high; several lines take their wrapped height at the chosen width.
    int labelHeight = singleLine ? h : wrapped(labelWidth).height();
    // Only text wider than 1.8 times a is reshaped; with a = 225, lines up to 405 pixels keep
    // their natural width.
    if (labelWidth > 1.8 * a) {
        if (singleLine) {
            // A single long line gets 1.8*a (405 for a = 225). Its height grows to 1.8 rows plus
            // one row, for example 16*1.8 + 16 = 44, or more where the wrapped text needs it.
            labelWidth = int(std::lround(1.8 * a));
            // At least what the wrapped text needs, so that no line is cut off.
            labelHeight = std::max(int(labelHeight * 1.8) + h, wrapped(labelWidth).height());
        } else {
            // For several lines, the width becomes the average width per output row. A line counts
            // as one row, or w/labelWidth + 1 rows when wider than the label, and an empty line
            // counts as the width of a space. For example, lines of 600 and 100 at labelWidth 600
            // give a total of 700 over 2 rows, so the width is 350 + 10 = 360.
            int total = 0;
            int count = 0;
            for (const QString &line : lines) {
                const int w = std::max(metrics.horizontalAdvance(line),
                                       metrics.horizontalAdvance(QLatin1Char(' ')));
                total += w;
                count += w > labelWidth ? w / labelWidth + 1 : 1;
            }
            labelWidth = std::max(a, int(std::lround(double(total) / count)) + 10);
            labelHeight = wrapped(labelWidth).height();
        }
    }
    // Advances are fractional: without a pixel or two of slack the label
    // wraps its last word onto a row that the height above has no room for.
    labelWidth = std::min(widest, labelWidth + 2);
    // heightForWidth takes over where the label itself needs more height than was computed.
    labelHeight = std::max(labelHeight, Label1->heightForWidth(labelWidth));
    Label1->resize(labelWidth, labelHeight);
    // The client width is the label's right edge plus a margin, but never less than a.
    int clientWidth = std::max(a, Label1->x() + labelWidth + m);
    const int top = DesignHeight - ButtonHeight - 12;
    // Buttons go back to the design top first, because LayOut may run twice and would otherwise
    // add d twice.
    for (TKZButton *b : {YesBtn, NoBtn, CancelBtn})
        b->move(b->x(), top);
    const bool cancel = !CancelBtn->isHidden();
    const bool no = !NoBtn->isHidden();
    if (cancel && no) {
        // With three buttons, No is centred, and Yes and Cancel sit one button width plus 3
        // margins (24 pixels) to either side of it.
        NoBtn->move(clientWidth / 2 - bw / 2, top);
        YesBtn->move(NoBtn->x() - bw - 3 * m, top);
        CancelBtn->move(NoBtn->x() + bw + 3 * m, top);
    } else if (cancel || no) {
        // With two buttons, they sit symmetrically about the centre with a gap of 6 margins, which
        // is 48 pixels.
        YesBtn->move(clientWidth / 2 - bw - 3 * m, top);
        (cancel ? CancelBtn : NoBtn)->move(clientWidth / 2 + 3 * m, top);
    } else {
        YesBtn->move(clientWidth / 2 - bw / 2, top);
    }
    int clientHeight = DesignHeight;
    // d is how far the label reaches past a point 3 margins above the buttons. For example, a
    // label 120 high with buttons at 106 gives 120 - (106 - 24) = 38, so the dialog grows by 38
    // and the buttons move down by 38.
    const int d = labelHeight - (YesBtn->y() - 3 * m);
    if (d > 0) {
        clientHeight += d;
        for (TKZButton *b : {YesBtn, NoBtn, CancelBtn})
            b->move(b->x(), b->y() + d);
    }
    // The label is centred vertically in the space above the buttons.
    Label1->move(Label1->x(), YesBtn->y() / 2 - labelHeight / 2);
    if (!Check->isHidden()) {
        // The check box goes under the buttons; an x left of the margin becomes two margins (16
        // pixels).
        Check->move(Check->x() < m ? 2 * m : Check->x(), YesBtn->y() + ButtonHeight + m);
        clientHeight += 4 * m;
        if (!Label2->isHidden()) {
            Label2->move(Check->x() + 18, Check->y() + Check->height());
            clientHeight += 2 * m;
        }
    }
    // The copy button sits in the top-right corner, 4 pixels from the top, and the help button
    // sits directly to its left.
    CopyBtn->move(clientWidth - CopyBtn->width() - m, 4);
    HelpBtn->move(CopyBtn->x() - HelpBtn->width(), 4);
    const int room = CopyBtn->x() - (HelpBtn->isHidden() ? 0 : HelpBtn->width()) - Label1->x();
    // A single line narrower than the room beside the corner buttons is centred horizontally.
    if (singleLine && labelWidth < room)
        Label1->move(clientWidth / 2 - labelWidth / 2, Label1->y());
    // setFixedSize stops the user from resizing the dialog; it is also the size PlaceOver later
    // centres.
    setFixedSize(clientWidth, clientHeight);
}
