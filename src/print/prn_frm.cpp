/*
 * Builds the program's own print dialog and the prompt shown when the printer changed, with the
 * checks behind them. TPrnFrm collects the page choice, copies, collation and print mode. Input()
 * snapshots the widgets into a PrnFrmInput, and CheckPrnFrmInput validates that snapshot without
 * touching widgets. accept() closes the dialog only when the check passes; otherwise it shows the
 * message and focuses the field at fault. PrnFrmPageRange turns an accepted input into first and
 * last pages. MissingOnPrinter lists which of the report's paper size, paper source and duplex the
 * current printer cannot supply, for the prompt.
 */
#include "print/prn_frm.h"

#include "print/printer.h"
#include "ui/kzbuttons.h"
#include "ui/prompt.h"
#include "ui/ui_string.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QLineEdit *NewPageField(int pageCount, const QString &value, QWidget *parent)
{
    auto *field = new QLineEdit(value, parent);
    // Only as many digits as the page count has.
    field->setMaxLength(int(QString::number(pageCount).size()));
    field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), field));
    const int digit = field->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // The width fits one more digit than maxLength plus 16 pixels of frame: 250 pages allow 3
    // digits and give a width of 4 digit advances plus 16.
    field->setFixedWidth(digit * (field->maxLength() + 1) + 16);
    return field;
}

