#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "app/Proximity/KeyRangeRules.h"
#include "app/Proximity/ui/CalibrateReferenceRSSIView.h"
#include "app/Proximity/ui/CustomSlider.h"
#include "app/Proximity/ui/CustomizeKeyRangeSlider.h"
#include "app/Proximity/ui/PhoneMarker.h"
#include "app/Proximity/ui/SliderWithTicks.h"
#include "core/DesignKit/ColorName.h"
#include "core/Foundation/DeviceInfo.h"
#include "core/KeyDevices/QuillmarGo.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;
using namespace std::chrono_literals;

namespace {

const UserId Owner = *UserId::fromString(u"11111111-1111-4111-8111-111111111111");
const EncryptionKey DeviceKey(AESKey(QByteArray(16, '\x01')));
const SerialNumber RangePhoneSerial = *SerialNumber::fromString(QStringLiteral("0A:1B:2C:3D:4E:60"));
const PeripheralId Peripheral = *PeripheralId::fromString(u"ABCDEF01-2345-4678-9ABC-DEF012345678");

void drag(QWidget* slider, qreal x)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, 20), slider->mapToGlobal(QPointF(x, 20)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &press);
}

} // namespace

// The range slider and the calibration sheet on a phone key: what they show and what they write.
class TestKeyRangeViews : public QObject {
    Q_OBJECT

    test::ManualClock m_clock;
    std::shared_ptr<QuillmarGo> m_phone;

    // The marker's and a label's centre on the slider, as a fraction of the track.
    static double fractionOf(const SliderWithTicks& slider, const QWidget& widget)
    {
        const QRect track = slider.slider()->geometry();
        return double(widget.geometry().center().x() + 1 - track.x()) / track.width();
    }

private Q_SLOTS:
    void init()
    {
        KeyEnvironment environment;
        environment.clock = &m_clock;
        m_phone = std::make_shared<QuillmarGo>(QStringLiteral("Ann's phone"), Owner, DevicePlatformType::iPhone,
            RangePhoneSerial, DeviceKey, Peripheral, nullptr, environment);
    }

    void theSliderEditsTheKeysOwnRange()
    {
        m_phone->setReferenceRSSI(-50);
        m_phone->setCustomKeyRange(-12);
        m_phone->updateRSSI(-62);
        std::unique_ptr<CustomizeKeyRangeSlider> view(CustomizeKeyRangeSlider::forKey(m_phone));
        view->setPalette(darkPalette()); // as every window of the application has it
        view->resize(460, 120);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        SliderWithTicks* slider = view->slider();
        QTRY_VERIFY(slider->trackSize().width() > 0);

        QCOMPARE(view->findChild<QLabel*>(u"computerSymbol"_qs)->accessibleName(), DeviceInfo::deviceIconName());
        const QStringList labels { u"Close"_qs, u"Near"_qs, u"Far"_qs };
        const QList<double> ticks { 6, 12, 18 };
        for (int index = 0; index < 3; ++index) {
            auto* label = slider->findChild<QLabel*>(u"tickLabel"_qs + QString::number(index));
            QCOMPARE(label->text(), labels[index]);
            QVERIFY(qAbs(fractionOf(*slider, *label) - (ticks[index] - 3) / 17) < 0.02);
        }

        // 12 dB below the reference on a range of -12: on the edge, so out of range and no waves.
        QCOMPARE(slider->value(), 12.0);
        QCOMPARE(slider->phone(), 12.0);
        QVERIFY(qAbs(fractionOf(*slider, *slider->marker()) - 9.0 / 17) < 0.02);
        QVERIFY(!slider->marker()->wavesShown());
        m_phone->setCustomKeyRange(-13);
        QCOMPARE(slider->value(), 13.0);
        QVERIFY(slider->marker()->wavesShown());

        // A drag writes the key's range, continuous and within the ends.
        QWidget* track = slider->slider();
        drag(track, track->width() * 0.4);
        QVERIFY(qAbs(*m_phone->customKeyRange() + 9.8) < 1e-9);
        QVERIFY(!slider->marker()->wavesShown());
        drag(track, track->width() + 50);
        QCOMPARE(m_phone->customKeyRange(), std::optional(-20.0));
        drag(track, -50);
        QCOMPARE(m_phone->customKeyRange(), std::optional(-3.0));

        // The empty track, the thumb at its left end, reads as a mark on the window behind it.
        const QImage shot = view->grab().toImage();
        const QPoint groove = track->mapTo(view.get(), QPoint(track->width() * 9 / 10, 22));
        const QColor window = shot.pixelColor(view->width() - 2, 2);
        QVERIFY2(contrastRatio(shot.pixelColor(groove), window) >= MinimumMarkContrast,
            qPrintable(shot.pixelColor(groove).name() + u" on "_qs + window.name()));

        // The phone glides to the right end once it reads 30 dB below the reference.
        m_phone->updateRSSI(-80);
        QCOMPARE(slider->phone(), 20.0);
        QTRY_VERIFY(qAbs(fractionOf(*slider, *slider->marker()) - 1.0) < 0.02);
    }

