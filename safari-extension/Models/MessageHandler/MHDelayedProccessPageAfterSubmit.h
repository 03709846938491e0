#pragma once

#include <QJsonValue>
#include <QPointer>

#include "core/Foundation/Timer.h"
#include "safari-extension/Models/MessageHandler/MHInterface.h"

namespace quillmar::safari {

// "delayed-process-page-after-submit": merges a submitted form into the tab's remember-password record
// and readies the after-submit poll, which starts once the tab's next page has loaded (or at once when
// the submission asks to be saved immediately). Answers nothing.
class MHDelayedProccessPageAfterSubmit : public MHInterface {
public:
    using MHInterface::MHInterface;
    void execute() override;

    // The queued start: polls the tab and records the submitted credential for its next page.
    void startQueuedProcessing(const QJsonValue& merged);

    QPointer<Timer> messSendBufferTimer;
};

} // namespace quillmar::safari
