#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QWidget>

// A picture control of the page area: shows a page picture with the found
// texts marked, has the hand cursor and reports clicks. The marks are drawn
// over the picture, never into it, so that a copy of the page stays clean.
class PagePicture : public QWidget
{
    Q_OBJECT
public:
    explicit PagePicture(QWidget *parent);
    void SetImage(const QImage &image);
    const QImage &Image() const { return m_image; }
    // Rectangles in the picture's pixels, marked with a translucent colour
    // that leaves the text under it legible.
    void SetHighlights(const QList<QRect> &rects);
    const QList<QRect> &Highlights() const { return m_highlights; }
    // The picture as it shows, with its marks.
    QImage ShownImage() const;

    static const QColor HighlightColour;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void Paint(QPainter &painter) const;

    QImage m_image;
    QList<QRect> m_highlights;
};

// The status bar: panel 0 is drawn by the window (text and progress bar),
// panels 1 to 3 show text; a double click on panel 3 is reported.
class PreviewStatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewStatusBar(QWidget *parent);
    QString PanelText(int index) const { return m_texts[index]; }
    void SetPanelText(int index, const QString &text);
    int PanelWidth(int index) const { return m_widths[index]; }
    // Whether a panel's text shows whole.
    bool PanelTextFits(int index) const;
    // Percentage for the progress bar of panel 0 (drawn from 8 to 100).
    int ProgressValue = 0;

signals:
    void panel3DoubleClicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void UpdateWidths();

    QString m_texts[4];
    int m_widths[4] = {0, 50, 0, 50};
};
