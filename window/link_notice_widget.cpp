#include "link_notice_widget.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "accessible_parts.h"

namespace {

constexpr int textFlags = Qt::AlignCenter | Qt::TextWordWrap;

// Grey and amber dark enough to read on white at the size drawn (contrast
// 4.5:1 and more), neither of them a colour the clock uses.
const QColor quiet(0x76, 0x76, 0x76);
const QColor attention(0x8b, 0x5a, 0x00);

// The line as a status bar, whose name is what it shows; its one child is
// the notification that carries the announcements.
class NoticeElement : public accessibility::WithLiveRegion<LinkNotice> {
public:
    explicit NoticeElement(LinkNotice* notice) : WithLiveRegion(notice, QAccessible::StatusBar) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return speaking()->notice().text;
        if (t == QAccessible::Description)
            return speaking()->detail();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* noticeFactory(const QString& className, QObject* object)
{
    if (className != u"LinkNotice" || !object || !object->isWidgetType())
        return nullptr;
    return new NoticeElement(static_cast<LinkNotice*>(object));
}

}  // namespace

LinkNotice::LinkNotice(QRect place, int pixelSize, Announcer announceToSystem, QWidget* parent)
    : QWidget(parent),
      m_place(place),
      m_pixelSize(pixelSize),
      m_announceToSystem(std::move(announceToSystem)),
      m_font(font())
{
    static const bool installed = (QAccessible::installFactory(noticeFactory), true);
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("linkNotice"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_live = new accessibility::LiveRegion(this);
    m_liveId = QAccessible::registerAccessibleInterface(m_live);
    setScale(1.0);
}

LinkNotice::~LinkNotice()
{
    QAccessible::deleteAccessibleInterface(m_liveId);
}

QAccessibleInterface* LinkNotice::liveRegion() const
{
    return m_live;
}

QColor LinkNotice::colour() const
{
    return m_notice.tone == link_notice::Tone::Attention ? attention : quiet;
}

void LinkNotice::showLink(const link_notice::Link& link, const QDateTime& now)
{
    m_history = link_notice::seen(m_history, link.up, now);
    const link_notice::Notice notice = link_notice::noticeFor(link, m_history, QLocale());
    m_detail = link.up ? QString() : link.detail;
    if (notice == m_notice)
        return;
    const std::optional<QString> spoken = link_notice::announcementFor(m_notice, notice);
    const bool newText = notice.text != m_notice.text;
    m_notice = notice;
    fitFont();
    update();
    if (newText) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
    if (spoken)
        announce(*spoken);
}

void LinkNotice::setScale(double scale)
{
    m_scale = scale;
    const auto edge = [scale](int x) { return int(std::lround(x * scale)); };
    setGeometry(QRect(
        QPoint(edge(m_place.left()), edge(m_place.top())),
        QPoint(edge(m_place.left() + m_place.width()), edge(m_place.top() + m_place.height())) -
            QPoint(1, 1)));
    fitFont();
}

// The letters at their scaled size, smaller when a long reason would not
// fit the place in two lines; what still does not fit is cut off, and a
// screen reader has it whole.
void LinkNotice::fitFont()
{
    const int wanted = std::max(1, int(std::lround(m_pixelSize * m_scale)));
    const int least = std::max(1, wanted * 3 / 4);
    for (int pixels = wanted; pixels >= least; --pixels) {
        m_font.setPixelSize(pixels);
        if (QFontMetrics(m_font).boundingRect(rect(), textFlags, m_notice.text).height() <=
            height())
            break;
    }
}

// Polite: the notification shows itself with the new text, which a screen
// reader speaks whatever has the focus, and no alert is raised.
void LinkNotice::announce(const QString& text)
{
    m_live->setAnnouncement(text);
    QAccessibleEvent nameChanged(m_live, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    QAccessibleEvent shown(m_live, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
    if (m_announceToSystem)
        m_announceToSystem(text);
}

void LinkNotice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(colour());
    painter.drawText(rect(), textFlags, m_notice.text);
}
