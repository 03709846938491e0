#include "core/DesignKit/ui/NavigationStack.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/DesignKit/ui/ReturnPresser.h"
#include "core/DesignKit/ColorName.h"

namespace quillmar {

NavigationStack::NavigationStack(QWidget* root, Mode mode, QWidget* parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_root(root)
    , m_stack(new QStackedWidget(this))
    , m_back(new QPushButton(this))
    , m_title(new QLabel(this))
{
    setObjectName(QStringLiteral("navigationStack"));
    m_back->setObjectName(QStringLiteral("navigationBack"));
    m_back->setAccessibleName(tr("Back"));
    m_back->setFlat(true);
    // In a dialog an auto-default button takes Return from the page's fields: going back is never that.
    m_back->setAutoDefault(false);
    // It answers Return itself once the keyboard is on it, as every page's own buttons do.
    ReturnPresser::install(m_back);
    m_back->setIcon(QIcon(IconRegistry::symbol(
        QStringLiteral("chevron.right"), QSize(16, 16), colorOf(ColorName::primary), devicePixelRatioF())
                              .transformed(QTransform().scale(-1, 1))));
    m_title->setObjectName(QStringLiteral("navigationTitle"));
    m_title->setFont(fontFor(FontStyle::bold, font()));
    m_title->setTextFormat(Qt::PlainText);
    auto* header = new QHBoxLayout;
    header->addWidget(m_back);
    header->addWidget(m_title, 1);
    if (mode == Mode::sheet) {
        m_close = new QPushButton(tr("Close"), this);
        m_close->setObjectName(QStringLiteral("navigationClose"));
        m_close->setAutoDefault(false);
        header->addWidget(m_close);
        connect(m_close, &QPushButton::clicked, this, &NavigationStack::closeRequested);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(header);
    layout->addWidget(m_stack, 1);
    addPage(root);
    connect(m_back, &QPushButton::clicked, this, &NavigationStack::pop);
    m_back->setVisible(false);
    showTitle();
}

void NavigationStack::showTitle()
{
    m_title->setText(title());
    // The stack's own title too, for a host that names itself by its content (a sheet); a page that
    // shows no title in the header is named by its own accessible name.
    const QWidget* page = currentPage();
    setWindowTitle(title().isEmpty() && page ? page->accessibleName() : title());
}

void NavigationStack::addPage(QWidget* page)
{
    m_stack->addWidget(page);
    page->installEventFilter(this);
}

bool NavigationStack::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowTitleChange && watched == currentPage()) {
        showTitle();
    }
    return QWidget::eventFilter(watched, event);
}

QWidget* NavigationStack::currentPage() const
{
    return m_pages.isEmpty() ? m_root : m_pages.last().data();
}

QString NavigationStack::title() const
{
    const QWidget* page = currentPage();
    return page ? page->windowTitle() : QString();
}

QWidget* NavigationStack::build(const QVariant& value) const
{
    const auto factory = m_factories.constFind(value.metaType().id());
    return factory == m_factories.cend() ? nullptr : (*factory)(value);
}

bool NavigationStack::push(const QVariant& value)
{
    QWidget* page = build(value);
    if (!page) {
        return false;
    }
    QWidget* previous = currentPage();
    m_path.append(value);
    m_pages.append(page);
    addPage(page);
    showTop(previous);
    return true;
}

void NavigationStack::pop()
{
    popTo(m_path.size() - 1);
}

void NavigationStack::popTwo()
{
    popTo(m_path.size() - 2);
}

bool NavigationStack::reset(const QVariantList& path)
{
    QList<QWidget*> pages;
    for (const QVariant& value : path) {
        QWidget* page = build(value);
        if (!page) {
            qDeleteAll(pages);
            return false;
        }
        pages.append(page);
    }
    QWidget* previous = currentPage();
    const auto old = m_pages;
    m_pages.clear();
    m_path = path;
    for (QWidget* page : pages) {
        m_pages.append(page);
        addPage(page);
    }
    m_stack->setCurrentWidget(currentPage());
    // Only the root outlives a reset; every earlier page goes with its path entry.
    if (previous == m_root && !m_path.isEmpty()) {
        Q_EMIT pageCovered(m_root);
    }
    for (const QPointer<QWidget>& page : old) {
        if (page) {
            m_stack->removeWidget(page);
            page->deleteLater();
        }
    }
    showTop(nullptr);
    return true;
}

void NavigationStack::popTo(qsizetype depth)
{
    depth = qMax<qsizetype>(0, depth);
    if (depth >= m_path.size()) {
        return;
    }
    while (m_path.size() > depth) {
        m_path.removeLast();
        const QPointer<QWidget> page = m_pages.takeLast();
        if (page) {
            m_stack->removeWidget(page);
            // Later: the pop may come from a slot of the page itself.
            page->deleteLater();
        }
    }
    showTop(nullptr);
}

void NavigationStack::showTop(QWidget* previous)
{
    QWidget* top = currentPage();
    m_stack->setCurrentWidget(top);
    m_back->setVisible(!m_path.isEmpty());
    showTitle();
    // The keyboard was on the page it covers: the stack moved it to the page's first control, or,
    // on a page without one (a search under way), to the page itself, where it shows no ring and a
    // screen reader hears nothing. It goes to the header's first control then.
    if (QApplication::focusWidget() == top && !(top->focusPolicy() & Qt::TabFocus)) {
        for (QPushButton* button : { m_back, m_close }) {
            if (button && !button->isHidden()) {
                button->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
    if (previous) {
        Q_EMIT pageCovered(previous);
    }
    Q_EMIT pageShown(top);
    Q_EMIT pathChanged();
}

} // namespace quillmar
