#include "safari-extension/host/HostScript.h"

#include <algorithm>
#include <functional>
#include <optional>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimer>

#include "platform/Safari/SafariHostFactory.h"
#include "platform/Safari/memory/MemorySafari.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMBackground.h"
#include "safari-extension/Models/QMExtensionManager.h"
#include "safari-extension/Models/QMStorage.h"
#include "safari-extension/Models/QMTabManager.h"
#include "safari-extension/Models/QMURLParserHelper.h"
#include "safari-extension/Models/SafariExtensionHandler.h"
#include "safari-extension/host/PageScript.h"
#include "safari-extension/host/ScriptClock.h"

namespace quillmar::safari {

namespace {

const QRegularExpression& uuidPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}"));
    return pattern;
}

} // namespace

HostScript::HostScript(QTextStream& out, platform::SettingsStore& extensionDefaults, QObject* parent)
    : QObject(parent)
    , m_out(out)
    , m_clock(std::make_unique<ScriptClock>(QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)))
    , m_safari(platform::makeSafariHost())
    , m_manager(std::make_unique<QMExtensionManager>(*m_safari, *m_clock))
    , m_handler(std::make_unique<SafariExtensionHandler>(*m_manager))
    , m_storage(std::make_unique<QMStorage>(extensionDefaults))
{
    m_safari->setEntry(m_handler.get());
    m_manager->background()->storage = m_storage.get();
    m_manager->background()->setPrinter([this](const QString& line) {
        QString shown = line;
        QRegularExpressionMatchIterator matches = uuidPattern().globalMatch(line);
        while (matches.hasNext()) {
            const QString id = matches.next().captured();
            shown.replace(id, alias(id));
        }
        print({ { "event", "printed" }, { "line", shown } });
    });
    connect(m_manager.get(), &QMExtensionManager::popupMessageShown, this, [this](const QJsonValue& message) {
        print({ { "event", "popup" }, { "message", message } });
    });
}

HostScript::~HostScript()
{
    m_safari->setEntry(nullptr);
}

bool HostScript::runLine(const QString& line)
{
    if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#')) {
        return true;
    }
    const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8());
    if (!document.isObject()) {
        print({ { "event", "error" }, { "error", "not a JSON object" } });
        return false;
    }
    const QJsonObject command = document.object();
    const auto text = [&command](const char* key) { return command.value(QString::fromLatin1(key)).toString(); };
    bool known = true;

    if (command.contains("tab")) {
        const QString tab = m_safari->addTab(m_windows.value(text("window")), QUrl(text("url")));
        if (tab.isEmpty()) {
            print({ { "event", "error" }, { "error", "no such window" } });
            return false;
        }
        m_tabs.insert(text("tab"), tab);
        setInputType(text("tab"), text("input"));
        addPages(text("tab"));
    } else if (command.contains("window")) {
        m_windows.insert(text("window"), m_safari->addWindow());
    } else if (command.contains("navigate")) {
        dropPages(text("navigate"));
        m_safari->navigate(m_tabs.value(text("navigate")), QUrl(text("url")));
        setInputType(text("navigate"), text("input"));
        addPages(text("navigate"));
    } else if (command.contains("close")) {
        dropPages(text("close"));
        m_safari->closeTab(m_tabs.take(text("close")));
        m_inputTypes.remove(text("close"));
    } else if (command.contains("activate")) {
        m_safari->setActiveTab(m_tabs.value(text("activate")));
    } else if (command.contains("send") || command.contains("answer")) {
        const QString tab = command.contains("send") ? text("send") : text("answer");
        PageScript* page = pageOf(tab);
        if (!page) {
            print({ { "event", "error" }, { "error", "no such tab" } });
            return false;
        }
        QString messageID = command.contains("send") ? text("messageID") : m_aliases.key(text("to"));
        page->send(command.value("message").toObject(), messageID);
    } else if (command.contains("menu")) {
        if (PageScript* page = pageOf(text("menu"))) {
            m_safari->selectContextMenuItem(page->page(), text("command"));
        }
    } else if (command.contains("toolbar")) {
        m_handler->validateToolbarItem(
            m_safari->window(m_windows.value(text("toolbar"))), [this](bool enabled, QString badge) {
                print({ { "event", "toolbar" }, { "enabled", enabled }, { "badge", badge } });
            });
    } else if (command.contains("popover")) {
        print({ { "event", "popover" }, { "view", m_handler->popoverViewController() } });
    } else if (command.contains("options")) {
        if (command.value("options").isObject()) {
            m_storage->save(command.value("options"));
        }
        print({ { "event", "options" }, { "options", m_storage->options() } });
    } else if (command.contains("parse")) {
        print({ { "event", "parsed" }, { "url", text("parse") },
            { "parsed", parseURLToJSON(text("parse"), m_manager->urlParser()) } });
    } else if (command.contains("state")) {
        const QMTabManager& tabs = m_manager->tabManager();
        QJsonArray ids;
        for (const QString& id : tabs.tabs()) {
            ids.append(alias(id));
        }
        QStringList live;
        for (const QString& id : tabs.tabIdCache().keys()) {
            live.append(alias(id));
        }
        live.sort();
        print({ { "event", "state" }, { "tabs", ids }, { "live", QJsonArray::fromStringList(live) } });
    } else if (command.contains("wait")) {
        m_clock->wait(command.value("wait").toInteger());
    } else {
        known = false;
    }
    ScriptClock::settle();
    reportOpenedWindows();
    if (!known) {
        print({ { "event", "error" }, { "error", "unknown command" } });
    }
    return known;
}

