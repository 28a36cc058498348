/*
 * Builds three dialogs: a list of warnings, a password prompt, and export options. Each lays out
 * its widgets in code, wires its buttons to accept, reject and a help topic, shows the same topic
 * on F1, and finally fixes its size through FixDialogSize, which also passes the dialog to
 * ReplaceDialogButtons. TPassFrm checks the password in accept, through the Matches hook in Open
 * mode or by comparing both fields when a password is being set. TExpOptionsFrm copies the
 * ExportOptions reference into its controls at construction and writes back from accept: the page
 * range as soon as it passes its checks, everything else only once the cell steps are numbers too,
 * so Cancel leaves the options untouched.
 */
#include "shell/preview_dialogs.h"

#include "export/html_charset.h"
#include "shell/help.h"
#include "ui/kzbuttons.h"
#include "ui/prompt.h"
#include "ui/ui_string.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

TKZButton *NewButton(const QString &text, QWidget *parent)
{
    auto *button = new TKZButton(text, parent);
    button->setMinimumWidth(75);
    return button;
}

// Edits that refuse every printable key but digits.
void DigitsOnly(QLineEdit *edit)
{
    // The pattern also accepts an empty field; accept and TakePageRange handle empty text
    // themselves.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

void FixDialogSize(QDialog *dialog)
{
    // The dialog takes its layout's size hint and cannot be resized, so this must run after the
    // layout is filled, which is why each constructor calls it last.
    dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
    ReplaceDialogButtons(dialog);
}

void ShowHelpOnF1(QKeyEvent *event, const QString &topic)
{
    // Only shows the topic; callers still pass the key on to QDialog.
    if (event->key() == Qt::Key_F1)
        ShowHelpTopic(topic);
}

} // namespace

// ---- TRepWarnFrm ----

TRepWarnFrm::TRepWarnFrm(const QStringList &warnings, bool showWarnings, QWidget *parent)
    : QDialog(parent), ListBox1(new QListWidget(this)), CheckBox1(new QCheckBox(this)),
      HelpBtn(NewButton(UIStringOr(2, tr("&Help")), this)),
      Button1(NewButton(UIStringOr(40743, tr("&Cancel")), this)),
      IgnoreBtn(NewButton(UIStringOr(8, tr("&Ignore")), this))
{
    setObjectName(QStringLiteral("TRepWarnFrm"));
    setWindowTitle(UIStringOr(40742, tr("Report warnings")));
    CheckBox1->setText(UIString(40744));
    CheckBox1->setChecked(showWarnings);
    for (const QString &entry : warnings)
        ListBox1->addItem(WarningLine(entry));
    ListBox1->setMinimumSize(420, 180);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1);
    layout->addWidget(CheckBox1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(HelpBtn);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(IgnoreBtn);
    layout->addLayout(buttons);
    // Ignore is the default, so Enter accepts; Cancel rejects.
    IgnoreBtn->setDefault(true);
    connect(IgnoreBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this,
            [] { ShowHelpTopic(QStringLiteral("repwarnings")); });
    FixDialogSize(this);
}

QString TRepWarnFrm::WarningLine(const QString &entry)
{
    // The first three characters are the code and the rest its argument. "101foo" gives text 40712
    // formatted with "foo"; "000" gives text 40701; a numeric code not listed, such as "205x",
    // returns just "205" and drops the argument; an entry of two characters or fewer is taken
    // whole as the code.
    const QString code = entry.size() > 2 ? entry.left(3) : entry;
    const QString argument = entry.size() > 2 ? entry.mid(3) : QString();
    bool ok = false;
    const int number = code.toInt(&ok);
    if (ok) {
        switch (number) {
        case 0:
            return UIString(40701);
        case 1:
            return UIString(40702);
        case 2:
            return UIString(40703);
        case 100:
        case 101:
        case 102:
        case 103:
            return FormatUiText(UIString(40711 + number - 100), {argument});
        default:
            break;
        }
        return code;
    }
    // Expression warnings ("Object: message") carry their own text.
    return entry;
}

void TRepWarnFrm::MakeReadOnly()
{
    // Nothing can be ignored any more; the relabelled button still rejects.
    IgnoreBtn->hide();
    Button1->setText(UIStringOr(7, tr("&Close")));
}

void TRepWarnFrm::keyPressEvent(QKeyEvent *event)
{
    ShowHelpOnF1(event, QStringLiteral("repwarnings"));
    QDialog::keyPressEvent(event);
}

// ---- TPassFrm ----

