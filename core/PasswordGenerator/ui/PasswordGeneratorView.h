#pragma once

#include <functional>

#include <QWidget>

class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace quillmar {

class PasswordGeneratorViewModel;

// The password generator: "Cancel", "Regenerate" and "Use"; a choice between a random and a
// memorable password; the proposal in colour with a strength bar; the options of the chosen kind.
// It shows a proposal from the start and hands it over only on "Use". The presenter connects
// `passwordGenerated` and closes the generator on `dismissRequested`. It opens with the focus on
// "Use", which Return presses from anywhere in it but another button (that one is pressed instead).
class PasswordGeneratorView : public QWidget {
    Q_OBJECT

public:
    // Builds the options panel of the memorable kind, which belongs to the password screens;
    // without one the memorable kind shows no options and uses the stored ones.
    using MemorableOptionsFactory = std::function<QWidget*(PasswordGeneratorViewModel&, QWidget* parent)>;

    explicit PasswordGeneratorView(PasswordGeneratorViewModel& model,
        const MemorableOptionsFactory& memorableOptions = {}, QWidget* parent = nullptr);

Q_SIGNALS:
    void passwordGenerated(const QString& password);
    void dismissRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showProposal();
    void showSelectedType();

    PasswordGeneratorViewModel& m_model;
    QButtonGroup* m_typeGroup;
    QLabel* m_passwordLabel;
    QProgressBar* m_strengthBar;
    QStackedWidget* m_options;
    QPushButton* m_use = nullptr;
};

} // namespace quillmar