void HostScript::followRealTime()
{
    auto* ticks = new QTimer(this);
    connect(ticks, &QTimer::timeout, this, [this] {
        m_clock->wait(100);
        reportOpenedWindows();
    });
    ticks->start(100);
}

void HostScript::runInRealTime(QStringList lines, std::function<void(bool)> finished)
{
    followRealTime();
    runNextLine(std::move(lines), true, std::move(finished));
}

void HostScript::runNextLine(QStringList lines, bool allKnown, std::function<void(bool)> finished)
{
    if (lines.isEmpty()) {
        finished(allKnown);
        return;
    }
    const QString line = lines.takeFirst();
    const QJsonObject command = QJsonDocument::fromJson(line.toUtf8()).object();
    qint64 pause = 0;
    if (command.contains("wait")) {
        // The script's clock follows the wall clock already; the line only holds the next one back.
        pause = std::max<qint64>(0, command.value("wait").toInteger());
    } else {
        allKnown = runLine(line) && allKnown;
    }
    QTimer::singleShot(pause, this, [this, lines = std::move(lines), allKnown, finished = std::move(finished)] {
        runNextLine(lines, allKnown, finished);
    });
}

void HostScript::reportField(const QString& tabHandle, const QString& text)
{
    // What lands in a password field is a password, whoever typed it.
    const bool secret = isPasswordField(tabHandle);
    print({ { "event", "field" }, { "tab", tabName(tabHandle) },
        { "text", secret ? QStringLiteral("<redacted>") : text } });
}

bool HostScript::isPasswordField(const QString& tabHandle) const
{
    return m_inputTypes.value(tabName(tabHandle)) == u"password";
}

void HostScript::setInputType(const QString& tab, const QString& type)
{
    if (type.isEmpty()) {
        m_inputTypes.remove(tab);
    } else {
        m_inputTypes.insert(tab, type.toLower());
    }
    Q_EMIT inputTypeChanged(m_tabs.value(tab));
}

QString HostScript::tabName(const QString& handle) const
{
    return m_tabs.key(handle, handle);
}

void HostScript::print(QJsonObject event)
{
    event.insert("at", m_safari ? m_clock->now().toMSecsSinceEpoch() - 1'700'000'000'000 : 0);
    m_out << QJsonDocument(JSONValue::redacted(event).toObject()).toJson(QJsonDocument::Compact) << '\n';
    m_out.flush();
}

void HostScript::addPages(const QString& tab)
{
    for (const QString& handle : m_safari->pages(m_tabs.value(tab))) {
        auto* page = new PageScript(*m_safari, *m_clock, handle, this);
        m_pages.insert(handle, page);
        connect(page, &PageScript::identified, this, [this, tab](const QString& tabId, qint64 index) {
            print({ { "event", "identity" }, { "tab", tab }, { "tabId", alias(tabId) }, { "index", index } });
        });
        connect(page, &PageScript::received, this, [this, tab](const QString& name, const QJsonObject& userInfo) {
            QJsonObject event { { "event", "page-received" }, { "tab", tab }, { "name", name } };
            if (userInfo.contains("actualMessage")) {
                event.insert("messageID", alias(userInfo.value("messageID").toString()));
                event.insert("message", aliased(JSONValue::parse(userInfo.value("actualMessage").toString())));
            } else {
                event.insert("userInfo", aliased(userInfo));
            }
            print(event);
        });
    }
}

void HostScript::dropPages(const QString& tab)
{
    for (const QString& handle : m_safari->pages(m_tabs.value(tab))) {
        if (PageScript* page = m_pages.take(handle)) {
            page->stop();
            page->deleteLater();
        }
    }
}

QString HostScript::alias(const QString& identifier)
{
    if (identifier.isEmpty() || !uuidPattern().match(identifier).hasMatch()) {
        return identifier;
    }
    auto it = m_aliases.find(identifier);
    if (it == m_aliases.end()) {
        it = m_aliases.insert(identifier, QStringLiteral("id-%1").arg(m_aliases.size() + 1));
    }
    return *it;
}

QJsonValue HostScript::aliased(const QJsonValue& value)
{
    return JSONValue::rewritten(value, [this](const QString&, const QJsonValue& item) -> std::optional<QJsonValue> {
        if (item.isString()) {
            return QJsonValue(alias(item.toString()));
        }
        return std::nullopt;
    });
}

PageScript* HostScript::pageOf(const QString& tab)
{
    const QStringList pages = m_safari->pages(m_tabs.value(tab));
    return pages.isEmpty() ? nullptr : m_pages.value(pages.first());
}

void HostScript::reportOpenedWindows()
{
    for (; m_openedReported < m_safari->openedWindows.size(); ++m_openedReported) {
        print({ { "event", "window-opened" }, { "url", m_safari->openedWindows[m_openedReported].toString() } });
    }
}

} // namespace quillmar::safari
