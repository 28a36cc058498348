#pragma once

#include "data/query_params_values.h"

#include <QDateTime>
#include <QDialog>
#include <QTimer>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class TKZButton;

// The query parameter dialog: the prompt text, a type among the ten prompt
// types, a value with quick choices for the type, and the Null box.
class TParamFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TParamFrm(QWidget *parent = nullptr);

    // The type codes of the type list's items, in their order.
    static const int TypeCodes[10];

    // Selects the type of that code; a code outside the list selects none.
    void SetParamType(int code);
    // The chosen type's code; 0 when none is chosen.
    int ParamType() const;
    // Placed 20 pixels right and down of its usual place when shown.
    bool Shifted = false;

    void accept() override;

    QLabel *PromptLabel;
    QLabel *TypeLabel;
    QComboBox *TypeList;
    QLabel *ValueLabel;
    QComboBox *ValueBox;
    QCheckBox *NullCheck;
    TKZButton *OkBtn;
    TKZButton *CancelBtn;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TypeChosen();
    void RefillQuickValues();
    void ValueTextChanged(const QString &text);
    void PutConcreteValue();
    void NullToggled(bool on);
    bool KeyAllowed(const QString &typed) const;

    QTimer m_quickTimer;
    bool m_shown = false;
};

// The quick values of a type at the moment Now: Boolean, Date, DateTime and
// Time have them, the other types none.
QStringList ParamQuickValues(int typeCode, const QDateTime &now);

// The parameter prompt of the connection step: false when cancelled; on OK
// the type, the value and the Null state.
bool AskQueryParameter(ParamPromptData &data, QWidget *parent = nullptr);

// The macro prompt: the typed text, or nothing when cancelled.
std::optional<QString> AskQueryMacro(const QString &label, QWidget *parent = nullptr);
