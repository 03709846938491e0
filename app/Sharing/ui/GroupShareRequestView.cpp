#include "app/Sharing/ui/GroupShareRequestView.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Sharing/GroupShareRequestViewModel.h"
#include "base/QMLogger.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/Padding.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/BackgroundView.h"
#include "core/DesignKit/ui/ButtonStyleSheet.h"
#include "core/DesignKit/ui/ListRowTwoRowView.h"
#include "core/DesignKit/ui/LoadingButton.h"
#include "core/DesignKit/ui/NavigationStack.h"
#include "core/DesignKit/ui/RowSeparators.h"
#include "core/DesignKit/ui/SubHeadline.h"
#include "core/Foundation/DetachedTask.h"

namespace quillmar {

GroupShareRequestView::GroupShareRequestView(
    std::shared_ptr<GroupShareRequestViewModel> viewModel, bool doItLater, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
    , m_rows(new QVBoxLayout)
    , m_button(new LoadingButton(QString(), ButtonRole::cancel, LoadingButton::Look::plain, [this] { submit(); }))
{
    setObjectName(QStringLiteral("groupShareRequest"));
    setWindowTitle(tr("Group Share Request"));
    setAccessibleName(tr("Group Share Request"));
    m_button->setObjectName(QStringLiteral("submitButton"));
    m_button->setAutoDefault(false);
    // The screen lies on the application's background.
    auto* content = new QWidget;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new BackgroundView(content, false, this));
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(int(Spacing::small));
    m_title = new QLabel(tr("Group Share Request"));
    m_title->setObjectName(QStringLiteral("sheetTitle"));
    m_title->setAlignment(Qt::AlignHCenter);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    layout->addWidget(m_title);
    layout->addSpacing(int(Padding::standard));
    layout->addWidget(new SubHeadline(tr("The following members are added to groups")));
    auto* hint = new QLabel(tr("Click \"Share\" to share existing passwords to the new members"));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignHCenter);
    hint->setContentsMargins(int(Padding::standard), 0, int(Padding::standard), 0);
    layout->addWidget(hint);
    // The members are a list: one row under the other, with the list's lines between them.
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("memberList"));
    list->setLayout(m_rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    RowSeparators::drawBetweenRows(list);
    layout->addWidget(list);
    layout->addStretch(1);
    if (doItLater) {
        auto* later = new QLabel(tr("You can do this later in user's settings"));
        later->setObjectName(QStringLiteral("doItLater"));
        later->setAlignment(Qt::AlignHCenter);
        later->setStyleSheet(QStringLiteral("color: %1;").arg(colorOf(ColorName::secondary).name()));
        layout->addWidget(later);
    }
    layout->addWidget(m_button, 0, Qt::AlignHCenter);

    using AcceptState = GroupShareRequestViewModel::AcceptState;
    const QList<GroupShareRequestViewModel::SharingUser>& users = m_viewModel->users();
    for (qsizetype i = 0; i < users.size(); ++i) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("memberRow"));
        row->setAccessibleName(users[i].email);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->addWidget(new ListRowTwoRowView(users[i].email, users[i].groupName), 1);
        for (const auto& [text, state] : { std::pair { tr("Share"), AcceptState::accepted },
                 std::pair { tr("Don't Share"), AcceptState::declined } }) {
            auto* button = new QPushButton(text);
            button->setObjectName(
                state == AcceptState::accepted ? QStringLiteral("share") : QStringLiteral("dontShare"));
            button->setCheckable(true);
            // The answer given is drawn prominent (filled in the primary fill), the other plain.
            button->setStyleSheet(ButtonStyleSheet::segment());
            const std::shared_ptr<GroupShareRequestViewModel> model = m_viewModel;
            connect(button, &QPushButton::clicked, this, [model, i, chosen = state] { model->setState(i, chosen); });
            rowLayout->addWidget(button);
        }
        m_rows->addWidget(row);
    }
    connect(m_viewModel.get(), &GroupShareRequestViewModel::usersChanged, this, &GroupShareRequestView::refresh);
    refresh();
}

void GroupShareRequestView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A page of a navigation stack has its title in the stack's header; a sheet has no header and
    // shows the title itself.
    bool inStack = false;
    for (QWidget* ancestor = parentWidget(); ancestor && !inStack; ancestor = ancestor->parentWidget()) {
        inStack = qobject_cast<NavigationStack*>(ancestor) != nullptr;
    }
    m_title->setVisible(!inStack);
}

QString GroupShareRequestView::buttonTitle() const
{
    return m_viewModel->buttonTitle();
}

void GroupShareRequestView::refresh()
{
    using AcceptState = GroupShareRequestViewModel::AcceptState;
    const QList<GroupShareRequestViewModel::SharingUser>& users = m_viewModel->users();
    for (qsizetype i = 0; i < users.size() && i < m_rows->count(); ++i) {
        QWidget* row = m_rows->itemAt(int(i))->widget();
        // The chosen answer is drawn prominent, the other plain.
        row->findChild<QPushButton*>(QStringLiteral("share"))->setChecked(users[i].state == AcceptState::accepted);
        row->findChild<QPushButton*>(QStringLiteral("dontShare"))->setChecked(users[i].state == AcceptState::declined);
    }
    m_button->setLoading(m_isLoading);
    if (!m_isLoading) {
        m_button->setText(m_viewModel->buttonTitle());
    }
    m_button->setEnabled(!m_viewModel->noneSelected() && !m_isLoading);
}

void GroupShareRequestView::submit()
{
    auto run
        = [](QPointer<GroupShareRequestView> view, std::shared_ptr<GroupShareRequestViewModel> held) -> QCoro::Task<> {
        // Disabled while it runs, the button hands the keyboard on (to "back", in the account pane); it
        // takes it back when the screen stays open after a failure.
        bool hadFocus = false;
        if (view) {
            hadFocus = view->m_button->hasFocus();
            view->m_isLoading = true;
            view->refresh();
        }
        bool done = false;
        try {
            auto submitting = held->submit();
            co_await submitting;
            done = true;
        } catch (const std::exception& error) {
            BannerView::showError(tr("Failed to initiate share"), error);
        }
        if (!view) {
            co_return;
        }
        if (done) {
            Q_EMIT view->dismissRequested();
            if (auto* sheet = qobject_cast<QDialog*>(view->window())) {
                sheet->close();
            }
        }
        view->m_isLoading = false;
        view->refresh();
        if (hadFocus && !done) {
            view->m_button->setFocus(Qt::OtherFocusReason);
        }
    };
    runDetached(run(this, m_viewModel), QMLogger::vault(), QStringLiteral("Group share request"));
}

} // namespace quillmar
