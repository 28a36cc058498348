#pragma once

#include <QDialog>
#include <QString>
#include <optional>
#include <utility>

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class TPrinter;

// Which pages the own print dialog prints.
enum class PrnPages
{
    All,
    Current,
    Range
};

// What the dialog's fields hold when OK is pressed.
struct PrnFrmInput
{
    PrnPages Pages = PrnPages::All;
    QString From;
    QString To;
    int Copies = 1;
    int PageCount = 1;
};

enum class PrnField
{
    From,
    To,
    Copies
};

// The first check that refuses the input: the message and the field to focus.
struct PrnFrmProblem
{
    int MessageId = 0;
    PrnField Field = PrnField::From;
};

std::optional<PrnFrmProblem> CheckPrnFrmInput(const PrnFrmInput &input);

// The first and last page the input names (the current page for Current).
std::pair<int, int> PrnFrmPageRange(const PrnFrmInput &input, int currentPage);

// The program's own print dialog: pages, copies, collation and the print
// mode (the page picture stretched, or every object drawn at the printer's
// resolution).
class TPrnFrm : public QDialog
{
    Q_OBJECT
public:
    TPrnFrm(const QString &printerName, int pageCount, int currentPage, bool stretchPrint,
            QWidget *parent = nullptr);

    // The caller's say on what the printer can do itself.
    void EnableCopies(bool canCopy, bool canCollate);

    PrnFrmInput Input() const;
    int FirstPage() const { return PrnFrmPageRange(Input(), m_currentPage).first; }
    int LastPage() const { return PrnFrmPageRange(Input(), m_currentPage).second; }
    int Copies() const;
    bool Collate() const;
    bool StretchPrint() const;

    void accept() override;

    QRadioButton *AllRadio;
    QRadioButton *CurrentRadio;
    QRadioButton *RangeRadio;
    QLineEdit *FromEdit;
    QLineEdit *ToEdit;
    QLabel *CopiesLabel;
    QSpinBox *CopiesEdit;
    QCheckBox *CollateCheck;
    QRadioButton *StretchRadio;
    QRadioButton *OwnDrawingRadio;
    QLabel *ModeLabel;

private:
    void UpdateRangeFields();
    void UpdateModeText();

    int m_pageCount;
    int m_currentPage;
};

// The question after the printer was changed in the system's dialog:
// format the report again for the new printer? With a new printer, a check
// box offers to carry the report's paper settings over, and a second label
// lists what the new printer cannot do.
class TPrnPromptFrm : public QDialog
{
    Q_OBJECT
public:
    TPrnPromptFrm(bool printerNameChanged, const QStringList &missing, QWidget *parent = nullptr);

    QLabel *TextLabel;
    QCheckBox *ApplyCheck;
    QLabel *MissingLabel;
};

// The lines of what the printer lacks of the report's wishes: its paper
// size, its paper source, printing on both sides.
QStringList MissingOnPrinter(TPrinter &printer, const QString &paperSizeName,
                             const QString &paperSourceName, int duplexMode);
