#include "app/Proximity/ui/CalibrateReferenceRSSIView.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Proximity/KeyRangeRules.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/Padding.h"
#include "core/DesignKit/ui/Headline.h"
#include "core/DesignKit/ui/SubHeadline.h"
#include "core/Foundation/Clock.h"
#include "core/KeyDevices/QuillmarGo.h"

namespace quillmar {

namespace {

constexpr int BarSteps = 1000;

} // namespace

CalibrateReferenceRSSIView::CalibrateReferenceRSSIView(
    std::shared_ptr<QuillmarGo> key, Clock& clock, std::function<void()> callback, QWidget* parent)
    : QWidget(parent)
    , m_key(std::move(key))
    , m_clock(clock)
    , m_callback(std::move(callback))
    , m_prompt(new SubHeadline(QString()))
    , m_strength(new QLabel())
    , m_bar(new QProgressBar())
    , m_calibrate(nullptr)
{
    setObjectName(QStringLiteral("calibrateReferenceRSSI"));
    setWindowTitle(tr("Calibrate Key"));
    auto* layout = new QVBoxLayout(this);
    const int padding = int(Padding::standard);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addStretch(1);
    auto* title = new Headline(tr("Calibrate Key"));
    title->setObjectName(QStringLiteral("title"));
    layout->addWidget(title);
    m_prompt->setObjectName(QStringLiteral("prompt"));
    m_prompt->setTextFormat(Qt::PlainText);
    layout->addWidget(m_prompt);
    m_strength->setObjectName(QStringLiteral("signalStrength"));
    layout->addWidget(m_strength);
    m_bar->setObjectName(QStringLiteral("signalBar"));
    m_bar->setRange(0, BarSteps);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    layout->addWidget(m_bar);
    layout->addStretch(1);

    auto* buttons = new QDialogButtonBox();
    QPushButton* cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    m_calibrate = buttons->addButton(tr("Calibrate"), QDialogButtonBox::AcceptRole);
    m_calibrate->setObjectName(QStringLiteral("calibrate"));
    layout->addWidget(buttons);

    connect(cancel, &QPushButton::clicked, this, [this] { m_callback(); });
    connect(m_calibrate, &QPushButton::clicked, this, &CalibrateReferenceRSSIView::calibrate);
    connect(m_key.get(), &Key::nameChanged, this, &CalibrateReferenceRSSIView::refresh);
    connect(m_key.get(), &Key::rssiChanged, this, &CalibrateReferenceRSSIView::refresh);
    refresh();
}

void CalibrateReferenceRSSIView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_key->setIsScanning(true);
}

void CalibrateReferenceRSSIView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_key->setIsScanning(false);
}

void CalibrateReferenceRSSIView::refresh()
{
    const int rssi = m_key->rssi();
    m_prompt->setText(
        tr("Bring your ") + m_key->name() + tr(" close to your computer where you see the strength bar is green"));
    m_strength->setText(KeyRangeRules::signalStrengthText(rssi));
    m_bar->setValue(qRound(KeyRangeRules::signalProgress(rssi) * BarSteps));
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 3px; background: %1; }"
                                        "QProgressBar::chunk { border-radius: 3px; background: %2; }")
                             .arg(colorOf(Tint { ColorName::secondary, 0.3 }).name(QColor::HexArgb),
                                 colorOf(KeyRangeRules::signalTint(rssi)).name()));
    m_bar->setProperty("tint", rawValue(KeyRangeRules::signalTint(rssi)).toString());
    m_calibrate->setEnabled(KeyRangeRules::canCalibrate(rssi));
}

void CalibrateReferenceRSSIView::calibrate()
{
    if (KeyRangeRules::calibrate(*m_key, m_clock.now())) {
        m_callback();
    }
}

} // namespace quillmar
