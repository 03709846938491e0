#include "app/Proximity/ui/CustomizeKeyRangeSlider.h"

#include <QHBoxLayout>
#include <QLabel>

#include "app/Proximity/ui/SliderWithTicks.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/Foundation/DeviceInfo.h"
#include "core/KeyDevices/QuillmarGo.h"

namespace quillmar {

namespace {

constexpr int ComputerSide = 32;
constexpr int ComputerGap = 10;

} // namespace

CustomizeKeyRangeSlider::CustomizeKeyRangeSlider(Binding threshold, double currentRSSI, double referenceRSSI,
    KeyRangeRules::Range range, QList<double> tickMarks, QStringList labels, QWidget* parent)
    : QWidget(parent)
    , m_threshold(std::move(threshold))
    , m_currentRSSI(currentRSSI)
    , m_referenceRSSI(referenceRSSI)
    , m_slider(new SliderWithTicks(KeyRangeRules::sliderValue(m_threshold.get()),
          KeyRangeRules::phonePosition(referenceRSSI, currentRSSI), range, std::move(tickMarks), std::move(labels)))
{
    setObjectName(QStringLiteral("customizeKeyRangeSlider"));
    auto* layout = new QHBoxLayout(this);
    auto* computer = new QLabel();
    const QString symbol = DeviceInfo::deviceIconName();
    computer->setObjectName(QStringLiteral("computerSymbol"));
    computer->setAccessibleName(symbol);
    computer->setPixmap(IconRegistry::symbol(
        symbol, QSize(ComputerSide, ComputerSide), colorOf(ColorName::primary), devicePixelRatioF()));
    layout->addWidget(computer, 0, Qt::AlignVCenter);
    layout->addSpacing(ComputerGap);
    layout->addWidget(m_slider, 1, Qt::AlignVCenter);
    connect(m_slider, &SliderWithTicks::valueChanged, this,
        [this](double value) { m_threshold.set(KeyRangeRules::thresholdFor(value)); });
}

CustomizeKeyRangeSlider* CustomizeKeyRangeSlider::forKey(std::shared_ptr<QuillmarGo> key, QWidget* parent)
{
    QuillmarGo* phone = key.get();
    Binding binding { [key] { return key->customKeyRangeBinding(); },
        [key](double range) { key->setCustomKeyRangeBinding(range); } };
    auto* view = new CustomizeKeyRangeSlider(std::move(binding), phone->rssi(), phone->referenceRSSI().value_or(0),
        KeyRangeRules::SliderRange, KeyRangeRules::SliderTickMarks, KeyRangeRules::SliderLabels, parent);
    connect(phone, &Key::rssiChanged, view, [view, phone] { view->setCurrentRSSI(phone->rssi()); });
    connect(phone, &QuillmarGo::referenceRSSIChanged, view,
        [view, phone] { view->setReferenceRSSI(phone->referenceRSSI().value_or(0)); });
    connect(phone, &QuillmarGo::customKeyRangeChanged, view, &CustomizeKeyRangeSlider::refreshThreshold);
    return view;
}

void CustomizeKeyRangeSlider::setCurrentRSSI(double rssi)
{
    m_currentRSSI = rssi;
    placePhone();
}

void CustomizeKeyRangeSlider::setReferenceRSSI(double rssi)
{
    m_referenceRSSI = rssi;
    placePhone();
}

void CustomizeKeyRangeSlider::refreshThreshold()
{
    m_slider->setValue(KeyRangeRules::sliderValue(m_threshold.get()));
}

void CustomizeKeyRangeSlider::placePhone()
{
    m_slider->setPhone(KeyRangeRules::phonePosition(m_referenceRSSI, m_currentRSSI));
}

} // namespace quillmar
