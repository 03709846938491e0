#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QWidget>

class QLabel;

namespace quillmar {

class AppSettings;
class Fob;
class Key;
class QuillmarGo;
class SerialNumber;

// The statistics window of one paired key, found by serial number among every signed-in user's keys
// (letter case ignored): a phone key's or a fob's figures and charts, redrawn as the key changes.
// Nothing shows for a serial number no one has paired.
class KeyStatsView : public QWidget {
    Q_OBJECT

public:
    KeyStatsView(const std::optional<SerialNumber>& keyId, const QList<std::shared_ptr<Key>>& allKeys,
        std::shared_ptr<AppSettings> settings, QWidget* parent = nullptr);

    // The key the window shows; none when no key matched.
    const std::shared_ptr<Key>& key() const { return m_key; }

private:
    std::shared_ptr<Key> m_key;
};

class QuillmarGoStatsView : public QWidget {
    Q_OBJECT

public:
    QuillmarGoStatsView(
        std::shared_ptr<QuillmarGo> key, std::shared_ptr<AppSettings> settings, QWidget* parent = nullptr);

private:
    void refresh();

    std::shared_ptr<QuillmarGo> m_key;
    QLabel* m_status;
    QLabel* m_rssi;
    QLabel* m_roundtrip;
};

class FobStatsView : public QWidget {
    Q_OBJECT

public:
    explicit FobStatsView(std::shared_ptr<Fob> fob, QWidget* parent = nullptr);

private:
    void refresh();

    std::shared_ptr<Fob> m_fob;
    QLabel* m_drift;
    QLabel* m_rssi;
};

} // namespace quillmar