TPassFrm::TPassFrm(Mode mode, QWidget *parent)
    : QDialog(parent), Label1(new QLabel(this)), Edit1(new QLineEdit(this)),
      Label2(new QLabel(this)), Edit2(new QLineEdit(this)), CheckBox1(new QCheckBox(this)),
      OkBtn(NewButton(QStringLiteral("OK"), this)),
      CancelBtn(NewButton(UIStringOr(1, tr("Cancel")), this)),
      HelpBtn(NewButton(UIStringOr(2, tr("&Help")), this)), m_mode(mode)
{
    setObjectName(QStringLiteral("TPassFrm"));
    setWindowTitle(UIString(20007));
    Label1->setText(UIString(20004) + QLatin1Char(':'));
    Label2->setText(UIString(20006));
    CheckBox1->setText(UIString(20016));
    Edit1->setEchoMode(QLineEdit::Password);
    Edit2->setEchoMode(QLineEdit::Password);
    auto *layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(Edit1, 0, 1);
    layout->addWidget(Label2, 1, 0);
    layout->addWidget(Edit2, 1, 1);
    layout->addWidget(CheckBox1, 2, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    layout->addLayout(buttons, 3, 0, 1, 2);
    Edit1->setMinimumWidth(180);
    // Only SetPassword mode shows the confirmation field and the protection check box.
    const bool setting = mode == Mode::SetPassword;
    Label2->setVisible(setting);
    Edit2->setVisible(setting);
    CheckBox1->setVisible(setting);
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &TPassFrm::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [this] {
        // A Tag of 1 picks the export topic; any other value picks service.
        ShowHelpTopic(Tag() == 1 ? QStringLiteral("export") : QStringLiteral("service"));
    });
    connect(CheckBox1, &QCheckBox::toggled, this, &TPassFrm::ProtectionToggled);
    // Run once so that, in SetPassword mode with the box unchecked, both fields and their labels
    // start disabled.
    ProtectionToggled(CheckBox1->isChecked());
    FixDialogSize(this);
}

void TPassFrm::ProtectionToggled(bool on)
{
    // In Open mode the single field stays enabled whatever the check box holds.
    if (m_mode != Mode::SetPassword)
        return;
    for (QWidget *w : {static_cast<QWidget *>(Label1), static_cast<QWidget *>(Edit1),
                       static_cast<QWidget *>(Label2), static_cast<QWidget *>(Edit2)})
        w->setEnabled(on);
}

void TPassFrm::accept()
{
    if (m_mode == Mode::Open) {
        // An unset Matches hook counts as a mismatch, so the dialog cannot be accepted in Open
        // mode.
        if (Matches && Matches(Edit1->text())) {
            QDialog::accept();
            return;
        }
        ShowErrorBox(UIString(171));
        // The wrong password goes, so that the next try starts on an empty field.
        Edit1->clear();
        Edit1->setFocus();
        return;
    }
    // With protection off the dialog accepts whatever the fields hold; with it on, an empty first
    // field gives message 171 and differing fields message 79.
    if (CheckBox1->isChecked() && Edit1->text().isEmpty()) {
        ShowErrorBox(UIString(171));
        return;
    }
    if (CheckBox1->isChecked() && Edit1->text() != Edit2->text()) {
        ShowErrorBox(UIString(79));
        return;
    }
    QDialog::accept();
}

void TPassFrm::keyPressEvent(QKeyEvent *event)
{
    ShowHelpOnF1(event, Tag() == 1 ? QStringLiteral("export") : QStringLiteral("service"));
    QDialog::keyPressEvent(event);
}

// ---- TExpOptionsFrm ----

