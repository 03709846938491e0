#include "core/DesignKit/ui/BannerHost.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/CornerRadius.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/DesignKit/ui/WindowOpener.h"
#include "core/Foundation/Clock.h"

namespace quillmar {

namespace bannerhost_detail {

ColorName cardColour(BannerKind kind)
{
    switch (kind) {
    case BannerKind::info:
        return ColorName::qmPurpleDark;
    case BannerKind::warning:
        return ColorName::bannerWarning;
    case BannerKind::success:
        return ColorName::bannerSuccess;
    case BannerKind::error:
        return ColorName::bannerError;
    }
    return ColorName::qmPurpleDark;
}

constexpr int HostPadding = 16;

// Controls that start this close to the top of a sheet or window belong to its header.
constexpr int HeaderBand = 48;

// Every host alive, oldest first; hosts live on the GUI thread only.
QList<BannerHost*>& liveHosts()
{
    static QList<BannerHost*> hosts;
    return hosts;
}

// Whether `window` lies over `under`: a sheet of it, or a sheet of one of its sheets.
bool isOver(const QWidget* window, const QWidget* under)
{
    for (const QWidget* parent = window->parentWidget(); parent; parent = parent->parentWidget()) {
        parent = parent->window();
        if (parent == under) {
            return true;
        }
    }
    return false;
}

// The card moves in from the top edge and fades in, and leaves the same way.
constexpr int TransitionMilliseconds = 500;

} // namespace bannerhost_detail

BannerHost::BannerHost(QWidget* parent, NotificationCenter& center, Clock& clock, WindowOpener* opener, qreal maxWidth)
    : QWidget(parent)
    , m_center(center)
    , m_clock(clock)
    , m_opener(opener)
    , m_maxWidth(maxWidth)
    , m_card(new QFrame(this))
    , m_title(new QLabel(m_card))
    , m_detail(new QLabel(m_card))
    , m_showDetail(new QPushButton(tr("Show Detail"), m_card))
    , m_action(new QPushButton(m_card))
    , m_closeMark(new QLabel(m_card))
{
    setObjectName(QStringLiteral("bannerHost"));
    // Only the card takes clicks; the rest of the window stays usable under the host.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setAttribute(Qt::WA_NoSystemBackground);
    m_card->setObjectName(QStringLiteral("bannerCard"));
    m_title->setObjectName(QStringLiteral("bannerTitle"));
    m_detail->setObjectName(QStringLiteral("bannerDetail"));
    m_showDetail->setObjectName(QStringLiteral("bannerShowDetail"));
    m_action->setObjectName(QStringLiteral("bannerAction"));
    m_closeMark->setObjectName(QStringLiteral("bannerCloseMark"));

    QFont bold = font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    m_detail->setFont(fontFor(FontStyle::subheadline, font()));
    m_detail->setWordWrap(true);
    m_detail->setTextFormat(Qt::PlainText);
    for (QPushButton* button : { m_showDetail, m_action }) {
        button->setFont(fontFor(FontStyle::callout, font()));
        button->setAutoDefault(false);
    }

    auto* texts = new QVBoxLayout;
    texts->setSpacing(static_cast<int>(Spacing::tiny));
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    texts->addWidget(m_showDetail, 0, Qt::AlignLeft);
    texts->addWidget(m_action, 0, Qt::AlignLeft);
    auto* row = new QHBoxLayout(m_card);
    row->addLayout(texts, 1);
    row->addWidget(m_closeMark, 0, Qt::AlignVCenter);

    connect(m_showDetail, &QPushButton::clicked, this, [this] {
        hide();
        if (m_opener) {
            m_opener->openWindow(QStringLiteral("log"));
        }
    });
    connect(m_action, &QPushButton::clicked, this, [this] {
        // Hide first: the callback may itself ask for a banner.
        const auto callback = m_data.callback;
        hide();
        if (callback) {
            callback();
        }
    });

    m_showObservation = m_center.observe(BannerKeys::ShowBanner.toString(), this, [this](const Notification& note) {
        const QVariant value = note.userInfo.value(BannerKeys::DataKey.toString());
        if (value.canConvert<BannerData>()) {
            receive(value.value<BannerData>());
        }
    });
    m_withdrawObservation = m_center.observe(BannerKeys::WithdrawBanner.toString(), this, [this](const Notification&) {
        if (m_shown) {
            hide();
        }
    });

    auto* opacity = new QGraphicsOpacityEffect(m_card);
    m_card->setGraphicsEffect(opacity);
    m_transition = new QParallelAnimationGroup(this);
    m_fade = new QPropertyAnimation(opacity, "opacity", m_transition);
    m_move = new QPropertyAnimation(m_card, "pos", m_transition);
    for (QPropertyAnimation* animation : { m_fade, m_move }) {
        animation->setDuration(bannerhost_detail::TransitionMilliseconds);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        m_transition->addAnimation(animation);
    }
    connect(m_transition, &QAbstractAnimation::finished, this, [this] {
        // The card is taken away only once it has left; a new banner may have come in meanwhile.
        if (!m_shown) {
            m_card->hide();
            fitToParent();
        }
    });

    m_card->hide();
    if (parent) {
        parent->installEventFilter(this);
    }
    fitToParent();
    QWidget::show();
    bannerhost_detail::liveHosts().append(this);
}

BannerHost::~BannerHost()
{
    bannerhost_detail::liveHosts().removeOne(this);
}

bool BannerHost::isFrontmost() const
{
    QList<const BannerHost*> candidates;
    for (const BannerHost* host : std::as_const(bannerhost_detail::liveHosts())) {
        if (&host->m_center == &m_center) {
            candidates.append(host);
        }
    }
    // A host whose window is hidden (a closed sheet, a window not yet shown) gives way to any shown
    // one, and a window gives way to an open sheet over it.
    const auto shown = [](const BannerHost* host) { return host->window()->isVisible(); };
    if (std::any_of(candidates.cbegin(), candidates.cend(), shown)) {
        candidates.removeIf([&](const BannerHost* host) { return !shown(host); });
    }
    const QList<const BannerHost*> all = candidates;
    candidates.removeIf([&all](const BannerHost* host) {
        return std::any_of(all.cbegin(), all.cend(), [host](const BannerHost* other) {
            return other->window() != host->window() && bannerhost_detail::isOver(other->window(), host->window());
        });
    });
    // The window the user is working in, or the one a plain dialog of its own lies over.
    if (const QWidget* active = QApplication::activeWindow()) {
        for (const BannerHost* host : std::as_const(candidates)) {
            if (host->window() == active || bannerhost_detail::isOver(active, host->window())) {
                return host == this;
            }
        }
    }
    return !candidates.isEmpty() && candidates.last() == this;
}

void BannerHost::receive(const BannerData& data)
{
    if (!isFrontmost()) {
        // The request is another host's; a card still up here would show a second banner.
        if (m_shown) {
            hide();
        }
        return;
    }
    m_data = data;
    refreshCard();
    if (m_shown) {
        // A replacement changes the card at once and keeps the first card's deadline.
        return;
    }
    m_shown = true;
    m_transition->stop();
    m_card->show();
    fitToParent();
    raise();
    animateCard(true);
    m_center.post(BannerKeys::BannerViewShown.toString());
    Q_EMIT bannerShown();
    scheduleHide(m_data.duration);
}

void BannerHost::scheduleHide(double seconds)
{
    // Never cancelled: a deadline that falls after a tap hides whatever is on screen by then.
    Timer* timer = m_clock.createTimer(this);
    timer->setSingleShot(true);
    connect(timer, &Timer::timeout, this, [this, timer] {
        timer->deleteLater();
        hide();
    });
    timer->start(std::chrono::milliseconds(qMax<qint64>(0, qRound64(seconds * 1000))));
}

void BannerHost::hide()
{
    m_center.post(BannerKeys::BannerViewHidden.toString());
    m_shown = false;
    if (m_card->isVisibleTo(this)) {
        animateCard(false);
    } else {
        fitToParent();
    }
    Q_EMIT bannerHidden();
}

void BannerHost::animateCard(bool in)
{
    m_transition->stop();
    const int padding = bannerhost_detail::HostPadding;
    const QPoint onScreen(m_card->x(), padding);
    const QPoint above(m_card->x(), -m_card->height());
    m_move->setStartValue(in ? above : onScreen);
    m_move->setEndValue(in ? onScreen : above);
    m_fade->setStartValue(in ? 0.0 : 1.0);
    m_fade->setEndValue(in ? 1.0 : 0.0);
    m_transition->start();
}

void BannerHost::refreshCard()
{
    m_title->setText(m_data.title);
    m_title->setVisible(!m_data.title.isEmpty());
    m_detail->setText(m_data.detail);
    m_showDetail->setVisible(m_data.kind == BannerKind::error);
    m_action->setVisible(m_data.hasActionButton());
    m_action->setText(m_data.buttonTitle.value_or(QString()));
    const QColor background = colorOf(bannerhost_detail::cardColour(m_data.kind));
    // The close mark is a secondary cue: the card's text colour subdued, yet still standing out on
    // the kind's fill.
    m_closeMark->setPixmap(IconRegistry::symbol(QStringLiteral("xmark.circle"), QSize(18, 18),
        legibleOn(Tint { ColorName::primary, 0.6 }, background, MinimumMarkContrast), devicePixelRatioF()));
    m_card->setStyleSheet(QStringLiteral("QFrame#bannerCard { background-color: %1; border-radius: %2px; }"
                                         "QFrame#bannerCard QLabel { color: white; }")
                              .arg(background.name())
                              .arg(CornerRadius::standard));
}

void BannerHost::setKeepsClearOfHeader(bool keepsClear)
{
    m_keepsClearOfHeader = keepsClear;
    fitToParent();
}

int BannerHost::areaTop() const
{
    QWidget* host = parentWidget();
    if (!m_keepsClearOfHeader || !host) {
        return 0;
    }
    int top = 0;
    for (QWidget* control : host->findChildren<QWidget*>()) {
        const bool isControl
            = qobject_cast<QAbstractButton*>(control) != nullptr || qobject_cast<QTabBar*>(control) != nullptr;
        if (!isControl || control == this || isAncestorOf(control) || !control->isVisibleTo(host)) {
            continue;
        }
        const QRect area(control->mapTo(host, QPoint(0, 0)), control->size());
        if (area.top() < bannerhost_detail::HeaderBand) {
            top = qMax(top, area.bottom() + 1);
        }
    }
    return top;
}

void BannerHost::fitToParent()
{
    QWidget* host = parentWidget();
    if (!host) {
        return;
    }
    const int padding = bannerhost_detail::HostPadding;
    const int available = qMax(0, host->width() - 2 * padding);
    const int width = std::isfinite(m_maxWidth) ? qMin(available, static_cast<int>(m_maxWidth)) : available;
    m_card->setFixedWidth(width);
    // By the host's own state: the window may be hidden (a tab not yet shown) while a card is up.
    const bool onScreen = m_shown || m_card->isVisibleTo(this);
    const int height = onScreen ? m_card->heightForWidth(width) : 0;
    const int cardHeight = height > 0 ? height : m_card->sizeHint().height();
    if (m_transition->state() == QAbstractAnimation::Running) {
        m_card->resize(width, cardHeight);
    } else {
        m_card->setGeometry(padding, padding, width, cardHeight);
    }
    // The host covers only the card, so clicks elsewhere reach the content beneath; it lies over the
    // content and never takes room from it.
    setGeometry((host->width() - width - 2 * padding) / 2, areaTop(), width + 2 * padding,
        onScreen ? cardHeight + 2 * padding : 0);
}

bool BannerHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            fitToParent();
        } else if (event->type() == QEvent::LayoutRequest && m_keepsClearOfHeader && m_shown) {
            // A page pushed under the card may bring a header of its own.
            fitToParent();
        } else if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
            raise();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BannerHost::mousePressEvent(QMouseEvent* event)
{
    // Taking the press is what brings the release here; the card hides on the release.
    event->setAccepted(m_shown && m_card->geometry().contains(event->position().toPoint()));
}

void BannerHost::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_shown && m_card->geometry().contains(event->position().toPoint())) {
        hide();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace quillmar
