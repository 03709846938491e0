#include "core/PasswordGenerator/ui/RandomPasswordGeneratorView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "core/DesignKit/Spacing.h"
#include "core/PasswordGenerator/PasswordGeneratorViewModel.h"

namespace quillmar {

RandomPasswordGeneratorView::RandomPasswordGeneratorView(PasswordGeneratorViewModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_lengthLabel(new QLabel(this))
    , m_lengthSlider(new QSlider(Qt::Horizontal, this))
    , m_numbers(new QCheckBox(QStringLiteral("Numbers"), this))
    , m_symbols(new QCheckBox(QStringLiteral("Symbols"), this))
{
    m_lengthLabel->setObjectName(QStringLiteral("lengthLabel"));
    m_lengthSlider->setObjectName(QStringLiteral("lengthSlider"));
    m_lengthSlider->setRange(
        PasswordGeneratorViewModel::minimumCharacters, PasswordGeneratorViewModel::maximumCharacters);
    m_lengthSlider->setSingleStep(1);
    m_lengthSlider->setPageStep(1);
    m_numbers->setObjectName(QStringLiteral("numbersToggle"));
    m_symbols->setObjectName(QStringLiteral("symbolsToggle"));

    auto* lengthRow = new QHBoxLayout;
    lengthRow->addWidget(m_lengthLabel);
    lengthRow->addWidget(m_lengthSlider, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(static_cast<int>(Spacing::standard));
    layout->addLayout(lengthRow);
    layout->addWidget(m_numbers);
    layout->addWidget(m_symbols);

    refresh();
    connect(m_lengthSlider, &QSlider::valueChanged, this, [this](int value) { m_model.setNumCharacters(value); });
    connect(m_numbers, &QCheckBox::toggled, this, [this](bool on) { m_model.setHasNumber(on); });
    connect(m_symbols, &QCheckBox::toggled, this, [this](bool on) { m_model.setHasSymbol(on); });
    connect(&m_model, &PasswordGeneratorViewModel::optionsChanged, this, &RandomPasswordGeneratorView::refresh);
}

void RandomPasswordGeneratorView::refresh()
{
    const QSignalBlocker sliderBlocker(m_lengthSlider);
    const QSignalBlocker numbersBlocker(m_numbers);
    const QSignalBlocker symbolsBlocker(m_symbols);
    m_lengthSlider->setValue(int(m_model.numCharacters()));
    m_lengthLabel->setText(m_model.charactersText());
    m_numbers->setChecked(m_model.hasNumber());
    m_symbols->setChecked(m_model.hasSymbol());
}

} // namespace quillmar
