// The exam link's line on the window's own screen, where a room in the
// full-screen view sees it too: the title bar is gone there.

#include <QWindow>
#include <cmath>

#include "exam_link.h"
#include "hall_view.h"
#include "link_notice_widget.h"
#include "tform9.h"

namespace {

// Above the clock's rectangle, across its width, in the strip nothing else
// of the layout uses, in Panel1 at scale 1: it changes no control's place.
const QRect noticePlace{67, 8, 641, 36};
constexpr int noticePixels = 13;

}  // namespace

void TForm9::showLinkNotice()
{
    if (!m_linkNotice) {
        m_linkNotice = new LinkNotice(
            noticePlace, noticePixels,
            [this](const QString& text) {
                const QWindow* window = windowHandle();
                if (m_services.announceToScreenReaders && window)
                    m_services.announceToScreenReaders(window->winId(), text.toStdU16String());
            },
            Panel1);
        m_linkNotice->setScale(m_scale);
        m_linkNotice->show();
    }
    const link_notice::Link link{
        .role = m_link->role(),
        .exam = m_link->exam(),
        .account = m_link->room(),
        .up = m_linkUp,
        .detail = m_linkDetail,
        .refused = m_linkNeedsIt,
        .office = following() && m_examState ? std::optional(m_examState->phase) : std::nullopt,
        .unconfirmed = m_unconfirmedTakeover,
    };
    const qint64 nowMs = std::llround(wallClockSeconds() * 1000.0);
    m_linkNotice->showLink(link, QDateTime::fromMSecsSinceEpoch(nowMs));
    if (m_hall)
        m_hall->showLink(link);
}
