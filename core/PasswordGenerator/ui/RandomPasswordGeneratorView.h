#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QSlider;

namespace quillmar {

class PasswordGeneratorViewModel;

// The options of a random password: its length (8 to 64) and whether digits and symbols join the
// letters. Each change is stored and draws a new proposal through the view model.
class RandomPasswordGeneratorView : public QWidget {
    Q_OBJECT

public:
    explicit RandomPasswordGeneratorView(PasswordGeneratorViewModel& model, QWidget* parent = nullptr);

private:
    void refresh();

    PasswordGeneratorViewModel& m_model;
    QLabel* m_lengthLabel;
    QSlider* m_lengthSlider;
    QCheckBox* m_numbers;
    QCheckBox* m_symbols;
};

} // namespace quillmar
