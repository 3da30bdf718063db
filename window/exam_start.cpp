/*
 * Builds what a timer needs to take part in an exam over MQTT, in one object that startExam
 * returns and the caller has to keep. The transport's setup comes first, the Session takes the
 * transport over, the window is attached, a Lead also gets a RoomsWindow, and only then does the
 * session start.
 */
#include "exam_start.h"

#include <QDateTime>
#include <QDebug>

#include "mosquitto_transport.h"
#include "platform/trusted_authorities.h"
#include "rooms_window.h"
#include "session.h"
#include "tform9.h"
#include "topics.h"

namespace {

class Exam final : public ExamStart {
public:
    Exam(const exam_link::LinkOptions& options, TForm9& window)
    {
        using exam_link::Session;
        const QString version = QStringLiteral(TALVENOR_VERSION);
        exam_link::MosquittoTransport::Setup setup;
        setup.options = options;
        setup.subscriptions = Session::subscriptions(options);
        setup.willTopic = exam_link::topics::status(options.exam, options.user, options.screen);
        setup.willPayload = Session::offlineStatus(options, version);
        // The system's authorities are looked up only for TLS without a CA file given in the
        // options.
        if (options.tls && options.caFile.isEmpty()) {
            const platform::TrustedAuthorities trusted = platform::systemTrustedAuthorities();
            setup.trustedFile = trusted.file;
            setup.trustedFolder = trusted.folder;
            setup.trustedProblem = trusted.problem;
        }
        m_session = std::make_unique<Session>(
            options, std::make_unique<exam_link::MosquittoTransport>(std::move(setup)),
            [] { return QDateTime::currentMSecsSinceEpoch(); }, version);
        // The reason a connection fails, once per change, for whoever reads
        // the terminal or the journal.
        QObject::connect(m_session.get(), &exam_link::ExamLink::linkChanged, m_session.get(),
                         [last = QString()](bool up, const QString& detail) mutable {
                             // last lives in the lambda between calls: refused, refused, connected
                             // logs two lines.
                             const QString line = up ? QStringLiteral("connected") : detail;
                             if (line != last)
                                 qWarning().noquote() << "exam link:" << line;
                             last = line;
                         });
        // The window gets a bare pointer; the session stays owned here.
        window.attachExamLink(m_session.get());
        if (options.role == exam_link::Role::Lead) {
            m_rooms = std::make_unique<RoomsWindow>(*m_session);
            QObject::connect(&window, &TForm9::roomsWindowRequested, m_rooms.get(), [this] {
                m_rooms->show();
                m_rooms->raise();
                m_rooms->activateWindow();
            });
            m_rooms->show();
        }
        // Started last, so that the log, the window and the rooms window are in place before the
        // link first changes.
        m_session->start();
    }

private:
    // Members are destroyed in reverse order, so the rooms window goes before the session it was
    // given.
    std::unique_ptr<exam_link::Session> m_session;
    std::unique_ptr<RoomsWindow> m_rooms;
};

}  // namespace

std::unique_ptr<ExamStart> startExam(const exam_link::LinkOptions& options, TForm9& window)
{
    return std::make_unique<Exam>(options, window);
}
