#pragma once

// The exam's link put together from the link's options: the broker client
// with its subscriptions, its last will and the authorities to trust, and
// the session on it, ready for start(). The window's start-up calls this
// only when the command line leads or follows an exam: nothing of it is
// loaded for a single timer.

#include <QString>
#include <memory>

#include "link_options.h"
#include "session.h"

namespace exam_link {

std::unique_ptr<Session> makeLink(const LinkOptions& options, const QString& version);

}  // namespace exam_link
