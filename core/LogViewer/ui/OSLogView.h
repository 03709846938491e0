#pragma once

#include <QWidget>

class QStackedWidget;

namespace quillmar {

class OSLogViewModel;
class OSLogListView;

// The log viewer: owns its view model, shows a busy indicator until the first read has finished and
// the entry list afterwards. Reading and refreshing run while the viewer is shown and stop when it
// is hidden or closed.
class OSLogView : public QWidget {
    Q_OBJECT

public:
    explicit OSLogView(QWidget* parent = nullptr);
    // Takes ownership of `viewModel`.
    explicit OSLogView(OSLogViewModel* viewModel, QWidget* parent = nullptr);

    OSLogViewModel* viewModel() const { return m_viewModel; }
    OSLogListView* listView() const { return m_listView; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updatePage();

    OSLogViewModel* m_viewModel = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_progress = nullptr;
    OSLogListView* m_listView = nullptr;
};

} // namespace quillmar
