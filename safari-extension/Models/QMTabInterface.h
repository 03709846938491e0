#pragma once

#include <optional>

#include <QJsonValue>
#include <QString>

namespace quillmar::safari {

class QMTabManager;

// A tab as the target of messages for its page. Tabs are told apart, and keyed, by their identifier
// text.
class QMTabInterface {
public:
    virtual ~QMTabInterface() = default;

    virtual QString tabId() const { return {}; }
    virtual QString description() const { return QStringLiteral("QMTabInterface"); }
    virtual void send(const std::optional<QJsonValue>& message) { Q_UNUSED(message); }

    bool operator==(const QMTabInterface& other) const { return tabId() == other.tabId(); }
};

// The tab the extension names by the identifier its pages were told: what is sent to it waits in the
// tab manager's queue for the page's next poll.
class QMTabHandler : public QMTabInterface {
public:
    QMTabHandler(QString tabId, QMTabManager* manager)
        : m_tabId(std::move(tabId))
        , m_manager(manager)
    {
    }

    QString tabId() const override { return m_tabId; }
    QString description() const override { return QStringLiteral("tabId: ") + m_tabId; }
    void send(const std::optional<QJsonValue>& message) override;

private:
    QString m_tabId;
    QMTabManager* m_manager;
};

} // namespace quillmar::safari
