#pragma once

#include <QWidget>

namespace quillmar {

class NavigationStack;

// A tab's (or column's) own navigation stack over the shared background, around its root view:
// what the root's rows open is pushed here, and the back button returns to the root.
class TabContainer : public QWidget {
    Q_OBJECT

public:
    explicit TabContainer(QWidget* root, QWidget* parent = nullptr);

    NavigationStack* navigationStack() const { return m_stack; }

private:
    NavigationStack* m_stack;
};

} // namespace quillmar
