/*
 * Builds the exam link's session and keeps it alive behind the ExamStart handle, together with the
 * lead's Rooms window. The listeners are connected and the window attached before the session is
 * started, so a change raised by the start already finds them.
 */
#include "exam_start.h"

#include <QDebug>

#include "link_setup.h"
#include "rooms_window.h"
#include "tform9.h"

namespace {

class Exam final : public ExamStart {
public:
    Exam(const exam_link::LinkOptions& options, TForm9& window)
        : m_session(exam_link::makeLink(options, QStringLiteral(TALVENOR_VERSION)))
    {
        // The reason a connection fails, once per change, for whoever reads
        // the terminal or the journal.
        QObject::connect(m_session.get(), &exam_link::ExamLink::linkChanged, m_session.get(),
                         [last = QString()](bool up, const QString& detail) mutable {
                             // `last` starts empty, so a first failure without a detail prints
                             // nothing, and a retry that fails for the same reason is not printed
                             // again.
                             const QString line = up ? QStringLiteral("connected") : detail;
                             if (line != last)
                                 qWarning().noquote() << "exam link:" << line;
                             last = line;
                         });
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
        m_session->start();
    }

private:
    // Declared before m_rooms so that it is destroyed after it: the Rooms window is built on
    // *m_session.
    std::unique_ptr<exam_link::Session> m_session;
    std::unique_ptr<RoomsWindow> m_rooms;
};

}  // namespace

std::unique_ptr<ExamStart> startExam(const exam_link::LinkOptions& options, TForm9& window)
{
    return std::make_unique<Exam>(options, window);
}
