#include "base/QMLogger.h"

#include "base/Error.h"
#include "base/LogStore.h"

namespace quillmar {

const QString QMLogger::Subsystem = QStringLiteral("com.quillmar.quillmarGo");

LogArgument::LogArgument(const std::exception& error)
    : m_text(QString::fromUtf8(error.what()))
    , m_kind(Kind::Text)
{
    if (const auto* ours = dynamic_cast<const Error*>(&error); ours && ours->mayQuoteInput()) {
        m_kind = Kind::PrivateText;
    }
}

QMLogger::QMLogger(QString category)
    : m_category(std::move(category))
    , m_qtCategoryName((Subsystem + u'.' + m_category).toUtf8())
    , m_qtCategory(m_qtCategoryName.constData(), QtDebugMsg)
    // Same name, so the same rules; off until one turns its debug output on.
    , m_wantedCategory(m_qtCategoryName.constData(), QtInfoMsg)
{
}

#define QUILLMAR_LOGGER(function, name)                                                                                \
    const QMLogger& QMLogger::function()                                                                               \
    {                                                                                                                  \
        static const QMLogger logger(QStringLiteral(name));                                                            \
        return logger;                                                                                                 \
    }

QUILLMAR_LOGGER(generic, "Generic")
QUILLMAR_LOGGER(network, "Networking")
QUILLMAR_LOGGER(vault, "Vault")
QUILLMAR_LOGGER(autofill, "Autofill")
QUILLMAR_LOGGER(keyAuth, "KeyAuth")
QUILLMAR_LOGGER(keyPair, "KeyPair")
QUILLMAR_LOGGER(websocket, "WebSocket")
QUILLMAR_LOGGER(importer, "Importer")
QUILLMAR_LOGGER(pairingPeripheral, "Pairing Peripheral")
QUILLMAR_LOGGER(pairingCentral, "Pairing Central")
QUILLMAR_LOGGER(keyScanning, "Key Scanning")
QUILLMAR_LOGGER(fobCentral, "Fob Central")
QUILLMAR_LOGGER(migration, "Migration")
QUILLMAR_LOGGER(tethering, "Tethering")
QUILLMAR_LOGGER(pictoload, "Pictoload")

#undef QUILLMAR_LOGGER

QList<const QMLogger*> QMLogger::all()
{
    return { &generic(), &network(), &vault(), &autofill(), &keyAuth(), &keyPair(), &websocket(), &importer(),
        &pairingPeripheral(), &pairingCentral(), &keyScanning(), &fobCentral(), &migration(), &tethering(),
        &pictoload() };
}

namespace {

enum class Privacy { Unmarked, Public, Private };

bool isConversion(QChar c)
{
    return QStringView(u"diouxXeEfFgGaAcspn@").contains(c);
}

bool isLengthModifier(QChar c)
{
    return QStringView(u"hlqLjzt").contains(c);
}

} // namespace

QString QMLogger::render(QStringView format, std::initializer_list<LogArgument> arguments)
{
    QString out;
    out.reserve(format.size() + 32);
    auto argument = arguments.begin();
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c != u'%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            out += u'%';
            i += 2;
            continue;
        }
        qsizetype j = i + 1;
        Privacy privacy = Privacy::Unmarked;
        if (j < format.size() && format[j] == u'{') {
            const qsizetype close = format.indexOf(u'}', j);
            if (close < 0) {
                out += format.mid(i);
                break;
            }
            const QStringView modifiers = format.mid(j + 1, close - j - 1);
            if (modifiers.contains(u"private")) {
                privacy = Privacy::Private;
            } else if (modifiers.contains(u"public")) {
                privacy = Privacy::Public;
            }
            j = close + 1;
        }
        while (j < format.size() && !isConversion(format[j])
            && (QStringView(u"-+ #0123456789.*").contains(format[j]) || isLengthModifier(format[j]))) {
            ++j;
        }
        if (j >= format.size() || !isConversion(format[j])) {
            out += format.mid(i, j - i);
            i = j;
            continue;
        }
        i = j + 1;
        if (argument == arguments.end()) {
            continue;
        }
        const bool shown = (privacy == Privacy::Public && argument->kind() != LogArgument::Kind::PrivateText)
            || (privacy == Privacy::Unmarked && argument->kind() == LogArgument::Kind::Scalar);
        out += shown ? argument->text() : Redacted.toString();
        ++argument;
    }
    return out;
}

void QMLogger::log(LogLevel level, QStringView format, std::initializer_list<LogArgument> arguments) const
{
    const QString message = render(format, arguments);
    LogStore::shared().append(level, Subsystem, m_category, message);

    switch (level) {
    case LogLevel::Debug:
        qCDebug(m_qtCategory).noquote() << message;
        break;
    case LogLevel::Info:
    case LogLevel::Default:
        qCInfo(m_qtCategory).noquote() << message;
        break;
    case LogLevel::Error:
        qCWarning(m_qtCategory).noquote() << message;
        break;
    case LogLevel::Fault:
        qCCritical(m_qtCategory).noquote() << message;
        break;
    }
}

} // namespace quillmar
