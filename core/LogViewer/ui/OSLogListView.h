#pragma once

#include <QPointer>
#include <QWidget>

class QAction;
class QListView;
class QToolBar;

namespace quillmar {

class OSLogViewModel;
class LogEntryListModel;

// The list of log entries with a toolbar that offers the export file while there is one. Shows a
// view model that someone else owns.
class OSLogListView : public QWidget {
    Q_OBJECT

public:
    explicit OSLogListView(OSLogViewModel* viewModel, QWidget* parent = nullptr);

    static QString shareSubject();
    static QString shareMessage();

Q_SIGNALS:
    // The user asked to pass the export file on; the window that hosts the viewer hands it to a
    // mail client, a file manager or the like.
    void shareRequested(const QString& file, const QString& subject, const QString& message);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateColorScheme();
    void updateShareAction();
    void updateShareIcon();

    QPointer<OSLogViewModel> m_viewModel;
    LogEntryListModel* m_model = nullptr;
    QListView* m_list = nullptr;
    QToolBar* m_toolbar = nullptr;
    QAction* m_shareAction = nullptr;
};

} // namespace quillmar
