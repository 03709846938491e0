#include <QTest>

#include "core/Crypto/SecureRandom.h"

using namespace quillmar;

namespace {

// Hands out scripted bytes in order.
class ScriptedSource : public RandomSource {
public:
    explicit ScriptedSource(QByteArray script)
        : m_script(std::move(script))
    {
    }
    void fill(unsigned char* data, qsizetype count) override
    {
        for (qsizetype i = 0; i < count; ++i) {
            data[i] = static_cast<unsigned char>(m_script.at(m_position++));
        }
    }
    qsizetype consumed() const { return m_position; }

private:
    QByteArray m_script;
    qsizetype m_position = 0;
};

} // namespace

class TestSecureRandom : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void producesFreshBytes()
    {
        const QByteArray first = SecureRandom::randomBytes(32);
        QCOMPARE(first.size(), 32);
        QVERIFY(first != SecureRandom::randomBytes(32));
        QVERIFY(first != QByteArray(32, '\0'));
        QCOMPARE(SecureRandom::randomBytes(0), QByteArray());
    }

    // 256 is no multiple of 94: the top 68 byte values would favour the low results, so they are
    // drawn again.
    void uniformRejectsBiasedDraws()
    {
        ScriptedSource source(QByteArray("\xff\xbc\xbb", 3));
        QCOMPARE(source.uniform(94), 187u % 94);
        QCOMPARE(source.consumed(), 3);

        ScriptedSource wide(QByteArray("\x00\x00\x01\x2c", 4));
        QCOMPARE(wide.uniform(1000), 300u);
    }
};

QTEST_GUILESS_MAIN(TestSecureRandom)
#include "TestSecureRandom.moc"
