#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

// The size a picture is drawn at in a box, its proportions kept: the side
// that decides is fitted to the box and the other one truncated to whole
// pixels; if that side then exceeds the box, the other side is fitted instead.
QSize fitPicture(QSize picture, QSize box);

// The logo: drawn at its top left corner, fitted to its box without smoothing,
// with the colour of its bottom-left pixel left out. After the pointer rests on
// it for 500 ms it shows its hint for 2.5 s. Whenever the box changes size
// (the full-screen view) it is fitted again from its source, which `source`
// decodes, so it stays sharp at any size.
//
// Only the picture as drawn is kept: the source (580 x 689, 1.6 MB decoded,
// for a 63 x 76 picture) is taken from `source` when first needed (at the
// latest, the first drawing), so start-up can decode it meanwhile; it is let
// go once the picture is drawn, and decoded again when the size or the pixel
// ratio changes.
class Picture : public QWidget {
    Q_OBJECT
public:
    Picture(std::function<QImage()> source, const QString& hint, QWidget* parent);

    QSize drawnSize() const { return fitPicture(sourceSize(), size()); }
    // The picture as drawn at the given device pixel ratio.
    QImage rendered(qreal devicePixelRatio) const;
    QString hint() const { return m_hint; }

    static constexpr int hintDelayMs = 500;
    static constexpr int hintShownMs = 2500;

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    void showHint();
    QImage sourceImage() const;
    QSize sourceSize() const;

    std::function<QImage()> m_source;
    mutable QImage m_image;  // the decoded source until the picture is drawn
    mutable QSize m_sourceSize;  // invalid until the source is first taken
    QString m_hint;
    QTimer m_hintTimer;
    mutable QImage m_cache;
    mutable qreal m_cacheRatio = 0;
    mutable QSize m_cacheSize;
};
