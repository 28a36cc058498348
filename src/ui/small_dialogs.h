#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TKZButton;

// A one-line value dialog; with NumbersOnly the edit takes digits, backspace
// and the decimal separator only.
class TEnterFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TEnterFrm(QWidget *parent = nullptr);
    void SetNumbersOnly(bool value);
    bool NumbersOnly() const { return m_numbersOnly; }

    QLabel *Label1;
    QLineEdit *Edit1;
    QLabel *Label2;
    TKZButton *OkBtn;
    TKZButton *CancelBtn;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_numbersOnly = false;
};

// A list choice: a click enables OK, a double click chooses.
class TListFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TListFrm(QWidget *parent = nullptr);
    QLabel *Label1;
    QListWidget *ListBox1;
    TKZButton *OkBtn;
    TKZButton *CancelBtn;
};

// A file (or, as a drop-down list, printer) choice.
class TFileFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TFileFrm(QWidget *parent = nullptr);
    // Turns the input into a fixed choice among Items.
    void SetDropDownList(const QStringList &Items);
    bool IsDropDownList() const { return m_dropDown; }
    QString FileName() const;

    QLabel *Label1;
    QComboBox *FileEdit;
    TKZButton *BrowseBtn;
    TKZButton *OkBtn;
    TKZButton *CancelBtn;

    void accept() override;

private:
    void UpdateOk();
    void Browse();
    bool m_dropDown = false;
};
