#include "core/PasswordScreens/ui/OTPCodeView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/ui/CopyClipboardButton.h"
#include "core/Foundation/Clock.h"

namespace quillmar {

namespace {

QColor otpRingColor(OneTimeCodeText::RingColor color)
{
    switch (color) {
    case OneTimeCodeText::RingColor::green:
        return colorOf(ColorName::green);
    case OneTimeCodeText::RingColor::orange:
        return colorOf(ColorName::orange);
    case OneTimeCodeText::RingColor::red:
        break;
    }
    return colorOf(ColorName::red);
}

// The countdown ring: an arc from the top, clockwise, for the share of the period still left.
class OTPCountdownRing : public QWidget {
public:
    explicit OTPCountdownRing(const OTPCodeView& view, QWidget* parent)
        : QWidget(parent)
        , m_view(view)
    {
        setFixedSize(14, 14);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_view.code()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(otpRingColor(m_view.ringColor()), 4, Qt::SolidLine, Qt::RoundCap));
        const QRectF circle(2, 2, 10, 10);
        const int span = int(-OneTimeCodeText::ringFraction(*m_view.code()) * 360 * 16);
        painter.drawArc(circle, 90 * 16, span);
    }

private:
    const OTPCodeView& m_view;
};

} // namespace

OTPCodeView::OTPCodeView(CredOTPAuth otpAuth, Clock& clock, platform::Clipboard& clipboard, QWidget* parent)
    : QWidget(parent)
    , m_otpAuth(std::move(otpAuth))
    , m_clock(clock)
    , m_timer(clock.createTimer(this))
{
    m_timer->setInterval(std::chrono::seconds(1));
    connect(m_timer, &Timer::timeout, this, &OTPCodeView::refresh);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_blank = new QLabel(QStringLiteral(" "), this);
    layout->addWidget(m_blank);

    m_row = new QWidget(this);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    m_copy = new CopyClipboardButton(QStringLiteral("one-time password"), QString(), clipboard, QString(), m_row);
    m_copy->setAccessibleName(QStringLiteral("Copy one-time password"));
    QFont digits = m_copy->font();
    digits.setFamily(QStringLiteral("monospace"));
    digits.setStyleHint(QFont::Monospace);
    m_copy->setFont(digits);
    m_ring = new OTPCountdownRing(*this, m_row);
    m_seconds = new QLabel(m_row);
    m_seconds->setObjectName(QStringLiteral("otpSeconds"));
    // A style hint alone gives way to the application's family: the family is named, so the seconds
    // keep their width as they count down, as the code's digits do.
    QFont secondsFont = fontFor(FontStyle::callout, font());
    secondsFont.setFamily(QStringLiteral("monospace"));
    secondsFont.setStyleHint(QFont::Monospace);
    m_seconds->setFont(secondsFont);
    row->addWidget(m_copy);
    row->addWidget(m_ring);
    row->addWidget(m_seconds);
    row->addStretch();
    layout->addWidget(m_row);
    refresh();
}

bool OTPCodeView::isTicking() const
{
    return m_timer->isActive();
}

OneTimeCodeText::RingColor OTPCodeView::ringColor() const
{
    return m_code ? OneTimeCodeText::ringColor(m_code->timeRemaining) : OneTimeCodeText::RingColor::green;
}

void OTPCodeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
    m_timer->start();
}

void OTPCodeView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

void OTPCodeView::refresh()
{
    m_code = OneTimeCodeText::current(m_otpAuth, m_clock);
    m_blank->setVisible(!m_code);
    m_row->setVisible(m_code.has_value());
    if (!m_code) {
        setAccessibleDescription(QString());
        return;
    }
    m_copy->setText(OneTimeCodeText::grouped(m_code->code));
    m_copy->setValue(m_code->code);
    m_copy->setAccessibleDescription(OneTimeCodeText::accessibleDescription(*m_code));
    m_seconds->setText(OneTimeCodeText::seconds(m_code->timeRemaining));
    m_ring->update();
}

} // namespace quillmar
