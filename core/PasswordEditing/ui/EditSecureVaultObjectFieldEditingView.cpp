#include "core/PasswordEditing/ui/EditSecureVaultObjectFieldEditingView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Account/ui/ListRowModifiers.h"
#include "core/Crypto/Password.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/TextContentType.h"
#include "core/DesignKit/ui/QMTextField.h"
#include "core/DesignKit/ui/PopoverOrSheet.h"
#include "core/PasswordGenerator/PasswordGeneratorViewModel.h"
#include "core/PasswordGenerator/ui/PasswordGeneratorView.h"
#include "core/PasswordGenerator/ui/PasswordStrengthLabel.h"

namespace quillmar {

namespace {

QString titleOf(const EditSecureVaultObjectFieldEditingView::FieldType& type)
{
    if (const auto* custom = std::get_if<EditSecureVaultObjectFieldEditingView::Custom>(&type)) {
        return custom->name;
    }
    return QStringLiteral("password");
}

void useCaptionLook(QWidget* widget)
{
    widget->setFont(fontFor(FontStyle::footnote, widget->font()));
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colorOf(ColorName::accentColor));
    palette.setColor(QPalette::Text, colorOf(ColorName::accentColor));
    widget->setPalette(palette);
}

} // namespace

EditSecureVaultObjectFieldEditingView::GeneratorPresenter EditSecureVaultObjectFieldEditingView::generatorPresenter(
    platform::SettingsStore& standardDefaults, bool inMainApplication, NotificationCenter& center, Clock& clock,
    PasswordGeneratorView::MemorableOptionsFactory memorableOptions)
{
    return [&standardDefaults, inMainApplication, &center, &clock, memorableOptions](
               QWidget* anchor, std::function<void(const QString&)> done) {
        auto* holder = new QWidget;
        auto* model = new PasswordGeneratorViewModel(standardDefaults, holder);
        auto* generator = new PasswordGeneratorView(*model, memorableOptions, holder);
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(generator);
        QPointer<QWidget> shown = PopoverOrSheet::present(anchor, holder, inMainApplication, center, clock);
        QObject::connect(generator, &PasswordGeneratorView::passwordGenerated, holder,
            [done = std::move(done)](const QString& password) { done(password); });
        QObject::connect(generator, &PasswordGeneratorView::dismissRequested, holder, [shown] {
            if (shown) {
                shown->close();
            }
        });
    };
}

EditSecureVaultObjectFieldEditingView::EditSecureVaultObjectFieldEditingView(FieldType type, const QString& label,
    const QString& text, bool isLabelEditable, GeneratorPresenter presentGenerator, QWidget* parent)
    : QWidget(parent)
    , m_title(titleOf(type))
    , m_isLabelEditable(isLabelEditable)
    , m_presentGenerator(std::move(presentGenerator))
{
    setObjectName(QStringLiteral("editSecureFieldView"));
    // The line under a secret field runs the full width of its row.
    ListRowModifiers::applyZeroListSeparatorInset(this);
    auto* caption = new QHBoxLayout;
    if (m_isLabelEditable) {
        m_labelField = new QMTextField(
            QStringLiteral("label"), std::nullopt, QMTextField::Autocapitalization::never, false, this);
        m_labelField->setObjectName(QStringLiteral("labelField"));
        m_labelField->setAccessibleName(QStringLiteral("label"));
        m_labelField->setText(label);
        useCaptionLook(m_labelField);
        connect(m_labelField, &QLineEdit::textChanged, this, &EditSecureVaultObjectFieldEditingView::labelChanged);
        caption->addWidget(m_labelField);
    } else {
        auto* title = new QLabel(m_title, this);
        title->setObjectName(QStringLiteral("captionLabel"));
        useCaptionLook(title);
        caption->addWidget(title);
    }
    caption->addStretch();
    m_generate = new QPushButton(QStringLiteral("Generate"), this);
    m_generate->setObjectName(QStringLiteral("generateButton"));
    m_generate->setFlat(true);
    // In a sheet, Return in a field must not open the generator.
    m_generate->setAutoDefault(false);
    m_generate->setFont(fontFor(FontStyle::footnote, font()));
    // The caption's accent, which marks the row's actions apart from its value.
    QPalette generateLook = m_generate->palette();
    for (const auto group : { QPalette::Active, QPalette::Inactive }) {
        generateLook.setColor(group, QPalette::ButtonText, colorOf(ColorName::accentColor));
    }
    m_generate->setPalette(generateLook);
    connect(m_generate, &QPushButton::clicked, this, [this] {
        if (!m_presentGenerator) {
            return;
        }
        QPointer<EditSecureVaultObjectFieldEditingView> self(this);
        m_presentGenerator(m_generate, [self](const QString& password) {
            if (self) {
                self->setText(password);
            }
        });
    });
    caption->addWidget(m_generate);

    // One field whose echo follows its focus: plain while it is edited, masked otherwise.
    m_value = new QMTextField(
        QStringLiteral("Password"), TextContentType::text, QMTextField::Autocapitalization::never, false, this);
    m_value->setObjectName(QStringLiteral("secretField"));
    m_value->setAccessibleName(m_title);
    m_value->setText(text);
    m_value->installEventFilter(this);
    m_strength = new PasswordStrengthLabel(::quillmar::Password::Strength::terrible, this);
    m_strength->setObjectName(QStringLiteral("strengthLabel"));
    auto* value = new QHBoxLayout;
    value->addWidget(m_value, 1);
    value->addWidget(m_strength);

    auto* layout = new QVBoxLayout(this);
    // The caption and the field start at the row's edge, in line with the other fields of a form.
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(0, margins.top(), 0, margins.bottom());
    layout->setSpacing(static_cast<int>(Spacing::tiny));
    layout->addLayout(caption);
    layout->addLayout(value);

    connect(m_value, &QLineEdit::textChanged, this, [this](const QString& changed) {
        refreshStrength();
        Q_EMIT textChanged(changed);
    });
    reveal(false);
    refreshStrength();
}

QString EditSecureVaultObjectFieldEditingView::text() const
{
    return m_value->text();
}

void EditSecureVaultObjectFieldEditingView::setText(const QString& text)
{
    if (m_value->text() != text) {
        m_value->setText(text);
    }
}

QString EditSecureVaultObjectFieldEditingView::label() const
{
    return m_labelField ? m_labelField->text() : m_title;
}

bool EditSecureVaultObjectFieldEditingView::isShowingPassword() const
{
    return m_value->echoMode() == QLineEdit::Normal;
}

bool EditSecureVaultObjectFieldEditingView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_value) {
        if (event->type() == QEvent::FocusIn) {
            reveal(true);
        } else if (event->type() == QEvent::FocusOut) {
            reveal(false);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EditSecureVaultObjectFieldEditingView::mousePressEvent(QMouseEvent* event)
{
    // A click on the view edits the value, unless the caption is what may be edited here.
    if (!m_isLabelEditable) {
        m_value->setFocus(Qt::MouseFocusReason);
    }
    QWidget::mousePressEvent(event);
}

void EditSecureVaultObjectFieldEditingView::reveal(bool shown)
{
    m_value->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
}

void EditSecureVaultObjectFieldEditingView::refreshStrength()
{
    const QString value = m_value->text();
    m_strength->setVisible(!value.isEmpty());
    if (!value.isEmpty()) {
        m_strength->setStrength(::quillmar::Password(value).strength());
    }
}

} // namespace quillmar
