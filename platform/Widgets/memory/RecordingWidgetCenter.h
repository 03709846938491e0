#pragma once

#include <QStringList>

#include "platform/Widgets/WidgetCenter.h"

namespace quillmar::platform {

// Remembers every reload asked for, in order.
class RecordingWidgetCenter final : public WidgetCenter {
public:
    void reloadTimelines(const QString& kind) override { m_reloads.append(kind); }

    const QStringList& reloads() const { return m_reloads; }

private:
    QStringList m_reloads;
};

} // namespace quillmar::platform
