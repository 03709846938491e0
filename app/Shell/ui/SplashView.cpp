#include "app/Shell/ui/SplashView.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/Shell/LaunchGate.h"
#include "app/Shell/ui/AppAssets.h"
#include "app/Shell/ui/LogoHeaderComponent.h"
#include "core/Analytics/AppTracking.h"
#include "core/Analytics/ui/ViewTracking.h"
#include "core/DesignKit/ui/ActivityIndicator.h"
#include "core/DesignKit/Sizing.h"
#include "core/DesignKit/Spacing.h"

namespace quillmar {

SplashView::SplashView(LaunchGate& gate, AppTracking& tracker, QWidget* parent)
    : QWidget(parent)
    , m_gate(gate)
{
    setObjectName(QStringLiteral("splash"));
    logPageView(this, tracker, PageEvent::splash);
    auto* outer = new QVBoxLayout(this);
    auto* column = new QWidget(this);
    column->setMaximumWidth(int(Sizing::maxContentWidth));
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(int(Spacing::standard));
    layout->addWidget(new LogoHeaderComponent(column), 0, Qt::AlignHCenter);
    m_message = new QLabel(tr("Migrating data. Please wait."), column);
    m_message->setObjectName(QStringLiteral("migrationMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_message);
    // The turning indicator at the large control size, under the message.
    m_progress = new ActivityIndicator(column);
    m_progress->setObjectName(QStringLiteral("migrationProgress"));
    m_progress->setFixedSize(LargeIndicatorSide, LargeIndicatorSide);
    layout->addWidget(m_progress, 0, Qt::AlignHCenter);
    outer->addStretch();
    outer->addWidget(column, 0, Qt::AlignCenter);
    outer->addStretch();
    connect(&m_gate, &LaunchGate::migrationPendingChanged, this, &SplashView::refresh);
    refresh();
}

bool SplashView::isShowingMigration() const
{
    return !m_message->isHidden();
}

void SplashView::refresh()
{
    const bool pending = m_gate.migrationPending();
    m_message->setVisible(pending);
    m_progress->setVisible(pending);
}

void SplashView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
    m_gate.start();
}

void SplashView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppAssets::color(u"containerColor").value_or(palette().window().color()));
    AppAssets::paint(u"AppBackground", painter, rect());
}

} // namespace quillmar
