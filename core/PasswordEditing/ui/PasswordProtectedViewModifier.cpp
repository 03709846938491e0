#include "core/PasswordEditing/ui/PasswordProtectedViewModifier.h"

#include <QApplication>
#include <QStackedLayout>

#include "core/Account/User.h"
#include "core/PasswordEditing/ui/PasswordProtectedView.h"

namespace quillmar {

PasswordProtectedViewModifier::PasswordProtectedViewModifier(std::shared_ptr<User> user,
    PasswordProtectedViewModel::Dependencies dependencies, ContentFactory makeContent,
    NotificationCenter& notifications, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_viewModel(new PasswordProtectedViewModel(std::move(dependencies), this))
    , m_makeContent(std::move(makeContent))
    , m_layers(new QStackedLayout(this))
    , m_gate(new PasswordProtectedView(m_user, m_viewModel, notifications, this))
{
    setObjectName(QStringLiteral("passwordProtected"));
    m_layers->setContentsMargins(0, 0, 0, 0);
    m_layers->addWidget(m_gate);
    connect(m_user.get(), &User::authenticationStateChanged, this, &PasswordProtectedViewModifier::update);
    update();
}

PasswordProtectedViewModifier::~PasswordProtectedViewModifier() = default;

void PasswordProtectedViewModifier::update()
{
    if (m_user->authenticated()) {
        if (!m_content) {
            m_content = m_makeContent ? m_makeContent() : new QWidget;
            m_layers->addWidget(m_content);
        }
        // The keyboard goes with the screen: a field left with the focus out of sight would take what
        // is typed into the vault, and Return there would send the password check again.
        const bool gateHadFocus = m_gate->isAncestorOf(QApplication::focusWidget());
        m_layers->setCurrentWidget(m_content);
        if (gateHadFocus || m_gate->isAncestorOf(QApplication::focusWidget())) {
            focusContent();
        }
        // Whatever the field held stays behind: the next gate starts empty.
        m_viewModel->setPassword(QString());
        m_gateShown = false;
        return;
    }
    if (m_content) {
        // Nothing of the vault stays behind the gate: the content goes, not just out of sight. It may
        // be what locked the user (a menu of its own), so it is deleted once that call has returned.
        QWidget* content = m_content;
        m_content = nullptr;
        content->hide();
        m_layers->removeWidget(content);
        content->deleteLater();
    }
    m_layers->setCurrentWidget(m_gate);
    // A move between two locked states leaves the gate where it is: it did not come into view again.
    if (!m_gateShown) {
        m_gateShown = true;
        m_viewModel->gateAppeared(m_user);
    }
}

void PasswordProtectedViewModifier::focusContent()
{
    if (!m_content || m_layers->currentWidget() != m_content) {
        return;
    }
    // The content's own choice first, then its first control that takes Tab, then the content itself.
    if (QWidget* chosen = m_content->focusWidget(); chosen && chosen->isVisible()) {
        chosen->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (QWidget* next = m_content->nextInFocusChain(); next && next != m_content; next = next->nextInFocusChain()) {
        if (m_content->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && !next->focusProxy()
            && next->isVisible() && next->isEnabled()) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    m_content->setFocus(Qt::OtherFocusReason);
}

} // namespace quillmar
