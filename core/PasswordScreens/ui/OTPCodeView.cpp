#include "core/PasswordScreens/ui/OTPCodeView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"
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

// Half the ring's stroke, drawn outside its 10-point frame: the widget is that much larger on every
// side, and the gaps around it that much smaller.
constexpr int RingOverflow = 2;
constexpr int RingFrame = 10;
constexpr int SecondsNudge = 2;

// The countdown ring: an arc from the top, clockwise, for the share of the period still left.
class OTPCountdownRing : public QWidget {
public:
    explicit OTPCountdownRing(const OTPCodeView& view, QWidget* parent)
        : QWidget(parent)
        , m_view(view)
    {
        setObjectName(QStringLiteral("otpRing"));
        setFixedSize(RingFrame + 2 * RingOverflow, RingFrame + 2 * RingOverflow);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_view.code()) {
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(otpRingColor(m_view.ringColor()), 2 * RingOverflow, Qt::SolidLine, Qt::RoundCap));
        const QRectF circle(RingOverflow, RingOverflow, RingFrame, RingFrame);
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

    m_copy = new CopyClipboardButton(QStringLiteral("one-time password"), QString(), clipboard, QString(), this);
    m_copy->setAccessibleName(QStringLiteral("Copy one-time password"));
    // The button's label is the whole line: the grouped code, the ring, the seconds and the room after
    // them, so a click on any of them copies.
    auto* label = new QWidget;
    auto* line = new QHBoxLayout(label);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    m_digits = new QLabel(label);
    m_digits->setObjectName(QStringLiteral("otpDigits"));
    QFont digits = m_digits->font();
    digits.setFamily(QStringLiteral("monospace"));
    digits.setStyleHint(QFont::Monospace);
    m_digits->setFont(digits);
    m_ring = new OTPCountdownRing(*this, label);
    m_seconds = new QLabel(label);
    m_seconds->setObjectName(QStringLiteral("otpSeconds"));
    // A style hint alone gives way to the application's family: the family is named, so the seconds
    // keep their width as they count down, as the code's digits do.
    QFont secondsFont = fontFor(FontStyle::callout, font());
    secondsFont.setFamily(QStringLiteral("monospace"));
    secondsFont.setStyleHint(QFont::Monospace);
    m_seconds->setFont(secondsFont);
    // The seconds stay in the primary colour while the pointer tints the code: a sheet of their own
    // wins over the button's.
    m_seconds->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(colorOf(ColorName::primary).name()));
    line->addWidget(m_digits);
    line->addSpacing(int(Spacing::small) - RingOverflow);
    line->addWidget(m_ring);
    // The seconds sit 2 points closer to the ring than the line's gap.
    line->addSpacing(int(Spacing::small) - RingOverflow - SecondsNudge);
    line->addWidget(m_seconds);
    line->addStretch();
    m_copy->setContent(label);
    m_copy->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_copy);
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
    m_copy->setVisible(m_code.has_value());
    if (!m_code) {
        setAccessibleDescription(QString());
        return;
    }
    m_digits->setText(OneTimeCodeText::grouped(m_code->code));
    m_copy->setValue(m_code->code);
    m_copy->setAccessibleDescription(OneTimeCodeText::accessibleDescription(*m_code));
    m_seconds->setText(OneTimeCodeText::seconds(m_code->timeRemaining));
    m_ring->update();
}

} // namespace quillmar
