// A caller of the icon service for its process tests: asks the bus at ADDRESS for HOST's icon and
// prints "png <bytes>" or "error <name>". The service trusts this program by its file, so a copy of
// it shows what an untrusted caller gets.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        return 2;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(arguments[1], QStringLiteral("client"));
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("com.quillmar.Pictoload"),
        QStringLiteral("/com/quillmar/Pictoload"), QStringLiteral("com.quillmar.Pictoload"),
        QStringLiteral("LoadImageFrom"));
    call << arguments[2];
    const QDBusReply<QByteArray> reply = bus.call(call, QDBus::Block, 30000);
    QTextStream out(stdout);
    if (!reply.isValid()) {
        out << "error " << reply.error().name() << Qt::endl;
        return 1;
    }
    out << "png " << reply.value().size() << Qt::endl;
    return 0;
}
