#pragma once
// One connection of the service to its database, on one engine: it admits a query text only
// when the engine's own reading of it is a single SELECT of the schema's tables with the
// functions the programs use (service/statement_allow_list.h), runs it read-only, and answers
// its rows as the direct connection reads them. Used by one worker thread; Interrupt (from the
// stop signal) may come from any thread.

#include "platform/core/expected.h"
#include "platform/db/result_set.h"
#include "platform/remote/wire_protocol.h"
#include "service/answer_meter.h"
#include "service/stop_signal.h"

#include <QString>

namespace kp::service {

using RunOutcome = Expected<platform::ResultSet, platform::Refusal>;

class EngineSession : public Interruptible {
public:
    virtual ~EngineSession() = default;

    // RefusedStatement when the text is not admitted, DatabaseError when the engine fails it
    // (or it runs past the timeout, or the service stops), TooLarge as soon as the rows read
    // pass either bound (counted by an AnswerMeter).
    virtual RunOutcome Run(const QString& sql, const AnswerBounds& bounds) = 0;

    // Whether the connection is still usable after a failure; a broken one is opened anew.
    virtual bool Broken() const = 0;
};

}  // namespace kp::service
