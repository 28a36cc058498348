/*
 * Three small modal dialogs share one pattern. Their widgets are created in the member
 * initialisers and placed in a box or grid layout with a centred OK/Cancel row. OK is the default
 * button, and Furnish runs last. TEnterFrm filters key presses on its edit for numbers-only input,
 * and TListFrm enables OK on a click and accepts on a double click. TFileFrm takes a file name
 * that is typed or browsed, or a choice from a fixed list, and its accept refuses a typed name of
 * a file that does not exist.
 */
#include "ui/small_dialogs.h"

#include "ui/file_dialogs.h"
#include "ui/kzbuttons.h"
#include "ui/prompt.h"
#include "ui/ui_string.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QVBoxLayout>

namespace {

QHBoxLayout *ButtonRow(TKZButton *ok, TKZButton *cancel)
{
    auto *row = new QHBoxLayout;
    // Stretches on both sides keep the two buttons together in the middle of the row.
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addStretch();
    return row;
}

// Modal, fixed in size, with the program's own buttons.
void Furnish(QDialog *dialog)
{
    dialog->setModal(true);
    // Furnish needs the layout already installed, since it uses dialog->layout(). SetFixedSize
    // makes the dialog take its layout's size and stops resizing.
    dialog->layout()->setSizeConstraint(QLayout::SetFixedSize);
    ReplaceDialogButtons(dialog);
}

} // namespace

TEnterFrm::TEnterFrm(QWidget *parent)
    : QDialog(parent), Label1(new QLabel(this)), Edit1(new QLineEdit(this)),
      Label2(new QLabel(this)), OkBtn(new TKZButton(QStringLiteral("OK"), this)),
      CancelBtn(new TKZButton(UIStringOr(1, tr("Cancel")), this))
{
    Label2->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addWidget(Label1);
    layout->addWidget(Edit1);
    layout->addLayout(ButtonRow(OkBtn, CancelBtn));
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The filter lets eventFilter see the edit's key presses before the edit handles them.
    Edit1->installEventFilter(this);
    Furnish(this);
}

void TEnterFrm::SetNumbersOnly(bool value)
{
    m_numbersOnly = value;
}

bool TEnterFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the edit are checked, and only in numbers-only mode. Keys with no text,
    // such as the arrows or Delete, pass through, and so does Backspace.
    if (watched == Edit1 && m_numbersOnly && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        if (!text.isEmpty() && key->key() != Qt::Key_Backspace) {
            const QChar c = text.front();
            // Allowed are the digits 0 to 9 and the first character of the current locale's
            // decimal point; any other key is swallowed by returning true. In a German locale, for
            // example, ',' passes and '.' does not.
            const bool allowed =
                c.unicode() <= 255 && (c.isDigit() || c == QLocale().decimalPoint().front());
            if (!allowed)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TListFrm::TListFrm(QWidget *parent)
    : QDialog(parent), Label1(new QLabel(this)), ListBox1(new QListWidget(this)),
      OkBtn(new TKZButton(QStringLiteral("OK"), this)),
      CancelBtn(new TKZButton(UIStringOr(1, tr("Cancel")), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(ListBox1);
    layout->addLayout(ButtonRow(OkBtn, CancelBtn));
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // A click on any item enables OK; a double click accepts at once.
    connect(ListBox1, &QListWidget::itemClicked, this, [this] { OkBtn->setEnabled(true); });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    Furnish(this);
}

TFileFrm::TFileFrm(QWidget *parent)
    : QDialog(parent), Label1(new QLabel(this)), FileEdit(new QComboBox(this)),
      BrowseBtn(new TKZButton(QStringLiteral("..."), this)),
      OkBtn(new TKZButton(QStringLiteral("OK"), this)),
      CancelBtn(new TKZButton(UIStringOr(1, tr("Cancel")), this))
{
    setWindowTitle(UIString(20451));
    Label1->setText(UIString(20452));
    Label1->setWordWrap(true);
    FileEdit->setEditable(true);
    FileEdit->setMinimumWidth(320);
    auto *layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0, 1, 2);
    layout->addWidget(FileEdit, 1, 0);
    layout->addWidget(BrowseBtn, 1, 1);
    layout->addLayout(ButtonRow(OkBtn, CancelBtn), 2, 0, 1, 2);
    OkBtn->setDefault(true);
    // OK starts disabled until a name is typed or browsed, or a list is set.
    OkBtn->setEnabled(false);
    connect(FileEdit, &QComboBox::editTextChanged, this, &TFileFrm::UpdateOk);
    connect(BrowseBtn, &QPushButton::clicked, this, &TFileFrm::Browse);
    connect(OkBtn, &QPushButton::clicked, this, &TFileFrm::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    Furnish(this);
}

void TFileFrm::SetDropDownList(const QStringList &Items)
{
    m_dropDown = true;
    // A non-editable combo lets the user only pick an item, so OK depends just on the list having
    // items.
    FileEdit->setEditable(false);
    FileEdit->clear();
    FileEdit->addItems(Items);
    OkBtn->setEnabled(!Items.isEmpty());
}

QString TFileFrm::FileName() const
{
    return FileEdit->currentText();
}

void TFileFrm::UpdateOk()
{
    // Blank or whitespace-only text keeps OK disabled.
    OkBtn->setEnabled(!FileEdit->currentText().trimmed().isEmpty());
}

void TFileFrm::Browse()
{
    TKZOpenDialog dialog(this);
    dialog.SetTitle(UIString(205));
    // Different filter strings serve list mode and file mode.
    dialog.SetFilter(UIString(m_dropDown ? 204 : 241));
    // A cancelled file dialog leaves the current text and OK state as they were.
    if (!dialog.Execute())
        return;
    FileEdit->setEditText(dialog.FileName());
    UpdateOk();
}

void TFileFrm::accept()
{
    // In list mode any choice is accepted. Otherwise the named file must exist; if it does not, an
    // error box names it and the dialog stays open.
    if (m_dropDown || QFileInfo::exists(FileName())) {
        QDialog::accept();
        return;
    }
    ShowErrorBox(FormatUiText(UIString(93), {FileName()}));
}
