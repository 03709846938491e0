#pragma once

#include <QWidget>

class QTabWidget;

namespace quillmar {

class BannerHost;
class Clock;
class NotificationCenter;
class WindowOpener;

// The settings window: "General" and "Extension" as tabs, opening on "General", with the banner host
// laid over both pages under the tab bar; its "Show Detail" opens the log viewer through `opener`.
class MacSettingsView : public QWidget {
    Q_OBJECT

public:
    enum class Tabs { general, debug, ext };

    // Takes both tabs. The debug screen has no entry here.
    MacSettingsView(QWidget* general, QWidget* extension, NotificationCenter& center, Clock& clock,
        WindowOpener* opener = nullptr, QWidget* parent = nullptr);

    // The developer tab "Debug", after the others; developer builds only.
    void addDebugTab(QWidget* debug);

    QTabWidget* tabs() const { return m_tabs; }
    BannerHost* banner() const { return m_banner; }

private:
    QTabWidget* m_tabs;
    BannerHost* m_banner;
};

} // namespace quillmar