TExpOptionsFrm::TExpOptionsFrm(ExportOptions &options, int expType, int pageCount, int currentPage,
                               QWidget *parent)
    : QDialog(parent), m_options(options), m_type(expType), m_pageCount(pageCount),
      m_currentPage(currentPage)
{
    setObjectName(QStringLiteral("TExpOptionsFrm"));
    setWindowTitle(UIString(20701));
    SeparatePagesCheck = new QCheckBox(UIString(40764), this);
    GrayScaleCheck = new QCheckBox(UIString(40766), this);
    EmailCheck = new QCheckBox(UIString(40765), this);

    VirtBox = new QGroupBox(UIString(20709), this);
    Label1 = new QLabel(UIString(20710), VirtBox);
    Edit1 = new QLineEdit(QString::number(options.ExportHorzCellDiff), VirtBox);
    Label2 = new QLabel(UIString(20711), VirtBox);
    Edit2 = new QLineEdit(QString::number(options.ExportVertCellDiff), VirtBox);
    auto *grid = new QGridLayout(VirtBox);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit2, 1, 1);

    FilePanel = new QWidget(this);
    Label3 = new QLabel(UIString(20702), FilePanel);
    EncodeEdit = new QComboBox(FilePanel);
    EncodeEdit->setEditable(true);
    // Typed names stay as the current text but are not added to the list.
    EncodeEdit->setInsertPolicy(QComboBox::NoInsert);
    EncodeEdit->addItems(HtmlEncodingNames());
    EncodeEdit->setCurrentText(options.ExportEncoding);
    // Empty means the system's own set; the field says which one that is.
    EncodeEdit->lineEdit()->setPlaceholderText(HtmlCharset(QString()).Name());
    SepGrp = new QGroupBox(UIString(20703), FilePanel);
    auto *sepLayout = new QGridLayout(SepGrp);
    for (int i = 0; i < 5; ++i) {
        SepBtn[i] = new QRadioButton(UIString(20704 + i), SepGrp);
        sepLayout->addWidget(SepBtn[i], i, 0);
    }
    SepEdit = new QLineEdit(SepGrp);
    // A custom separator is a single character.
    SepEdit->setMaxLength(1);
    sepLayout->addWidget(SepEdit, 4, 1);
    auto *fileLayout = new QGridLayout(FilePanel);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->addWidget(Label3, 0, 0);
    fileLayout->addWidget(EncodeEdit, 0, 1);
    fileLayout->addWidget(SepGrp, 1, 0, 1, 2);

    PicturePanel = new QWidget(this);
    GroupBox1 = new QGroupBox(UIString(40753), PicturePanel);
    RBtn1 = new QRadioButton(UIString(40754), GroupBox1);
    RBtn2 = new QRadioButton(UIString(40755), GroupBox1);
    RBtn3 = new QRadioButton(UIString(40756), GroupBox1);
    // Page fields take as many digits as the page count has: 120 pages allow 3 digits; a negative
    // count is treated as 0, allowing 1 digit.
    const int digits = QString::number(std::max(pageCount, 0)).size();
    Edit3 = new QLineEdit(QStringLiteral("1"), GroupBox1);
    Edit4 = new QLineEdit(QString::number(pageCount), GroupBox1);
    Edit3->setMaxLength(digits);
    Edit4->setMaxLength(digits);
    Label5 = new QLabel(UIString(40757), GroupBox1);
    auto *pages = new QGridLayout(GroupBox1);
    pages->addWidget(RBtn1, 0, 0, 1, 4);
    pages->addWidget(RBtn2, 1, 0, 1, 4);
    pages->addWidget(RBtn3, 2, 0);
    pages->addWidget(Edit3, 2, 1);
    pages->addWidget(Label5, 2, 2);
    pages->addWidget(Edit4, 2, 3);
    // All pages is the default range, so the page fields start disabled.
    RBtn1->setChecked(true);
    auto *pictureLayout = new QVBoxLayout(PicturePanel);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureLayout->addWidget(GroupBox1);
    pictureLayout->addWidget(GrayScaleCheck);

    for (QLineEdit *edit : {Edit1, Edit2, Edit3, Edit4})
        DigitsOnly(edit);

    SeparatePagesCheck->setChecked(options.ExportSeparatePages);
    GrayScaleCheck->setChecked(options.ExportGrayScale);
    EmailCheck->setChecked(options.ExportEmail);
    const QChar separator = options.ExportTextSeparator;
    // Tab and NUL select the first button; a character not listed selects the custom button and is
    // placed in its field.
    if (separator == QChar(9) || separator == QChar(0))
        SepBtn[0]->setChecked(true);
    else if (separator == QLatin1Char(' '))
        SepBtn[1]->setChecked(true);
    else if (separator == QLatin1Char(','))
        SepBtn[2]->setChecked(true);
    else if (separator == QLatin1Char(';'))
        SepBtn[3]->setChecked(true);
    else {
        SepBtn[4]->setChecked(true);
        SepEdit->setText(separator);
    }

    OkBtn = NewButton(QStringLiteral("OK"), this);
    CancelBtn = NewButton(UIStringOr(1, tr("Cancel")), this);
    HelpBtn = NewButton(UIStringOr(2, tr("&Help")), this);
    OkBtn->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FilePanel);
    layout->addWidget(PicturePanel);
    layout->addWidget(VirtBox);
    layout->addWidget(SeparatePagesCheck);
    layout->addWidget(EmailCheck);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    layout->addLayout(buttons);

    // Types 20 and up get the page-range panel, the others the file panel; the encoding shows only
    // for type 1 and the separator only for type 0.
    const bool picture = expType >= 20;
    FilePanel->setVisible(!picture);
    PicturePanel->setVisible(picture);
    Label3->setVisible(expType == 1);
    EncodeEdit->setVisible(expType == 1);
    SepGrp->setVisible(expType == 0);
    // The PDF keeps the report's colours: only its page range is chosen.
    GrayScaleCheck->setVisible(IsPictureExport(expType));

    connect(SepBtn[4], &QRadioButton::toggled, this, &TExpOptionsFrm::UpdateSeparatorEdit);
    connect(RBtn3, &QRadioButton::toggled, this, &TExpOptionsFrm::UpdatePageEdits);
    connect(OkBtn, &QPushButton::clicked, this, &TExpOptionsFrm::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [] { ShowHelpTopic(QStringLiteral("export")); });
    // Sets the initial enabled states; the visibility check in UpdateSeparatorEdit keeps focus
    // from moving while the dialog is being built.
    UpdateSeparatorEdit();
    UpdatePageEdits();
    FixDialogSize(this);
}

