/*
 * Implements the query parameter dialog and the macro prompt. Type codes map to list positions
 * through the parallel TypeNames and TypeCodes tables. Choosing a type refills the value box with
 * ParamQuickValues, and PutConcreteValue relies on the positions of those entries. When the value
 * text exactly matches a list item, a 90 ms single-shot timer later swaps a relative choice for a
 * concrete date or time. An event filter on the value box's line edit drops keys a numeric type
 * cannot take, the Null box disables the value, and AskQueryParameter copies a ParamPromptData
 * into the dialog and back on OK.
 */
#include "ui/param_frm.h"

#include "ui/kzbuttons.h"
#include "ui/prompt.h"
#include "ui/small_dialogs.h"
#include "ui/ui_string.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

namespace {

// Position i here names the type whose code is TypeCodes[i], so the two tables must keep the same
// order; the constants below are codes from that table, e.g. BooleanType 5 is TypeCodes[0],
// "Boolean".
const char *const TypeNames[10] = {"Boolean", "Currency", "Date",   "DateTime", "Float",
                                   "Integer", "SmallInt", "String", "Time",     "Word"};
constexpr int BooleanType = 5;
constexpr int DateType = 9;
constexpr int DateTimeType = 11;
constexpr int TimeType = 10;
constexpr int FloatType = 6;
constexpr int WordType = 4;

// Dates and times in the system's short formats, as the system values of
// the query parameters are written.
QString DateText(const QDate &date)
{
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

QString DateTimeText(const QDateTime &moment)
{
    return QLocale::system().toString(moment, QLocale::ShortFormat);
}

QString TimeText(const QTime &time)
{
    return QLocale::system().toString(time, QLocale::ShortFormat);
}

// The first and last days of this month and of the previous one.
QList<QDate> MonthEdges(const QDate &today)
{
    // For any day of a 31-day month this gives the 1st and the 31st of that month, then the 1st
    // and the last day of the month before, the last found by stepping back one day from this
    // month's 1st.
    const QDate first(today.year(), today.month(), 1);
    const QDate previous = first.addMonths(-1);
    return {first, first.addMonths(1).addDays(-1), previous, first.addDays(-1)};
}

// By the code table, 3 and 2 are Integer and SmallInt; together with Float and Word these are the
// types whose typing KeyAllowed restricts.
bool IsNumberType(int code)
{
    return code == FloatType || code == 3 || code == 2 || code == WordType;
}

} // namespace

const int TParamFrm::TypeCodes[10] = {5, 7, 9, 11, 6, 3, 2, 1, 10, 4};

QStringList ParamQuickValues(int typeCode, const QDateTime &now)
{
    QStringList values;
    switch (typeCode) {
    case BooleanType:
        values << QStringLiteral("True") << QStringLiteral("False");
        break;
    // The four month edges come first, so the three relative entries always sit at items 4, 5 and
    // 6, which PutConcreteValue maps to day offsets.
    case DateType:
        for (const QDate &d : MonthEdges(now.date()))
            values << DateText(d);
        values << UIString(20286) << UIString(20287) << UIString(20288);
        break;
    case DateTimeType:
        // Date-time month edges are given at the start of their day.
        for (const QDate &d : MonthEdges(now.date()))
            values << DateTimeText(d.startOfDay());
        values << UIString(20289) << UIString(20287) << UIString(20288);
        break;
    case TimeType:
        // This single entry, at item 0, is the one PutConcreteValue turns into the current time.
        values << UIString(20289);
        break;
    default:
        break;
    }
    return values;
}

TParamFrm::TParamFrm(QWidget *parent)
    : QDialog(parent), PromptLabel(new QLabel(this)), TypeLabel(new QLabel(this)),
      TypeList(new QComboBox(this)), ValueLabel(new QLabel(this)), ValueBox(new QComboBox(this)),
      NullCheck(new QCheckBox(this)), OkBtn(new TKZButton(QStringLiteral("OK"), this)),
      CancelBtn(new TKZButton(UIStringOr(1, tr("Cancel")), this))
{
    setObjectName(QStringLiteral("TParamFrm"));
    setModal(true);
    setWindowTitle(UIString(20282));
    ValueLabel->setText(UIString(20283));
    TypeLabel->setText(UIString(20284));
    NullCheck->setText(UIString(20285));
    QFont bold = PromptLabel->font();
    bold.setBold(true);
    PromptLabel->setFont(bold);
    PromptLabel->setWordWrap(true);
    for (const char *name : TypeNames)
        TypeList->addItem(QString::fromLatin1(name));
    TypeList->setCurrentIndex(-1);
    ValueBox->setEditable(true);
    ValueBox->setInsertPolicy(QComboBox::NoInsert);
    ValueBox->setMinimumWidth(220);
    ValueBox->lineEdit()->installEventFilter(this);

    auto *grid = new QGridLayout;
    grid->addWidget(TypeLabel, 0, 0);
    grid->addWidget(TypeList, 0, 1);
    grid->addWidget(ValueLabel, 1, 0);
    grid->addWidget(ValueBox, 1, 1);
    grid->addWidget(NullCheck, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PromptLabel);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_quickTimer.setSingleShot(true);
    m_quickTimer.setInterval(90);
    connect(&m_quickTimer, &QTimer::timeout, this, &TParamFrm::PutConcreteValue);
    connect(TypeList, &QComboBox::activated, this, &TParamFrm::TypeChosen);
    connect(ValueBox, &QComboBox::editTextChanged, this, &TParamFrm::ValueTextChanged);
    connect(NullCheck, &QCheckBox::toggled, this, &TParamFrm::NullToggled);
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &TParamFrm::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    ReplaceDialogButtons(this);
}

void TParamFrm::SetParamType(int code)
{
    // Linear search of the code table: code 11 is found at index 3 and selects "DateTime", while
    // an unknown code leaves the list with no selection, so ParamType() then returns 0.
    const int *found = std::find(std::begin(TypeCodes), std::end(TypeCodes), code);
    TypeList->setCurrentIndex(
        found == std::end(TypeCodes) ? -1 : static_cast<int>(found - std::begin(TypeCodes)));
    RefillQuickValues();
}

int TParamFrm::ParamType() const
{
    const int index = TypeList->currentIndex();
    // The index -1 of an empty selection falls through to 0.
    return index >= 0 && index < 10 ? TypeCodes[index] : 0;
}

void TParamFrm::TypeChosen()
{
    // Reached through activated, so only the user's choice of a type opens the quick list; a
    // disabled box (Null checked) or a type without quick values just gets the new list.
    RefillQuickValues();
    if (ValueBox->count() > 0 && ValueBox->isEnabled()) {
        ValueBox->setFocus();
        ValueBox->showPopup();
    }
}

// The list changes, the text the user typed stays.
void TParamFrm::RefillQuickValues()
{
    // Signals are blocked while the list is rebuilt, so clearing and restoring the text cannot
    // start the quick-value timer; index -1 leaves no item selected before the saved text is put
    // back.
    const QString text = ValueBox->currentText();
    const QSignalBlocker quiet(ValueBox);
    ValueBox->clear();
    ValueBox->addItems(ParamQuickValues(ParamType(), QDateTime::currentDateTime()));
    ValueBox->setCurrentIndex(-1);
    ValueBox->setEditText(text);
}

void TParamFrm::ValueTextChanged(const QString &text)
{
    // Only text equal to an item, as when one is picked from the list, starts the timer; start()
    // restarts a running timer, so only the last match within 90 ms acts.
    if (!text.isEmpty() && ValueBox->findText(text, Qt::MatchExactly) >= 0)
        m_quickTimer.start();
}

// A relative quick value (today, yesterday, tomorrow, now) becomes the
// moment it names.
void TParamFrm::PutConcreteValue()
{
    const int type = ParamType();
    // Boolean values are already concrete.
    if (type == BooleanType)
        return;
    // -1 when the text no longer matches an item, which then reaches the final return.
    const int item = ValueBox->findText(ValueBox->currentText(), Qt::MatchExactly);
    const QDateTime now = QDateTime::currentDateTime();
    QString concrete;
    if (type == TimeType && item == 0) {
        concrete = TimeText(now.time());
    } else if ((type == DateType || type == DateTimeType) && item >= 4 && item <= 6) {
        const int days = item == 5 ? -1 : item == 6 ? 1 : 0;
        concrete =
            type == DateType ? DateText(now.date().addDays(days)) : DateTimeText(now.addDays(days));
    } else {
        return;
    }
    // Blocking signals keeps the new text from restarting the timer even when it equals an item,
    // such as a date that is also a month edge.
    const QSignalBlocker quiet(ValueBox);
    ValueBox->setEditText(concrete);
    ValueBox->lineEdit()->selectAll();
}

void TParamFrm::NullToggled(bool on)
{
    // Checking Null disables the value; unchecking hands focus back to it.
    ValueBox->setEnabled(!on);
    if (!on)
        ValueBox->setFocus();
}

bool TParamFrm::KeyAllowed(const QString &typed) const
{
    const int type = ParamType();
    // Empty key text, as from arrow or modifier keys, passes, and so does every key for
    // non-numeric types.
    if (!IsNumberType(type) || typed.isEmpty())
        return true;
    const QChar c = typed.front();
    // Control characters such as backspace, and every digit, are always accepted.
    if (c.category() == QChar::Other_Control || c.isDigit())
        return true;
    const QString text = ValueBox->currentText();
    // One minus sign anywhere in the text, never for Word: in an Integer box holding "12" a first
    // "-" is accepted and a second one is refused.
    if (c == u'-')
        return type != WordType && !text.contains(u'-');
    // The system's decimal separator is accepted once and only for Float; any other character is
    // refused.
    const QString separator = QLocale::system().decimalPoint();
    if (type == FloatType && typed == separator)
        return !text.contains(separator);
    return false;
}

bool TParamFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the key press before the line edit sees it.
    if (watched == ValueBox->lineEdit() && event->type() == QEvent::KeyPress &&
        !KeyAllowed(static_cast<QKeyEvent *>(event)->text()))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TParamFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The shift is applied on the first show only, so showing again does not move the dialog
    // another 20 pixels.
    if (!m_shown) {
        m_shown = true;
        if (Shifted)
            move(pos() + QPoint(20, 20));
    }
    // Each show with a type rebuilds the quick values from the current time, so the month edges
    // match the day the dialog is shown.
    if (ParamType() != 0) {
        RefillQuickValues();
        ValueBox->setFocus();
    }
}

