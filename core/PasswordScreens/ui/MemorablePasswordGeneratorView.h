#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QSlider;

namespace quillmar {

class PasswordGeneratorViewModel;

// The options of a memorable password: how many words (3 to 10), what goes between them, and whether
// each word starts with a capital. A new count or separator draws new words; a switch of case keeps
// them. The choices are kept for the next use.
class MemorablePasswordGeneratorView : public QWidget {
    Q_OBJECT

public:
    explicit MemorablePasswordGeneratorView(PasswordGeneratorViewModel& model, QWidget* parent = nullptr);

    QSlider* wordsSlider() const { return m_words; }
    QLabel* wordsLabel() const { return m_wordsLabel; }
    QComboBox* separatorPicker() const { return m_separator; }
    QCheckBox* capitalizeToggle() const { return m_capitalize; }

private:
    void refresh();

    PasswordGeneratorViewModel& m_model;
    QLabel* m_wordsLabel;
    QSlider* m_words;
    QComboBox* m_separator;
    QCheckBox* m_capitalize;
};

} // namespace quillmar