    void theSheetShowsTheSignalAndCalibrates()
    {
        m_phone->setReferenceRSSI(-70);
        int closes = 0;
        CalibrateReferenceRSSIView sheet(m_phone, m_clock, [&closes] { ++closes; });
        auto* strength = sheet.findChild<QLabel*>(u"signalStrength"_qs);
        auto* bar = sheet.findChild<QProgressBar*>(u"signalBar"_qs);
        auto* calibrate = sheet.findChild<QPushButton*>(u"calibrate"_qs);
        auto* prompt = sheet.findChild<QLabel*>(u"prompt"_qs);
        QCOMPARE(prompt->text(),
            u"Bring your Ann's phone close to your computer where you see the strength bar is green"_qs);

        QVERIFY(!m_phone->isScanning());
        sheet.show();
        QVERIFY(m_phone->isScanning());

        struct Reading {
            int rssi;
            int bar;
            const char* tint;
            bool enabled;
        };
        for (const Reading& reading : { Reading { -56, 567, "green", false }, Reading { -68, 367, "orange", false },
                 Reading { -91, 0, "red", false }, Reading { -55, 583, "green", true } }) {
            m_phone->updateRSSI(reading.rssi);
            QCOMPARE(strength->text(), u"Signal Strength: "_qs + QString::number(reading.rssi) + u"dbm"_qs);
            QCOMPARE(bar->value(), reading.bar);
            QCOMPARE(bar->property("tint").toString(), QString::fromLatin1(reading.tint));
            QCOMPARE(calibrate->isEnabled(), reading.enabled);
        }

        // Readings older than 10 seconds prove nothing: the reference stays and so does the sheet.
        m_clock.advance(10s);
        calibrate->click();
        QCOMPARE(m_phone->referenceRSSI(), std::optional(-70.0));
        QCOMPARE(closes, 0);

        m_phone->updateRSSI(-50);
        m_clock.advance(1s);
        m_phone->updateRSSI(-52);
        const std::optional<double> mean
            = KeyRangeRules::calibratedReference(m_phone->rssiStats().values(), m_clock.now());
        QVERIFY(mean && *mean < -50 && *mean > -70);
        calibrate->click();
        QCOMPARE(m_phone->referenceRSSI(), mean);
        QCOMPARE(closes, 1);

        sheet.findChild<QPushButton*>(u"cancel"_qs)->click();
        QCOMPARE(closes, 2);
        QCOMPARE(m_phone->referenceRSSI(), mean);
        sheet.hide();
        QVERIFY(!m_phone->isScanning());
    }
};

QTEST_MAIN(TestKeyRangeViews)
#include "TestKeyRangeViews.moc"