void TParamFrm::accept()
{
    // Without a chosen type the dialog stays open, shows the error and puts focus back on the type
    // list.
    if (ParamType() == 0) {
        ShowErrorBox(UIString(100));
        TypeList->setFocus();
        return;
    }
    QDialog::accept();
}

bool AskQueryParameter(ParamPromptData &data, QWidget *parent)
{
    TParamFrm dialog(parent);
    dialog.setWindowTitle(data.Caption);
    dialog.PromptLabel->setText(data.PromptText);
    dialog.PromptLabel->setVisible(!data.PromptText.isEmpty());
    dialog.SetParamType(data.DataType);
    // A Null parameter opens with an empty value; checking the Null box then disables the value
    // box through NullToggled.
    dialog.ValueBox->setEditText(data.IsNull ? QString() : data.Value);
    dialog.NullCheck->setChecked(data.IsNull);
    dialog.Shifted = data.Shifted;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // A type of 0 falls back to the Boolean code, and the value comes back empty whenever Null is
    // checked.
    data.DataType = dialog.ParamType() == 0 ? BooleanType : dialog.ParamType();
    data.IsNull = dialog.NullCheck->isChecked();
    data.Value = data.IsNull ? QString() : dialog.ValueBox->currentText();
    return true;
}

std::optional<QString> AskQueryMacro(const QString &label, QWidget *parent)
{
    // Reuses the single-line entry dialog with its own object name and title; the typed text is
    // returned as is, empty text included.
    TEnterFrm dialog(parent);
    dialog.setObjectName(QStringLiteral("MacroPrompt"));
    dialog.setWindowTitle(UIString(114));
    dialog.Label1->setText(label);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Edit1->text();
}