QDialogButtonBox *NewOkCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    // OK is the default button, so Enter also goes through accept() and its checks.
    ok->setDefault(true);
    buttons->addButton(UIStringOr(1, "Cancel"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QString MissingLine(const QString &what)
{
    // Each missing feature becomes an indented line ending with a full stop.
    return QStringLiteral("  ") + what + QLatin1Char('.');
}

} // namespace

// The checks run in a fixed order and the first failure wins. For a range, From must be given and
// within the page count. To may be empty, but when given it must be within the count and not below
// From. Copies are checked whatever the page choice. With 10 pages, From 4 and To 2 gives 40795 on
// From; From 12 gives 40794 on From.
std::optional<PrnFrmProblem> CheckPrnFrmInput(const PrnFrmInput &input)
{
    if (input.Pages == PrnPages::Range) {
        if (input.From.isEmpty())
            return PrnFrmProblem{40793, PrnField::From};
        const int from = input.From.toInt();
        if (from > input.PageCount)
            return PrnFrmProblem{40794, PrnField::From};
        if (!input.To.isEmpty()) {
            const int to = input.To.toInt();
            if (to > input.PageCount)
                return PrnFrmProblem{40794, PrnField::To};
            if (to < from)
                return PrnFrmProblem{40795, PrnField::From};
        }
    }
    if (input.Copies <= 0)
        return PrnFrmProblem{40794, PrnField::Copies};
    return std::nullopt;
}

// All gives 1..PageCount, Current gives the given page twice, and Range gives From..To with an
// empty To meaning From alone: "5" and "" give 5..5. The texts are converted unchecked, so this
// belongs after CheckPrnFrmInput has passed.
std::pair<int, int> PrnFrmPageRange(const PrnFrmInput &input, int currentPage)
{
    switch (input.Pages) {
    case PrnPages::All:
        return {1, input.PageCount};
    case PrnPages::Current:
        return {currentPage, currentPage};
    case PrnPages::Range:
        break;
    }
    const int from = input.From.toInt();
    return {from, input.To.isEmpty() ? from : input.To.toInt()};
}

TPrnFrm::TPrnFrm(const QString &printerName, int pageCount, int currentPage, bool stretchPrint,
                 QWidget *parent)
    : QDialog(parent), m_pageCount(std::max(1, pageCount)), m_currentPage(currentPage)
{
    setObjectName(QStringLiteral("PrnFrm"));
    setWindowTitle(WithoutAccelerator(UIStringOr(40751, "Print")));

    auto *printerRow = new QHBoxLayout;
    printerRow->addWidget(new QLabel(UIStringOr(40752, "Printer:"), this));
    auto *name = new QLabel(printerName, this);
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    printerRow->addWidget(name, 1);

    auto *pages = new QGroupBox(UIStringOr(40753, "Pages"), this);
    AllRadio = new QRadioButton(UIStringOr(40754, "&All"), pages);
    CurrentRadio = new QRadioButton(UIStringOr(40755, "&Current page"), pages);
    RangeRadio = new QRadioButton(UIStringOr(40756, "&Pages from"), pages);
    // The range fields start at 1 and at the last page, and stay disabled until the range choice
    // is made.
    FromEdit = NewPageField(m_pageCount, QStringLiteral("1"), pages);
    ToEdit = NewPageField(m_pageCount, QString::number(m_pageCount), pages);
    AllRadio->setChecked(true);
    auto *range = new QHBoxLayout;
    range->addWidget(RangeRadio);
    range->addWidget(FromEdit);
    range->addWidget(new QLabel(UIStringOr(40757, "to"), pages));
    range->addWidget(ToEdit);
    range->addStretch(1);
    auto *pagesLayout = new QVBoxLayout(pages);
    pagesLayout->addWidget(AllRadio);
    pagesLayout->addWidget(CurrentRadio);
    pagesLayout->addLayout(range);

    auto *copies = new QGroupBox(UIStringOr(40758, "Copies"), this);
    CopiesLabel = new QLabel(UIStringOr(40759, "Number of copies:"), copies);
    CopiesEdit = new QSpinBox(copies);
    CopiesEdit->setRange(1, 9999);
    CopiesEdit->setValue(1);
    CollateCheck = new QCheckBox(UIStringOr(40775, "Collate"), copies);
    auto *copiesLayout = new QGridLayout(copies);
    copiesLayout->addWidget(CopiesLabel, 0, 0);
    copiesLayout->addWidget(CopiesEdit, 0, 1);
    copiesLayout->addWidget(CollateCheck, 1, 0, 1, 2);

    auto *mode = new QGroupBox(UIStringOr(40760, "Print mode"), this);
    StretchRadio = new QRadioButton(UIStringOr(40761, "Stretch the page picture"), mode);
    OwnDrawingRadio = new QRadioButton(UIStringOr(40762, "Let the objects draw themselves"), mode);
    (stretchPrint ? StretchRadio : OwnDrawingRadio)->setChecked(true);
    ModeLabel = new QLabel(mode);
    ModeLabel->setWordWrap(true);
    auto *modeLayout = new QVBoxLayout(mode);
    modeLayout->addWidget(StretchRadio);
    modeLayout->addWidget(OwnDrawingRadio);
    modeLayout->addWidget(ModeLabel);

    auto *groups = new QHBoxLayout;
    groups->addWidget(pages, 1);
    groups->addWidget(copies);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(printerRow);
    layout->addLayout(groups);
    layout->addWidget(mode);
    layout->addWidget(NewOkCancel(this));
    // The dialog keeps the size its contents need and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ReplaceDialogButtons(this);

    // Each toggle updates the range fields; toggled fires for both the button losing and the
    // button gaining the check.
    for (QRadioButton *choice : {AllRadio, CurrentRadio, RangeRadio})
        connect(choice, &QRadioButton::toggled, this, [this] { UpdateRangeFields(); });
    // Only StretchRadio is connected, since in this two-button group its toggle also covers the
    // other button.
    connect(StretchRadio, &QRadioButton::toggled, this, [this] { UpdateModeText(); });
    // The initial checks were set before these connections, so the dependent state is computed
    // once here.
    UpdateRangeFields();
    UpdateModeText();
}

void TPrnFrm::EnableCopies(bool canCopy, bool canCollate)
{
    CopiesEdit->setEnabled(canCopy);
    CopiesLabel->setEnabled(canCopy);
    // Collation is offered only for more than one page, on top of what the caller allows.
    CollateCheck->setEnabled(canCollate && m_pageCount > 1);
}

PrnFrmInput TPrnFrm::Input() const
{
    PrnFrmInput input;
    input.Pages = RangeRadio->isChecked()     ? PrnPages::Range
                  : CurrentRadio->isChecked() ? PrnPages::Current
                                              : PrnPages::All;
    input.From = FromEdit->text();
    input.To = ToEdit->text();
    // A disabled copies box counts as one copy, whatever value it shows.
    input.Copies = CopiesEdit->isEnabled() ? CopiesEdit->value() : 1;
    input.PageCount = m_pageCount;
    return input;
}

int TPrnFrm::Copies() const
{
    return Input().Copies;
}

bool TPrnFrm::Collate() const
{
    // A disabled collate box likewise counts as off.
    return CollateCheck->isEnabled() && CollateCheck->isChecked();
}

bool TPrnFrm::StretchPrint() const
{
    return StretchRadio->isChecked();
}

void TPrnFrm::accept()
{
    if (const auto problem = CheckPrnFrmInput(Input())) {
        ShowErrorBox(UIString(problem->MessageId));
        // The field named by the problem gets the focus; anything other than From or To means the
        // copies box.
        QWidget *field = CopiesEdit;
        if (problem->Field == PrnField::From)
            field = FromEdit;
        else if (problem->Field == PrnField::To)
            field = ToEdit;
        field->setFocus();
        return;
    }
    QDialog::accept();
}

void TPrnFrm::UpdateRangeFields()
{
    // From and To are editable only while the range choice is checked; their texts are kept when
    // disabled.
    const bool range = RangeRadio->isChecked();
    FromEdit->setEnabled(range);
    ToEdit->setEnabled(range);
}

void TPrnFrm::UpdateModeText()
{
    // The explanation follows the mode choice, updated through the StretchRadio connection.
    ModeLabel->setText(
        StretchRadio->isChecked()
            ? UIStringOr(40791, "The page is printed as a picture stretched to the printer's page.")
            : UIStringOr(40792, "Every object draws itself at the printer's resolution."));
}

TPrnPromptFrm::TPrnPromptFrm(bool printerNameChanged, const QStringList &missing, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PrnPromptFrm"));
    setWindowTitle(UIStringOr(40800, "Printer changed"));
    TextLabel =
        new QLabel(UIStringOr(58, "The printer has changed. The report will be formatted again "
                                  "for the new printer. Continue?"),
                   this);
    TextLabel->setWordWrap(true);
    ApplyCheck = new QCheckBox(
        UIStringOr(40776, "Apply the report's paper settings to the new printer"), this);
    // The apply check is shown, and checked by default, only when the printer's name changed.
    ApplyCheck->setVisible(printerNameChanged);
    ApplyCheck->setChecked(printerNameChanged);
    MissingLabel = new QLabel(this);
    // The missing list appears under its heading only when it has entries; otherwise the label is
    // hidden.
    if (!missing.isEmpty())
        MissingLabel->setText(UIStringOr(157, "The new printer does not offer:") +
                              QLatin1Char('\n') + missing.join(QLatin1Char('\n')));
    MissingLabel->setVisible(!missing.isEmpty());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TextLabel);
    layout->addWidget(ApplyCheck);
    layout->addWidget(MissingLabel);
    layout->addWidget(NewOkCancel(this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ReplaceDialogButtons(this);
}

QStringList MissingOnPrinter(TPrinter &printer, const QString &paperSizeName,
                             const QString &paperSourceName, int duplexMode)
{
    QStringList lines;
    // Empty names and duplex 0 are not checked. Papers are looked up with FindPaper's matching,
    // including a same-size standard paper, and bins by name or display text without case.
    // DuplexSupported reads the queue first if it was not read yet.
    if (!paperSizeName.isEmpty() && !printer.FindPaper(paperSizeName))
        lines << MissingLine(
            FormatUiText(UIStringOr(40798, "the paper size \"%s\""), {paperSizeName}));
    if (!paperSourceName.isEmpty() && !printer.FindBin(paperSourceName))
        lines << MissingLine(
            FormatUiText(UIStringOr(40799, "the paper source \"%s\""), {paperSourceName}));
    if (duplexMode > 0 && !printer.DuplexSupported())
        lines << MissingLine(UIStringOr(40013, "Duplex printing") + QStringLiteral(": ") +
                             UIStringOr(40797, "not supported"));
    return lines;
}
