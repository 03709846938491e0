#pragma once

#include <QWidget>

class QLabel;

namespace quillmar {

class ActivityIndicator;
class AppTracking;
class LaunchGate;

// The first screen of the onboarding: the logo over the application background and, only while the
// migration is pending, "Migrating data. Please wait." with a busy indicator. Each time it comes on
// screen it starts the launch gate, which decides when the onboarding is uncovered.
class SplashView : public QWidget {
    Q_OBJECT

public:
    SplashView(LaunchGate& gate, AppTracking& tracker, QWidget* parent = nullptr);

    // The side of the busy indicator, the platform's large control size.
    static constexpr int LargeIndicatorSide = 32;

    bool isShowingMigration() const;
    ActivityIndicator* progressIndicator() const { return m_progress; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    LaunchGate& m_gate;
    QLabel* m_message;
    ActivityIndicator* m_progress;
};

} // namespace quillmar
