#include "safari-extension/host/ui/HostWindow.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/Safari/memory/MemorySafari.h"
#include "safari-extension/Models/SafariExtensionHandler.h"
#include "safari-extension/host/HostScript.h"
#include "safari-extension/popover/ui/QMPopover.h"

namespace quillmar::safari {

namespace {

// How often an activation looks whether its field has the focus yet.
constexpr std::chrono::milliseconds FocusCheckInterval { 20 };

} // namespace

HostWindow::HostWindow(HostScript& script, QWidget* parent)
    : QWidget(parent)
    , m_script(script)
    , m_toolbarButton(new QToolButton(this))
    , m_tabBar(new QTabBar(this))
    , m_address(new QLabel(this))
    , m_pages(new QStackedWidget(this))
    , m_popover(new QMPopover(script.manager(), script.handler(), this))
{
    setWindowTitle(QStringLiteral("Simulated Safari"));
    resize(760, 480);
    auto* toolbar = new QToolBar(this);
    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(m_address);
    toolbar->addWidget(spacer);
    m_toolbarButton->setObjectName(QStringLiteral("extensionToolbarButton"));
    m_toolbarButton->setText(QStringLiteral("Quillmar"));
    m_toolbarButton->setToolTip(QStringLiteral("Quillmar for Safari"));
    toolbar->addWidget(m_toolbarButton);
    m_tabBar->setExpanding(false);
    m_tabBar->setDocumentMode(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(m_tabBar);
    auto* content = new QVBoxLayout;
    content->setContentsMargins(24, 24, 24, 24);
    content->addWidget(m_pages);
    content->addStretch(1);
    layout->addLayout(content, 1);

    connect(m_toolbarButton, &QToolButton::clicked, this, &HostWindow::openPopover);
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index < m_tabHandles.size()) {
            m_script.safari().setActiveTab(m_tabHandles[index]);
        }
    });
    platform::MemorySafari& safari = m_script.safari();
    connect(&safari, &platform::MemorySafari::changed, this, &HostWindow::refreshTabs);
    connect(&m_script, &HostScript::inputTypeChanged, this, [this](const QString& tab) {
        if (QLineEdit* field = m_fields.value(tab)) {
            showInputType(*field, tab);
        }
    });
    safari.setActivationHandler(
        [this](const QString& tab, std::function<void()> done) { activateTab(tab, std::move(done)); });
    refreshTabs();
    // The browser validates the toolbar item when the window appears, which starts the extension.
    m_script.handler().validateToolbarItem(nullptr, [](bool, const QString&) {});
}

HostWindow::~HostWindow()
{
    m_script.safari().setActivationHandler(nullptr);
}

void HostWindow::refreshTabs()
{
    platform::MemorySafari& safari = m_script.safari();
    QStringList handles;
    QStringList titles;
    for (const QString& window : safari.windows()) {
        for (const QString& tab : safari.tabs(window)) {
            const QStringList pages = safari.pages(tab);
            const QUrl url = pages.isEmpty() ? QUrl() : safari.pageUrl(pages.first());
            handles.append(tab);
            titles.append(url.host().isEmpty() ? url.toString() : url.host());
        }
    }

    const QSignalBlocker blocker(m_tabBar);
    if (handles != m_tabHandles) {
        while (m_tabBar->count() > 0) {
            m_tabBar->removeTab(0);
        }
        for (const QString& title : std::as_const(titles)) {
            m_tabBar->addTab(title);
        }
        // A closed tab's field goes with it; a tab kept keeps its text.
        for (auto it = m_fields.begin(); it != m_fields.end();) {
            if (handles.contains(it.key())) {
                ++it;
                continue;
            }
            it.value()->deleteLater();
            it = m_fields.erase(it);
        }
        for (const QString& tab : std::as_const(handles)) {
            if (!m_fields.contains(tab)) {
                addField(tab);
            }
        }
        m_tabHandles = handles;
    } else {
        for (qsizetype i = 0; i < titles.size(); ++i) {
            m_tabBar->setTabText(int(i), titles[i]);
        }
    }

    const qsizetype active = m_tabHandles.indexOf(safari.activeTab());
    if (active >= 0) {
        m_tabBar->setCurrentIndex(int(active));
        m_pages->setCurrentWidget(m_fields.value(m_tabHandles[active]));
        const QStringList pages = safari.pages(m_tabHandles[active]);
        m_address->setText(pages.isEmpty() ? QString() : safari.pageUrl(pages.first()).toString());
    }
}

QLineEdit* HostWindow::addField(const QString& tab)
{
    auto* field = new QLineEdit(m_pages);
    field->setObjectName(QStringLiteral("pageField"));
    field->setPlaceholderText(QStringLiteral("Page field"));
    m_pages->addWidget(field);
    m_fields.insert(tab, field);
    showInputType(*field, tab);
    connect(
        field, &QLineEdit::textChanged, this, [this, tab](const QString& text) { m_script.reportField(tab, text); });
    return field;
}

void HostWindow::showInputType(QLineEdit& field, const QString& tab) const
{
    // Masked on the screen as it is in the printed events: the window may be shared or recorded.
    field.setEchoMode(m_script.isPasswordField(tab) ? QLineEdit::Password : QLineEdit::Normal);
}

void HostWindow::activateTab(const QString& tab, std::function<void()> done)
{
    // The browser made the tab its active one already; the window shows it.
    refreshTabs();
    QPointer<QLineEdit> field = m_fields.value(tab);
    show();
    raise();
    activateWindow();
    if (field) {
        field->setFocus(Qt::OtherFocusReason);
    }
    if (!field || field->hasFocus()) {
        done();
        return;
    }
    // The window system gives the window the input focus on its own time: the activation completes
    // once the field has it, or when waiting longer would only hold the page up.
    auto* check = new QTimer(this);
    check->setInterval(FocusCheckInterval);
    connect(
        check, &QTimer::timeout, this, [check, field, deadline = QDeadlineTimer(FocusLimit), done = std::move(done)] {
            if (field && !field->hasFocus() && !deadline.hasExpired()) {
                return;
            }
            check->stop();
            check->deleteLater();
            done();
        });
    check->start();
}

void HostWindow::openPopover()
{
    m_script.handler().validateToolbarItem(nullptr, [](bool, const QString&) {});
    m_popover->popUp(m_toolbarButton->mapToGlobal(QPoint(m_toolbarButton->width() / 2, m_toolbarButton->height())));
}

} // namespace quillmar::safari
