// The projector view: the window full screen, its layout scaled as one
// picture to the largest size that fits, centred on white. Controls keep
// working and keep their keys; only their places, fonts and outlines change.

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "link_notice_widget.h"
#include "platform/window_frame.h"
#include "tform9.h"

void TForm9::toggleFullScreenView()
{
    if (m_fullScreen)
        showWindowView();
    else
        showFullScreenView();
}

void TForm9::showFullScreenView()
{
    if (m_fullScreen)
        return;
    // Before the first showing the window has no screen of its own yet.
    QScreen* target = m_placed ? screen() : homeScreen();
    // The inside's place: the frame a window manager adds goes while the
    // view is full screen, and its size may not be known again at once.
    if (m_placed)
        m_windowPlace = geometry().topLeft();
    m_fullScreen = true;
    // A window of fixed size tells the window manager it cannot grow.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (target != nullptr) {
        setScreen(target);
        // Without a window manager nobody else gives the window the screen.
        // A Wayland compositor always does, and there the window's geometry
        // is the inside of Qt's own title bar: set to the screen, it keeps
        // the window's size through the switch, while the title bar goes,
        // so the window gets no resize and the surface that Qt makes anew
        // without the bar is never painted in full.
        if (platform::windowPlacesItself())
            setGeometry(target->geometry());
    }
    showFullScreen();
    fitLayoutToWindow();
}

void TForm9::showWindowView()
{
    if (!m_fullScreen)
        return;
    m_fullScreen = false;
    showNormal();
    if (!platform::windowPlacesItself()) {
        // The compositor gives back the window's size and place, title bar
        // included, once the window has left full screen. Fixed now, while
        // Qt's title bar is still away, the size would be taken as the
        // window's size with the bar, and the inside would come back short
        // of it and drawn under the bar: it is fixed when the size comes.
        m_fixSizeOnResize = true;
        return;
    }
    setFixedSize(clientWidth, clientHeight);
    fitLayoutToWindow();
    if (m_windowPlace)
        setGeometry(QRect(*m_windowPlace, size()));
    else
        centreOnScreen();
}

void TForm9::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F11 && event->modifiers() == Qt::NoModifier) {
        toggleFullScreenView();
        return;
    }
    if (event->key() == Qt::Key_Escape && m_fullScreen) {
        showWindowView();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm9::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_fixSizeOnResize && !m_fullScreen) {
        m_fixSizeOnResize = false;
        setFixedSize(clientWidth, clientHeight);
    }
    fitLayoutToWindow();
}

// Scale 1 and no offset in the window; in the full-screen view the largest
// scale at which the whole layout fits, aspect kept.
void TForm9::fitLayoutToWindow()
{
    double scale = 1.0;
    QPoint offset;
    if (m_fullScreen) {
        scale = std::min(width() / double(clientWidth), height() / double(clientHeight));
        offset = QPoint((width() - int(std::lround(clientWidth * scale))) / 2,
                        (height() - int(std::lround(clientHeight * scale))) / 2);
    }
    if (scale == m_scale && offset == m_offset)
        return;
    m_scale = scale;
    m_offset = offset;
    applyScale(scale, offset);
    if (m_linkNotice)
        m_linkNotice->setScale(scale);
}

QScreen* TForm9::homeScreen() const
{
    return m_screen ? m_screen.data() : QGuiApplication::primaryScreen();
}
