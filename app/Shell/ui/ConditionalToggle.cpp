#include "app/Shell/ui/ConditionalToggle.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

#include "base/QMLogger.h"
#include "core/DesignKit/ui/SwitchToggle.h"
#include "core/Foundation/DetachedTask.h"

namespace quillmar {

ConditionalToggle::ConditionalToggle(const QString& title, std::function<bool()> flag,
    std::function<void(bool)> setFlag, Callback callback, std::optional<QColor> switchTint, QWidget* parent)
    : QWidget(parent)
    , m_flag(std::move(flag))
    , m_setFlag(std::move(setFlag))
    , m_callback(std::move(callback))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (switchTint) {
        auto* caption = new QLabel(title, this);
        caption->setObjectName(QStringLiteral("rowTitle"));
        caption->setTextFormat(Qt::PlainText);
        m_toggle = new SwitchToggle(*switchTint, this);
        m_toggle->setAccessibleName(title);
        caption->setBuddy(m_toggle);
        layout->addWidget(caption);
        layout->addStretch(1);
    } else {
        m_toggle = new QCheckBox(title, this);
    }
    layout->addWidget(m_toggle);
    m_toggle->setObjectName(QStringLiteral("conditionalToggle"));
    refresh();
    connect(m_toggle, &QCheckBox::clicked, this, [this](bool proposed) {
        // The switch keeps showing the old state until the check approves the change.
        refresh();
        runDetached(check(proposed), QMLogger::generic(), QStringLiteral("A conditional switch's check"));
    });
}

void ConditionalToggle::refresh()
{
    m_toggle->setChecked(m_flag());
}

QCoro::Task<> ConditionalToggle::check(bool proposed)
{
    QPointer<ConditionalToggle> self(this);
    const Callback callback = m_callback;
    bool approved = false;
    try {
        auto answer = callback(proposed);
        approved = co_await answer;
    } catch (const std::exception&) {
        // The caller shows its own message from inside the check; the switch stays as it was.
        approved = false;
    }
    if (!self) {
        co_return;
    }
    if (approved) {
        // The approved value, not a flip of whatever the flag holds now: two approved checks of the
        // same proposal leave the flag at that proposal.
        m_setFlag(proposed);
        refresh();
    }
    Q_EMIT checkFinished(approved);
}

} // namespace quillmar
