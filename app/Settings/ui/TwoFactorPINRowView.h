#pragma once

#include <functional>

#include <QWidget>

class QPushButton;

namespace quillmar {

class ListRowView;
class TwoFactorPINRowViewModel;

// The "Two Factor PIN" row: "Loading..." and "Unknown" are plain rows; "Enabled" and "Not Set" open
// the set-up screen, for a change or a first PIN. The state is loaded again each time it shows.
class TwoFactorPINRowView : public QWidget {
    Q_OBJECT

public:
    // `open(isEnabled)` pushes the set-up screen. Takes ownership of `viewModel`.
    TwoFactorPINRowView(
        TwoFactorPINRowViewModel* viewModel, std::function<void(bool isEnabled)> open, QWidget* parent = nullptr);

    TwoFactorPINRowViewModel& viewModel() const { return *m_viewModel; }
    QString detail() const;
    bool isLink() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    TwoFactorPINRowViewModel* m_viewModel;
    std::function<void(bool)> m_open;
    QPushButton* m_link;
    QWidget* m_row = nullptr;
    QString m_detail;
};

} // namespace quillmar
