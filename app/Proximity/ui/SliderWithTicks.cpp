#include "app/Proximity/ui/SliderWithTicks.h"

#include <QEasingCurve>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "app/Proximity/ui/CustomSlider.h"
#include "app/Proximity/ui/PhoneMarker.h"
#include "core/DesignKit/ui/SizeReader.h"

namespace quillmar {

namespace {

constexpr int GlideMs = 350;

} // namespace

SliderWithTicks::SliderWithTicks(double value, double phone, KeyRangeRules::Range range, QList<double> tickMarks,
    QStringList labels, QWidget* parent)
    : QWidget(parent)
    , m_phone(phone)
    , m_shownPhone(phone)
    , m_range(range)
    , m_tickMarks(std::move(tickMarks))
    , m_slider(new CustomSlider(value, range))
    , m_marker(new PhoneMarker(this))
    , m_glide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("sliderWithTicks"));
    auto* layout = new QVBoxLayout(this);
    // Side margins keep a marker at either end of the track whole.
    const int side = PhoneMarker::MarkerWidth / 2;
    layout->setContentsMargins(side, MarkerRoom, side, BottomPadding);
    layout->addWidget(m_slider);
    for (qsizetype index = 0; index < m_tickMarks.size(); ++index) {
        auto* label = new QLabel(labels.value(index), this);
        label->setObjectName(QStringLiteral("tickLabel") + QString::number(index));
        QFont caption = label->font();
        caption.setPointSizeF(caption.pointSizeF() * 0.85);
        label->setFont(caption);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_labels.append(label);
    }
    m_marker->raise();
    m_glide->setDuration(GlideMs);
    m_glide->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_glide, &QVariantAnimation::valueChanged, this, [this](const QVariant& shown) {
        m_shownPhone = shown.toDouble();
        place();
    });
    connect(m_slider, &CustomSlider::valueChanged, this, [this](double moved) {
        updateWaves();
        Q_EMIT valueChanged(moved);
    });
    readSize(m_slider, [this](QSize size) {
        m_size = size;
        place();
    });
    updateWaves();
    place();
}

double SliderWithTicks::value() const
{
    return m_slider->value();
}

void SliderWithTicks::setValue(double value)
{
    m_slider->setValue(value);
    updateWaves();
}

void SliderWithTicks::setPhone(double phone)
{
    if (m_phone == phone) {
        return;
    }
    m_phone = phone;
    updateWaves();
    m_glide->stop();
    m_glide->setStartValue(m_shownPhone);
    m_glide->setEndValue(phone);
    m_glide->start();
}

void SliderWithTicks::updateWaves()
{
    m_marker->setWavesShown(KeyRangeRules::showsPhoneWaves(m_phone, m_slider->value()));
}

void SliderWithTicks::place()
{
    // Positions follow the reported track size only, so before the first layout everything stands at
    // the track's left end.
    const QPoint track = m_slider->pos();
    const auto centreX = [this, &track](double position) {
        return track.x() + qRound(KeyRangeRules::trackFraction(position, m_range) * m_size.width());
    };
    m_marker->move(centreX(m_shownPhone) - m_marker->width() / 2, track.y() + MarkerCentreY - m_marker->height() / 2);
    for (qsizetype index = 0; index < m_labels.size(); ++index) {
        QLabel* label = m_labels.at(index);
        label->adjustSize();
        label->move(
            centreX(m_tickMarks.at(index)) - label->width() / 2, track.y() + LabelCentreY - label->height() / 2);
    }
}

} // namespace quillmar