void TExpOptionsFrm::UpdateSeparatorEdit()
{
    const bool on = SepBtn[4]->isChecked();
    SepEdit->setEnabled(on);
    if (on && isVisible())
        SepEdit->setFocus();
}

void TExpOptionsFrm::UpdatePageEdits()
{
    const bool on = RBtn3->isChecked();
    Edit3->setEnabled(on);
    Edit4->setEnabled(on);
    // Picking a custom range moves the focus to the start page.
    if (on)
        Edit3->setFocus();
}

bool TExpOptionsFrm::TakePageRange()
{
    // With 10 pages: start "3" and end "" give 3 to 3; end "12" is refused with message 40794;
    // start "5" and end "2" are refused with message 40795.
    if (RBtn3->isChecked()) {
        if (Edit3->text().isEmpty()) {
            ShowPrompt(UIString(40793), PromptButtons::Ok, PromptIcon::None);
            Edit3->setFocus();
            return false;
        }
        const int start = Edit3->text().toInt();
        if (start > m_pageCount) {
            ShowPrompt(UIString(40794), PromptButtons::Ok, PromptIcon::None);
            Edit3->setFocus();
            return false;
        }
        const bool hasEnd = !Edit4->text().isEmpty();
        const int end = hasEnd ? Edit4->text().toInt() : start;
        if (hasEnd && end > m_pageCount) {
            ShowErrorBox(UIString(40794));
            Edit4->setFocus();
            return false;
        }
        if (end < start) {
            ShowPrompt(UIString(40795), PromptButtons::Ok, PromptIcon::None);
            Edit3->setFocus();
            return false;
        }
        // Written here, before accept checks the cell steps, so a later refusal leaves the new
        // range in the options.
        m_options.ExportPageStart = start;
        m_options.ExportPageEnd = end;
    } else if (RBtn2->isChecked()) {
        m_options.ExportPageStart = m_currentPage;
        m_options.ExportPageEnd = m_currentPage;
    } else {
        m_options.ExportPageStart = 1;
        m_options.ExportPageEnd = m_pageCount;
    }
    return true;
}

void TExpOptionsFrm::accept()
{
    if (!TakePageRange())
        return;
    // A cell step that is not a number is refused as the conversion fails.
    for (QLineEdit *edit : {Edit1, Edit2}) {
        bool ok = false;
        // Empty text or a value outside the int range also fails the conversion.
        edit->text().toInt(&ok);
        if (!ok) {
            ShowErrorBox(QStringLiteral("'%1' is not a valid integer value.").arg(edit->text()));
            edit->setFocus();
            return;
        }
    }
    m_options.ExportSeparatePages = SeparatePagesCheck->isChecked();
    m_options.ExportEmail = EmailCheck->isChecked();
    m_options.ExportHorzCellDiff = Edit1->text().toInt();
    m_options.ExportVertCellDiff = Edit2->text().toInt();
    // Only the text-with-encoding type keeps an encoding; it is trimmed and may be left empty.
    if (m_type == 1)
        m_options.ExportEncoding = EncodeEdit->currentText().trimmed();
    if (IsPictureExport(m_type))
        m_options.ExportGrayScale = GrayScaleCheck->isChecked();
    // Only type 0 changes the separator. A custom button with a blank field falls back to tab, so
    // a lone space typed there becomes a tab.
    if (m_type == 0) {
        if (SepBtn[1]->isChecked())
            m_options.ExportTextSeparator = QLatin1Char(' ');
        else if (SepBtn[2]->isChecked())
            m_options.ExportTextSeparator = QLatin1Char(',');
        else if (SepBtn[3]->isChecked())
            m_options.ExportTextSeparator = QLatin1Char(';');
        else if (SepBtn[4]->isChecked() && !SepEdit->text().trimmed().isEmpty())
            m_options.ExportTextSeparator = SepEdit->text().front();
        else
            m_options.ExportTextSeparator = QChar(9);
    }
    QDialog::accept();
}

void TExpOptionsFrm::keyPressEvent(QKeyEvent *event)
{
    ShowHelpOnF1(event, QStringLiteral("export"));
    QDialog::keyPressEvent(event);
}
