#include "app/MainWindow/ui/HomeViewPasswordDetailView.h"

#include <QProgressBar>
#include <QVBoxLayout>

#include "app/MainWindow/HomeViewPasswordDetailViewModel.h"
#include "core/DesignKit/ui/ActivityIndicator.h"
#include "core/DesignKit/ui/PlaceholderView.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

HomeViewPasswordDetailView::HomeViewPasswordDetailView(HomeViewPasswordDetailViewModel* model, DetailFactory makeDetail,
    std::function<void()> passwordDeleted, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_makeDetail(std::move(makeDetail))
    , m_passwordDeleted(std::move(passwordDeleted))
{
    setObjectName(QStringLiteral("homeViewPasswordDetailView"));
    m_model->setParent(this);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(m_model, &HomeViewPasswordDetailViewModel::stateChanged, this, &HomeViewPasswordDetailView::refresh);
    refresh();
}

void HomeViewPasswordDetailView::refresh()
{
    using Kind = HomeViewPasswordDetailViewModel::State::Kind;
    const auto& state = m_model->state();
    const QString title = m_model->item().title;
    QWidget* content = nullptr;
    switch (state.kind()) {
    case Kind::Loaded: {
        const std::shared_ptr<VaultObject>& object = *state.value();
        // The same object again (a reload that found it still there) keeps the detail as it is.
        if (object.get() == m_shown && m_content) {
            return;
        }
        m_shown = object.get();
        setWindowTitle(title);
        content = m_makeDetail ? m_makeDetail(object, m_model->user(), m_passwordDeleted) : new QWidget;
        break;
    }
    case Kind::Error:
        setWindowTitle(title);
        content = new PlaceholderView(tr("Error loading password for ") + title, new QWidget);
        content->setObjectName(QStringLiteral("homeDetailError"));
        break;
    case Kind::Initial:
    case Kind::Loading: {
        setWindowTitle(state.kind() == Kind::Loading ? title : QString());
        auto* spinner = new ActivityIndicator;
        spinner->setFixedSize(ActivityIndicator::LargeSide, ActivityIndicator::LargeSide);
        content = new PlaceholderView(tr("Loading passwords..."), spinner);
        content->setObjectName(QStringLiteral("homeDetailLoading"));
        break;
    }
    }
    if (state.kind() != Kind::Loaded) {
        m_shown = nullptr;
    }
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    m_layout->addWidget(content);
}

} // namespace quillmar
