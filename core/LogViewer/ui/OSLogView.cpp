#include "core/LogViewer/ui/OSLogView.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/DesignKit/ui/ActivityIndicator.h"
#include "core/Foundation/OSLogViewModel.h"
#include "core/LogViewer/ui/OSLogListView.h"

namespace quillmar {

namespace {

constexpr int LargeIndicatorSide = 32;

} // namespace

OSLogView::OSLogView(QWidget* parent)
    : OSLogView(new OSLogViewModel, parent)
{
}

OSLogView::OSLogView(OSLogViewModel* viewModel, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_pages(new QStackedWidget(this))
{
    m_viewModel->setParent(this);
    setWindowTitle(tr("Logs"));

    // The large turning indicator, in the middle of the page, until the first read has finished.
    m_progress = new QWidget(m_pages);
    auto* progress = new ActivityIndicator(m_progress);
    progress->setObjectName(QStringLiteral("progressIndicator"));
    progress->setFixedSize(LargeIndicatorSide, LargeIndicatorSide);
    auto* progressLayout = new QVBoxLayout(m_progress);
    progressLayout->addWidget(progress, 0, Qt::AlignCenter);

    m_listView = new OSLogListView(m_viewModel, m_pages);
    m_listView->setObjectName(QStringLiteral("logList"));

    m_pages->addWidget(m_progress);
    m_pages->addWidget(m_listView);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);

    connect(m_viewModel, &OSLogViewModel::isLoadingChanged, this, &OSLogView::updatePage);
    updatePage();
}

void OSLogView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_viewModel->update();
}

void OSLogView::hideEvent(QHideEvent* event)
{
    m_viewModel->stopRefreshing();
    QWidget::hideEvent(event);
}

void OSLogView::updatePage()
{
    m_pages->setCurrentWidget(m_viewModel->isLoading() ? m_progress : m_listView);
}

} // namespace quillmar
