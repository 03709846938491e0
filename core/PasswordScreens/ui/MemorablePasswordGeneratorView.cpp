#include "core/PasswordScreens/ui/MemorablePasswordGeneratorView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/AccessibleInterfaces.h"
#include "core/PasswordGenerator/PasswordGeneratorViewModel.h"

namespace quillmar {

MemorablePasswordGeneratorView::MemorablePasswordGeneratorView(PasswordGeneratorViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_wordsLabel(new QLabel(this))
    , m_words(new QSlider(Qt::Horizontal, this))
    , m_separator(new QComboBox(this))
    , m_capitalize(new QCheckBox(QStringLiteral("Capitalize"), this))
{
    setObjectName(QStringLiteral("memorableOptions"));
    m_wordsLabel->setObjectName(QStringLiteral("wordsLabel"));
    m_words->setObjectName(QStringLiteral("wordsSlider"));
    m_words->setAccessibleName(QStringLiteral("Words"));
    m_words->setRange(PasswordGeneratorViewModel::minimumWords, PasswordGeneratorViewModel::maximumWords);
    m_words->setSingleStep(1);
    m_words->setPageStep(1);
    m_wordsLabel->setBuddy(m_words);
    m_separator->setObjectName(QStringLiteral("separatorPicker"));
    m_separator->setAccessibleName(QStringLiteral("Separator"));
    AccessibleInterfaces::adoptLabelledPicker(*m_separator);
    for (const Password::Separator separator : { Password::Separator::hyphen, Password::Separator::slash,
             Password::Separator::period, Password::Separator::number, Password::Separator::symbol }) {
        m_separator->addItem(enumText(separator), int(separator));
    }
    m_capitalize->setObjectName(QStringLiteral("capitalizeToggle"));

    auto* wordsRow = new QHBoxLayout;
    wordsRow->addWidget(m_wordsLabel);
    wordsRow->addWidget(m_words, 1);
    auto* separatorLabel = new QLabel(QStringLiteral("Separator"), this);
    separatorLabel->setBuddy(m_separator);
    auto* separatorRow = new QHBoxLayout;
    separatorRow->addWidget(separatorLabel);
    separatorRow->addStretch();
    separatorRow->addWidget(m_separator);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(static_cast<int>(Spacing::standard));
    layout->addLayout(wordsRow);
    layout->addLayout(separatorRow);
    layout->addWidget(m_capitalize);

    refresh();
    connect(m_words, &QSlider::valueChanged, this, [this](int count) { m_model.setNumWords(count); });
    connect(m_separator, &QComboBox::currentIndexChanged, this,
        [this] { m_model.setSeparator(Password::Separator(m_separator->currentData().toInt())); });
    connect(m_capitalize, &QCheckBox::toggled, this, [this](bool on) { m_model.setCapitalized(on); });
    connect(&m_model, &PasswordGeneratorViewModel::optionsChanged, this, &MemorablePasswordGeneratorView::refresh);
}

void MemorablePasswordGeneratorView::refresh()
{
    const int words = int(m_model.numWords());
    m_wordsLabel->setText(QString::number(words) + QStringLiteral(" Words"));
    const QSignalBlocker blockWords(m_words);
    m_words->setValue(words);
    const QSignalBlocker blockSeparator(m_separator);
    m_separator->setCurrentIndex(m_separator->findData(int(m_model.separator())));
    const QSignalBlocker blockCapitalize(m_capitalize);
    m_capitalize->setChecked(m_model.capitalized());
}

} // namespace quillmar
