#pragma once

#include <QWidget>

class QTabWidget;

namespace quillmar {

class BannerHost;
class Clock;
class NotificationCenter;

// The settings window: "General" and "Extension" as tabs, opening on "General", with the banner host
// laid over both so that a banner of either tab shows over the whole window.
class MacSettingsView : public QWidget {
    Q_OBJECT

public:
    enum class Tabs { general, debug, ext };

    // Takes both tabs. The debug screen has no entry here.
    MacSettingsView(
        QWidget* general, QWidget* extension, NotificationCenter& center, Clock& clock, QWidget* parent = nullptr);

    // The developer tab "Debug", after the others; developer builds only.
    void addDebugTab(QWidget* debug);

    QTabWidget* tabs() const { return m_tabs; }
    BannerHost* banner() const { return m_banner; }

private:
    QTabWidget* m_tabs;
    BannerHost* m_banner;
};

} // namespace quillmar
