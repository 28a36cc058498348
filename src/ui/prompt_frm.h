#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class TKZButton;

// The program's message box: sizes itself to its text, offers copying the
// text and an optional help topic, and knows four button sets.
class TPromptFrm : public QDialog
{
    Q_OBJECT
public:
    // Answers of the buttons as the dialog's result codes.
    enum ModalResult
    {
        mrOk = 1,
        mrCancel = 2,
        mrYes = 6,
        mrNo = 7
    };

    TPromptFrm(int Buttons, int Icon, const QString &HelpTopic, int CheckID,
               QWidget *parent = nullptr);

    // The layout: caption, message and the size that fits it.
    void AdjustAll(const QString &Title, const QString &Mes);
    // The answer of ShowPrompt for the dialog's result.
    int Answer() const;
    // The margin the layout keeps: the left edge of the pictures.
    static constexpr int Margin = 8;

    QLabel *Label1;
    QLabel *PromptImage;
    QLabel *ExclamImage;
    QLabel *InfImage;
    QLabel *ErrImage;
    TKZButton *YesBtn;
    TKZButton *NoBtn;
    TKZButton *CancelBtn;
    TKZButton *CopyBtn;
    TKZButton *HelpBtn;
    QCheckBox *Check;
    QLabel *Label2;
    int CheckID = 0;
    QString HelpTopicID;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void LayOut(const QString &Mes);
    void Finish(int result);
    // The button Esc stands for.
    TKZButton *m_cancelButton = nullptr;
    bool m_okOnly = false;
};
