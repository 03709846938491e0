#pragma once

#include <functional>
#include <memory>

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace quillmar {

class HomeViewPasswordDetailViewModel;
class User;
class VaultObject;

// The page a home row opens: "Loading passwords..." while its model looks the item up (titled with
// the item once it waits for a reload), then the main window's detail of the item, or "Error loading
// password for " and the title. The detail is made by `makeDetail`, whose callback runs after the
// item was deleted.
class HomeViewPasswordDetailView : public QWidget {
    Q_OBJECT

public:
    using DetailFactory
        = std::function<QWidget*(std::shared_ptr<VaultObject>, std::shared_ptr<User>, std::function<void()>)>;

    // Takes the model; `passwordDeleted` runs after the shown item was deleted.
    HomeViewPasswordDetailView(HomeViewPasswordDetailViewModel* model, DetailFactory makeDetail,
        std::function<void()> passwordDeleted, QWidget* parent = nullptr);

    HomeViewPasswordDetailViewModel* viewModel() const { return m_model; }
    QWidget* content() const { return m_content; }

private:
    void refresh();

    HomeViewPasswordDetailViewModel* m_model;
    DetailFactory m_makeDetail;
    std::function<void()> m_passwordDeleted;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
    const VaultObject* m_shown = nullptr;
};

} // namespace quillmar
