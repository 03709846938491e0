#include "app/Onboarding/ui/MatchedGeometryTransition.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QWidget>

namespace quillmar {

MatchedGeometryTransition::MatchedGeometryTransition(QString id, QWidget& host, QObject* parent)
    : QObject(parent)
    , m_id(std::move(id))
    , m_host(host)
{
}

MatchedGeometryTransition::~MatchedGeometryTransition()
{
    // The arriving element must not stay invisible when the transition goes first.
    if (m_target && m_hidden && m_target->graphicsEffect() == m_hidden) {
        m_target->setGraphicsEffect(nullptr);
    }
    delete m_copy;
}

QWidget* MatchedGeometryTransition::element(const QString& id, QWidget& screen)
{
    return screen.objectName() == id ? &screen : screen.findChild<QWidget*>(id);
}

QRect MatchedGeometryTransition::frameOf(const QString& id, QWidget& screen, QWidget& host)
{
    QWidget* found = element(id, screen);
    if (!found || !found->isVisible() || !(found == &host || host.isAncestorOf(found))) {
        return {};
    }
    QRect box = found->childrenRect();
    if (box.isEmpty()) {
        box = found->rect();
    }
    return { found->mapTo(&host, box.topLeft()), box.size() };
}

void MatchedGeometryTransition::capture(QWidget& from)
{
    finish();
    m_from = frameOf(m_id, from, m_host);
    m_to = {};
    m_picture = {};
    if (m_from.isEmpty()) {
        return;
    }
    QWidget* source = element(m_id, from);
    const QRect box = source->childrenRect().isEmpty() ? source->rect() : source->childrenRect();
    // Only what the element draws: `grab()` would lay the window's colour under it.
    const qreal ratio = source->devicePixelRatioF();
    m_picture = QPixmap(box.size() * ratio);
    m_picture.setDevicePixelRatio(ratio);
    m_picture.fill(Qt::transparent);
    source->render(&m_picture, QPoint(), QRegion(box), QWidget::DrawChildren);
}

bool MatchedGeometryTransition::start(QWidget& to)
{
    m_to = frameOf(m_id, to, m_host);
    if (m_from.isEmpty() || m_to.isEmpty() || m_picture.isNull()) {
        return false;
    }
    m_target = element(m_id, to);
    m_hidden = new QGraphicsOpacityEffect(m_target);
    m_hidden->setOpacity(0.0);
    m_target->setGraphicsEffect(m_hidden);

    m_copy = new QLabel(&m_host);
    m_copy->setObjectName(QStringLiteral("matchedGeometry.") + m_id);
    m_copy->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_copy->setPixmap(m_picture);
    m_copy->setScaledContents(true);
    m_copy->setGeometry(m_from);
    m_copy->show();
    m_copy->raise();

    m_move = new QPropertyAnimation(m_copy, "geometry", this);
    m_move->setDuration(DefaultMilliseconds);
    m_move->setEasingCurve(QEasingCurve::InOutQuad);
    m_move->setStartValue(m_from);
    m_move->setEndValue(m_to);
    connect(m_move, &QAbstractAnimation::finished, this, &MatchedGeometryTransition::finish);
    m_move->start();
    return true;
}

bool MatchedGeometryTransition::isRunning() const
{
    return m_copy != nullptr;
}

void MatchedGeometryTransition::finish()
{
    const bool wasRunning = isRunning();
    if (m_move) {
        m_move->disconnect(this);
        m_move->stop();
        m_move->deleteLater();
        m_move = nullptr;
    }
    if (m_target && m_hidden && m_target->graphicsEffect() == m_hidden) {
        m_target->setGraphicsEffect(nullptr);
    }
    if (m_copy) {
        m_copy->hide();
        m_copy->deleteLater();
    }
    m_copy = nullptr;
    m_target = nullptr;
    m_picture = {};
    if (wasRunning) {
        Q_EMIT finished();
    }
}

} // namespace quillmar
