#pragma once

#include <functional>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace quillmar {

// The pages of a window or sheet as a path of values of mixed types, each type registered with a
// factory that builds its page. The root page shows when the path is empty. A page exists exactly
// while its value is on the path; popping it destroys it. The header shows a back button when the
// path is not empty, the top page's title (its window title, which the stack takes as its own) and, in
// sheet mode, "Close". A page without a control of its own leaves the keyboard on the header.
class NavigationStack : public QWidget {
    Q_OBJECT

public:
    enum class Mode { window, sheet };
    using Factory = std::function<QWidget*(const QVariant&)>;

    NavigationStack(QWidget* root, Mode mode, QWidget* parent = nullptr);

    template <typename T> void registerPage(std::function<QWidget*(const T&)> factory)
    {
        m_factories.insert(QMetaType::fromType<T>().id(),
            [factory = std::move(factory)](const QVariant& value) { return factory(value.value<T>()); });
    }

    QVariantList path() const { return m_path; }
    QWidget* currentPage() const;
    QWidget* root() const { return m_root; }
    QString title() const;

    // Each returns false and changes nothing when a value's type has no page.
    bool push(const QVariant& value);
    void pop();
    void popTwo();
    bool reset(const QVariantList& path = {});

Q_SIGNALS:
    // `page` came on top. A page pushed over another first reports the covered one.
    void pageShown(QWidget* page);
    // `page` stays on the path under a page pushed over it. Popped pages report nothing: they go.
    void pageCovered(QWidget* page);
    void pathChanged();
    // "Close" in sheet mode: the sheet asks its owner to end it without doing anything.
    void closeRequested();

protected:
    // The header follows a title the shown page changes while it is shown.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* build(const QVariant& value) const;
    void addPage(QWidget* page);
    void popTo(qsizetype depth);
    void showTop(QWidget* previous);
    void showTitle();

    Mode m_mode;
    QWidget* m_root;
    QVariantList m_path;
    QList<QPointer<QWidget>> m_pages;
    QHash<int, Factory> m_factories;
    QStackedWidget* m_stack;
    QPushButton* m_back;
    QLabel* m_title;
    QPushButton* m_close = nullptr;
};

} // namespace quillmar
