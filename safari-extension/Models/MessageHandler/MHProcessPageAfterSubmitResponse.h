#pragma once

#include <memory>
#include <optional>

#include <QJsonValue>

#include "safari-extension/Models/MessageHandler/MHInterface.h"

namespace quillmar::safari {

struct JSONWrapper;

// "process-page-after-submit-response": a frame's answer to the after-submit poll. Once every page
// connected in the tab has answered, the poll stops and the submitted credential goes to the
// application ("save-vault-object-p1"); its verdict reports the use of a known item and may ask the
// page to offer saving, whose answer ends the offer or carries it to the tab's next page.
class MHProcessPageAfterSubmitResponse : public MHInterface {
public:
    using MHInterface::MHInterface;
    void execute() override;

    void sendCreateOverlay(const QString& tabId);
    void handleSaveResponse(const QJsonValue& reply);
    void handleOverlayAnswer(const std::optional<QJsonValue>& answer);
    void overlayInteracted(const QJsonValue& answer);
    void forceProcessSearchResults(const QString& tabId);

private:
    // Clears what the tab kept for this submit, so that a later submit starts a record of its own.
    void endOffer();

    // The tab's record this save works on.
    std::shared_ptr<JSONWrapper> m_record;
};

} // namespace quillmar::safari
