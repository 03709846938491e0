#include "safari-extension/popover/PopoverStatus.h"

#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/Websocket/LinkWire.h"

namespace quillmar::safari {

const QJsonObject& PopoverStatus::stringStatus()
{
    static const QJsonObject table { { QStringLiteral("status"),
        QJsonObject {
            { QStringLiteral("-10"), QStringLiteral("API_ERROR") },
            { QStringLiteral("-11"), QStringLiteral("MYSQL_CONNECTION_FAILURE") },
            { QStringLiteral("-12"), QStringLiteral("MYSQL_INTERNAL_FAILURE") },
            { QStringLiteral("-51"), QStringLiteral("UNAUTHENTICATED_PAIRING") },
            { QStringLiteral("-55"), QStringLiteral("CRYPTO_ERROR") },
            { QStringLiteral("-61"), QStringLiteral("UNKNOWN_COMMAND") },
            { QStringLiteral("-64"), QStringLiteral("INVALID_REQUEST") },
            { QStringLiteral("-83"), QStringLiteral("NO_NONCE") },
            { QStringLiteral("-404"), QStringLiteral("API_UNAVAILABLE") },
        } } };
    return table;
}

QRectF PopoverStatus::connectingImageFrame(double viewWidth)
{
    return { viewWidth * 0.5 - 37.5, 57.5, 75, 75 };
}

PopoverStatus PopoverStatus::agreementPrompt()
{
    PopoverStatus status;
    status.title = QStringLiteral("License Agreement");
    status.subtitle = QStringLiteral("Read and Accept License Agreement\nin order to use Quillmar for Safari");
    status.showsButton = true;
    status.subtitleY = 103;
    status.subtitleHeight = 58;
    return status;
}

PopoverStatus PopoverStatus::forMessage(const QJsonValue& message)
{
    using JSONValue::member;
    const QString command = JSONValue::textValue(member(message, LinkWire::Command.toString()));
    const QJsonValue data = member(message, LinkWire::Data.toString());
    PopoverStatus status;
    const auto texts = [&status](QString title, QString subtitle) {
        status.title = std::move(title);
        status.subtitle = std::move(subtitle);
    };
    if (command == LinkWire::WsInitializing) {
        texts(QStringLiteral("Connecting, Please Wait..."), QString());
        status.showsConnectingImage = true;
    } else if (command == LinkWire::WsError) {
        if (JSONValue::boolValue(member(data, LinkWire::NativeAppInstalled.toString()))) {
            texts(QStringLiteral("Cannot Connect to\nQuillmar for macOS"),
                QStringLiteral("Make sure Quillmar for macOS is running"));
        } else {
            texts(QStringLiteral("Quillmar for macOS Required"),
                QStringLiteral(
                    "Download and install Quillmar for macOS\nin order to use Quillmar Extension for Safari"));
        }
    } else if (command == LinkWire::WsAuthError) {
        const qint64 code = JSONValue::integerValue(data);
        if (code == -41) {
            texts(QStringLiteral("No Quillmar Paired"),
                QStringLiteral("Pair an Quillmar in Quillmar for macOS to use Quillmar Extension for Safari"));
        } else {
            // The name is looked up by the code's own text, so a code sent as an object has none.
            const QString name = JSONValue::textValue(
                member(member(stringStatus(), QStringLiteral("status")), JSONValue::textValue(data)));
            texts(QStringLiteral("Authentication Error"),
                QStringLiteral("Quillmar for Safari could not\nbe authenticated: status ") + QString::number(code)
                    + u' ' + name);
        }
    } else if (command == LinkWire::WsUpdate) {
        if (JSONValue::boolValue(member(data, LinkWire::App.toString()))) {
            texts(QStringLiteral("Quillmar for macOS Out Of Date"),
                QStringLiteral("Update Quillmar for macOS to use Quillmar for Safari"));
        } else {
            texts(QStringLiteral("Quillmar for Safari Out Of Date"),
                QStringLiteral("Update Quillmar for Safari to use Quillmar for macOS"));
        }
    } else if (command == LinkWire::GenericError) {
        texts(JSONValue::textValue(member(data, LinkWire::Title.toString())),
            JSONValue::textValue(member(data, LinkWire::Subtitle.toString())));
    } else if (command == LinkWire::DisplayPairedKeys) {
        status.keepsTexts = true;
        status.closesPopover = true;
    } else {
        status.keepsTexts = true;
    }
    return status;
}

} // namespace quillmar::safari
