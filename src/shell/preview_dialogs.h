#pragma once

#include "export/export_options.h"

#include <QChar>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QPushButton;
class QWidget;

// The warnings dialog: one line per entry of the warning list, Ignore to
// format anyway, Button1 to stop; the check box decides whether the dialog
// is shown before formatting.
class TRepWarnFrm : public QDialog
{
    Q_OBJECT
public:
    TRepWarnFrm(const QStringList &warnings, bool showWarnings, QWidget *parent = nullptr);

    // The line of one entry: code (first three characters) and object name.
    static QString WarningLine(const QString &entry);

    // Read-only from the status bar: Ignore hidden, Button1 moved into its
    // place and captioned "Close".
    void MakeReadOnly();

    QListWidget *ListBox1;
    QCheckBox *CheckBox1;
    QPushButton *HelpBtn;
    QPushButton *Button1;
    QPushButton *IgnoreBtn;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// The password dialog of static reports: open mode checks the typed password,
// set-password mode (Tag 1) asks for it twice with a protection check box.
class TPassFrm : public QDialog
{
    Q_OBJECT
public:
    enum class Mode
    {
        Open,
        SetPassword
    };
    TPassFrm(Mode mode, QWidget *parent = nullptr);

    // Open mode: whether a typed password is the expected one.
    std::function<bool(const QString &typed)> Matches;
    int Tag() const { return m_mode == Mode::SetPassword ? 1 : 0; }

    QLabel *Label1;
    QLineEdit *Edit1;
    QLabel *Label2;
    QLineEdit *Edit2;
    QCheckBox *CheckBox1;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;

    void accept() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ProtectionToggled(bool on);
    Mode m_mode;
};

// The export options dialog; Tag is the export kind. OK checks the page range
// and takes the options over.
class TExpOptionsFrm : public QDialog
{
    Q_OBJECT
public:
    TExpOptionsFrm(ExportOptions &options, int expType, int pageCount, int currentPage,
                   QWidget *parent = nullptr);

    int Tag() const { return m_type; }

    QCheckBox *SeparatePagesCheck;
    QCheckBox *GrayScaleCheck;
    QCheckBox *EmailCheck;
    QGroupBox *VirtBox;
    QLabel *Label1;
    QLineEdit *Edit1;
    QLabel *Label2;
    QLineEdit *Edit2;
    QWidget *FilePanel;
    QLabel *Label3;
    // Editable: the common character sets to choose from, or any name.
    QComboBox *EncodeEdit;
    QGroupBox *SepGrp;
    QRadioButton *SepBtn[5];
    QLineEdit *SepEdit;
    QWidget *PicturePanel;
    QGroupBox *GroupBox1;
    QRadioButton *RBtn1;
    QRadioButton *RBtn2;
    QRadioButton *RBtn3;
    QLineEdit *Edit3;
    QLabel *Label5;
    QLineEdit *Edit4;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;
    QPushButton *HelpBtn;

    void accept() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void UpdateSeparatorEdit();
    void UpdatePageEdits();
    bool TakePageRange();

    ExportOptions &m_options;
    int m_type;
    int m_pageCount;
    int m_currentPage;
};
