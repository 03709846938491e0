#include "app/Sharing/ui/SharePasswordWithGroupView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "app/Sharing/CollectiveViewModel.h"
#include "app/Sharing/SharePasswordWithGroupViewModel.h"
#include "app/Sharing/ui/CollectiveRowViews.h"
#include "base/QMLogger.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/ActivityIndicator.h"
#include "core/DesignKit/ui/InputFieldContainer.h"
#include "core/DesignKit/ui/LoadingButton.h"
#include "core/DesignKit/ui/QMTextField.h"
#include "core/Foundation/DetachedTask.h"

namespace quillmar {

SharePasswordWithGroupView::SharePasswordWithGroupView(
    std::shared_ptr<SharePasswordWithGroupViewModel> viewModel, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
    , m_dismiss(std::move(dismiss))
    , m_pages(new QStackedLayout(this))
    , m_loading(new QWidget)
    , m_error(new QLabel)
    , m_loaded(new QWidget)
    , m_search(new QMTextField(tr("Search"), std::nullopt, QMTextField::Autocapitalization::never, false))
    , m_rows(new QWidget)
    , m_button(LoadingButton::primary(tr("Share Password"), ButtonRole::cancel, [this] { share(); }))
{
    setObjectName(QStringLiteral("shareWithGroup"));
    m_search->setObjectName(QStringLiteral("search"));
    m_button->setObjectName(QStringLiteral("shareButton"));
    m_error->setObjectName(QStringLiteral("groupError"));
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setMargin(int(Spacing::standard));
    m_error->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addSpacing(int(Spacing::large));
    loadingLayout->addWidget(new ActivityIndicator, 0, Qt::AlignHCenter);
    loadingLayout->addStretch(1);

    auto* rowsLayout = new QVBoxLayout(m_rows);
    rowsLayout->setAlignment(Qt::AlignTop);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_rows);
    auto* loadedLayout = new QVBoxLayout(m_loaded);
    loadedLayout->addWidget(new InputFieldContainer(std::nullopt, std::nullopt, m_search));
    loadedLayout->addWidget(scroll, 1);
    loadedLayout->addWidget(m_button, 0, Qt::AlignHCenter);

    m_pages->addWidget(m_loading);
    m_pages->addWidget(m_error);
    m_pages->addWidget(m_loaded);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { m_viewModel->setSearchText(text); });
    connect(m_viewModel.get(), &SharePasswordWithGroupViewModel::stateChanged, this,
        &SharePasswordWithGroupView::refreshState);
    connect(m_viewModel.get(), &SharePasswordWithGroupViewModel::groupsChanged, this,
        &SharePasswordWithGroupView::rebuildList);
    connect(m_viewModel.get(), &SharePasswordWithGroupViewModel::searchResultChanged, this,
        &SharePasswordWithGroupView::rebuildList);
    connect(m_viewModel.get(), &SharePasswordWithGroupViewModel::isLoadingChanged, this, [this] {
        m_button->setLoading(m_viewModel->isLoading());
        m_button->setEnabled(!m_viewModel->isLoading());
    });
    refreshState();
    rebuildList();
}

void SharePasswordWithGroupView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_fetched) {
        return;
    }
    m_fetched = true;
    runDetached(m_viewModel->fetchGroups(), QMLogger::vault(), QStringLiteral("Group list"));
}

void SharePasswordWithGroupView::refreshState()
{
    using State = SharePasswordWithGroupViewModel::State;
    switch (m_viewModel->state()) {
    case State::initial:
        m_pages->setCurrentWidget(m_loading);
        break;
    case State::error:
        m_error->setText(m_viewModel->errorText());
        m_pages->setCurrentWidget(m_error);
        break;
    case State::loaded:
        m_pages->setCurrentWidget(m_loaded);
        break;
    }
}

void SharePasswordWithGroupView::rebuildList()
{
    auto* layout = static_cast<QVBoxLayout*>(m_rows->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_viewModel->searchText().isEmpty()) {
        for (CollectiveViewModel* group : m_viewModel->groups()) {
            layout->addWidget(new CollectiveRowView(group));
        }
        return;
    }
    for (CollectiveUserViewModel* member : m_viewModel->searchResult()) {
        layout->addWidget(new CollectiveUserRowView(member));
    }
}

void SharePasswordWithGroupView::share()
{
    auto run = [](QPointer<SharePasswordWithGroupView> view, std::shared_ptr<SharePasswordWithGroupViewModel> held,
                   std::function<void()> close) -> QCoro::Task<> {
        try {
            auto sharing = held->shareWithGroups();
            co_await sharing;
        } catch (const std::exception& error) {
            BannerView::showError(tr("Failed to share"), error);
            co_return;
        }
        if (view && close) {
            close();
        }
    };
    runDetached(run(this, m_viewModel, m_dismiss), QMLogger::vault(), QStringLiteral("Share with groups"));
}

} // namespace quillmar
