#include "gallery/GalleryWindow.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/AddItemButton.h"
#include "core/DesignKit/ui/AnimateIcon.h"
#include "core/DesignKit/ui/BackgroundView.h"
#include "core/DesignKit/ui/BannerHost.h"
#include "core/DesignKit/ui/ButtonStyleSheet.h"
#include "core/DesignKit/ui/CenteringLabel.h"
#include "core/DesignKit/ui/ContinuousInputFieldContainer.h"
#include "core/DesignKit/ui/CopyClipboardButton.h"
#include "core/DesignKit/ui/EmptyItemPlaceholderView.h"
#include "core/DesignKit/ui/FavoriteIcon.h"
#include "core/DesignKit/ui/FocusOnAppear.h"
#include "core/DesignKit/ui/FooterButton.h"
#include "core/DesignKit/ui/Icon.h"
#include "core/DesignKit/ui/IconLabel.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/DesignKit/ui/InitialIcon.h"
#include "core/DesignKit/ui/InputFieldContainer.h"
#include "core/DesignKit/ui/ListRowTwoRowView.h"
#include "core/DesignKit/ui/ListRowView.h"
#include "core/DesignKit/ui/ListRowWithChvronView.h"
#include "core/DesignKit/ui/LoadingButton.h"
#include "core/DesignKit/ui/NavigationStack.h"
#include "core/DesignKit/ui/PasswordField.h"
#include "core/DesignKit/ui/PlaceholderView.h"
#include "core/DesignKit/ui/QMForm.h"
#include "core/DesignKit/ui/QMList.h"
#include "core/DesignKit/ui/QMSection.h"
#include "core/DesignKit/ui/QMTextField.h"
#include "core/DesignKit/ui/SecondaryListRowButton.h"
#include "core/DesignKit/ui/SectionFooterButton.h"
#include "core/DesignKit/ui/TertiaryButtonStyle.h"
#include "core/DesignKit/ui/ToolbarLoadingButton.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/NotificationCenter.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"

namespace quillmar {

namespace {

QLabel* caption(const QString& text, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setFont(fontFor(FontStyle::headline, label->font()));
    return label;
}

QPushButton* sample(const QString& text, bool enabled)
{
    auto* button = new QPushButton(text);
    button->setEnabled(enabled);
    button->setAutoDefault(false);
    return button;
}

QPushButton* styled(const QString& text, const QString& sheet, bool enabled = true)
{
    QPushButton* button = sample(text, enabled);
    button->setStyleSheet(sheet);
    return button;
}

// Greys, as every text-only button does, while the gallery is not the active window.
QPushButton* tertiary(const QString& text, ButtonRole role, bool enabled = true)
{
    QPushButton* button = sample(text, enabled);
    TertiaryButtonStyle::apply(button, role);
    return button;
}

} // namespace

GalleryWindow::GalleryWindow(NotificationCenter& center, QWidget* parent)
    : QTabWidget(parent)
    , m_center(center)
{
    setWindowTitle(QStringLiteral("Quillmar design kit"));
    addPage(QStringLiteral("tokens"), QStringLiteral("Tokens"), tokensPage());
    addPage(QStringLiteral("buttons"), QStringLiteral("Buttons"), buttonsPage());
    addPage(QStringLiteral("fields"), QStringLiteral("Fields"), fieldsPage());
    addPage(QStringLiteral("lists"), QStringLiteral("Lists"), listsPage());
    addPage(QStringLiteral("forms"), QStringLiteral("Forms"), formsPage());
    addPage(QStringLiteral("icons"), QStringLiteral("Icons"), iconsPage());
    addPage(QStringLiteral("banners"), QStringLiteral("Banners"), bannersPage());
    addPage(QStringLiteral("navigation"), QStringLiteral("Navigation"), navigationPage());
}

void GalleryWindow::openWindow(const QString& identifier)
{
    // The gallery has no log window; the request is only shown.
    BannerView::showInfo(QStringLiteral("Window requested"), identifier);
}

void GalleryWindow::addPage(const QString& name, const QString& title, QWidget* page)
{
    page->setObjectName(name);
    // The pages sit on the windows' container colour, as screens do.
    page->setAutoFillBackground(true);
    m_pages.append({ name, page });
    addTab(page, title);
}

QWidget* GalleryWindow::tokensPage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* colours = new QGridLayout;
    int row = 0;
    for (const ColorName name : allCases<ColorName>()) {
        auto* swatch = new QLabel;
        swatch->setFixedSize(40, 20);
        swatch->setStyleSheet(
            QStringLiteral("background-color: %1; border: 1px solid #000;").arg(colorOf(name).name(QColor::HexArgb)));
        colours->addWidget(swatch, row, 0);
        colours->addWidget(new QLabel(rawValue(name).toString()), row, 1);
        ++row;
    }
    layout->addLayout(colours);
    auto* fonts = new QVBoxLayout;
    for (const FontStyle style : allCases<FontStyle>()) {
        auto* sample = new QLabel(enumText(style));
        sample->setFont(fontFor(style, sample->font()));
        fonts->addWidget(sample);
    }
    fonts->addStretch(1);
    layout->addLayout(fonts, 1);
    return page;
}

QWidget* GalleryWindow::buttonsPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->setVerticalSpacing(static_cast<int>(Spacing::small));
    const auto row = [](std::initializer_list<QWidget*> widgets) {
        auto* box = new QWidget;
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        for (QWidget* widget : widgets) {
            layout->addWidget(widget);
        }
        layout->addStretch(1);
        return box;
    };
    form->addRow(QStringLiteral("Primary"),
        row({ styled(QStringLiteral("Continue"), ButtonStyleSheet::primary(ButtonRole::none)),
            styled(QStringLiteral("Disabled"), ButtonStyleSheet::primary(ButtonRole::none), false),
            styled(QStringLiteral("Delete"), ButtonStyleSheet::primary(ButtonRole::destructive)),
            styled(QStringLiteral("Delete"), ButtonStyleSheet::primary(ButtonRole::destructive), false) }));
    form->addRow(QStringLiteral("Secondary"),
        row({ styled(QStringLiteral("Not now"), ButtonStyleSheet::secondary()),
            styled(QStringLiteral("Disabled"), ButtonStyleSheet::secondary(), false) }));
    form->addRow(QStringLiteral("Tertiary"),
        row({ tertiary(QStringLiteral("Forgot password?"), ButtonRole::none),
            tertiary(QStringLiteral("Disabled"), ButtonRole::none, false),
            tertiary(QStringLiteral("Remove"), ButtonRole::destructive) }));
    auto* loading = LoadingButton::primary(QStringLiteral("Sign In"), ButtonRole::none, [] {});
    loading->setLoading(true);
    form->addRow(QStringLiteral("Loading"),
        row({ LoadingButton::primary(QStringLiteral("Sign In"), ButtonRole::none, [] {}), loading,
            LoadingButton::tertiary(QStringLiteral("Resend code"), [] {}) }));
    auto* toolbarLoading = new ToolbarLoadingButton(QStringLiteral("Save"), [] {});
    toolbarLoading->setLoading(true);
    form->addRow(
        QStringLiteral("Toolbar"), row({ new ToolbarLoadingButton(QStringLiteral("Save"), [] {}), toolbarLoading }));
    static platform::MemoryClipboard clipboard;
    form->addRow(QStringLiteral("Copy"),
        row({ new CopyClipboardButton(
            QStringLiteral("one-time password"), QStringLiteral("123456"), clipboard, QStringLiteral("123 456")) }));
    form->addRow(QStringLiteral("Add item"), new AddItemButton(QStringLiteral("Add Password"), [] {}));
    form->addRow(QStringLiteral("Footer"), new FooterButton(new QPushButton(QStringLiteral("Forgot password?"))));
    auto* rowButtons = new QMList(false);
    rowButtons->setFixedHeight(80);
    rowButtons->addRow(new ListRowView(QStringLiteral("Recovery codes"), QStringLiteral("10 left")));
    rowButtons->addRow(secondaryListRowButton(new QPushButton(QStringLiteral("Show Recovery Codes"))));
    form->addRow(QStringLiteral("List row button"), rowButtons);
    return page;
}

QWidget* GalleryWindow::fieldsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(caption(QStringLiteral("Text field")));
    auto* website = new QMTextField(QStringLiteral("Website"), TextContentType::url);
    layout->addWidget(new InputFieldContainer(QStringLiteral("Focused on appear"), std::nullopt, website));
    focusOnAppear(website);
    auto* filled = new QMTextField(QStringLiteral("Username"), TextContentType::username);
    filled->setText(QStringLiteral("ann@example.com"));
    layout->addWidget(new InputFieldContainer(std::nullopt, std::nullopt, filled));
    layout->addWidget(caption(QStringLiteral("Input field container")));
    auto* plain = new InputFieldContainer(
        QStringLiteral("ann@example.com"), QStringLiteral("Invalid password"), new PasswordField);
    layout->addWidget(plain);
    auto* failing = new InputFieldContainer(QStringLiteral("ann@example.com"), QStringLiteral("Invalid password"),
        new PasswordField(QStringLiteral("Account password")));
    failing->setShowError(true);
    layout->addWidget(failing);
    auto* username = new QLineEdit;
    username->setPlaceholderText(QStringLiteral("Username"));
    layout->addWidget(new InputFieldContainer(std::nullopt, std::nullopt, username));
    layout->addWidget(caption(QStringLiteral("Continuous input field")));
    for (const auto state : allCases<ContinuousInputButtonState>()) {
        auto* field = new QLineEdit;
        field->setPlaceholderText(QStringLiteral("Email (%1)").arg(enumText(state)));
        layout->addWidget(new ContinuousInputFieldContainer(
            state, [] {}, field));
    }
    layout->addStretch(1);
    return page;
}

QWidget* GalleryWindow::listsPage()
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* list = new QMList(true);
    list->addRow(new ListRowView(QStringLiteral("Serial number"), QStringLiteral("QM-0042")), 1);
    list->addRow(new ListRowView(QStringLiteral("Battery"), QStringLiteral("80 %")), 2);
    list->addRow(new ListRowWithChvronView(QStringLiteral("Name"), QStringLiteral("Ann's fob"), [] {}), 3);
    list->addRow(new ListRowWithChvronView(QStringLiteral("Unlock distance"), QString(), [] {}), 4);
    list->addRow(
        new ListRowTwoRowView(QStringLiteral("Note"),
            QStringLiteral("Kept in the desk drawer at the office, next to the spare charger and the old phone")),
        5);
    list->selectTag(2);
    layout->addWidget(list, 1);
    auto* placeholder = new EmptyItemPlaceholderView(
        QStringLiteral("You have no passwords yet."), QStringLiteral("Add Password"), [] {});
    layout->addWidget(new BackgroundView(placeholder), 2);
    return page;
}

QWidget* GalleryWindow::formsPage()
{
    auto* form = new QMForm;
    auto* device = new QMList(false);
    device->addRow(new ListRowView(QStringLiteral("Serial number"), QStringLiteral("QM-0042")));
    device->addRow(new ListRowTwoRowView(QStringLiteral("Paired"), QStringLiteral("12 March 2026, this computer")));
    // As tall as its rows: a form's list does not scroll on its own.
    device->setFixedHeight(device->sizeHintForRow(0) + device->sizeHintForRow(1) + 2);
    form->addSection(new QMSection(QStringLiteral("Device"), device, QMSectionStyle::form));
    auto* name = new QMTextField(QStringLiteral("Name"));
    name->setText(QStringLiteral("Ann's fob"));
    auto* footer = new QLabel(QStringLiteral("The name shows in the sidebar."));
    footer->setFont(fontFor(FontStyle::footnote, footer->font()));
    form->addSection(new QMSection(new InputFieldContainer(std::nullopt, std::nullopt, name),
        new QLabel(QStringLiteral("Rename")), footer, QMSectionStyle::form));
    form->addSection(new QMSection(
        new QLabel(QStringLiteral("A section without header or footer.")), nullptr, nullptr, QMSectionStyle::list));
    form->addSection(new SectionFooterButton(new QPushButton(QStringLiteral("Remove Key"))));
    return form;
}

QWidget* GalleryWindow::iconsPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* sizes = new QHBoxLayout;
    sizes->addWidget(new Icon(Icon::Source::system, QStringLiteral("lock.fill"), IconSize::list));
    sizes->addWidget(new Icon(Icon::Source::system, QStringLiteral("lock.fill"), IconSize::sidebar));
    sizes->addWidget(new Icon(Icon::Source::custom, QStringLiteral("fob.fill"), IconSize::list));
    sizes->addWidget(new Icon(Icon::Source::custom, QStringLiteral("qm.logo"), IconSize::list));
    sizes->addWidget(
        new IconLabel(QStringLiteral("Favorite"), QStringLiteral("star.fill"), nullptr, colorOf(ColorName::yellow)));
    sizes->addWidget(new FavoriteIcon(true));
    sizes->addWidget(new Icon(Icon::Source::system, QStringLiteral("no.such.symbol"), IconSize::list));
    int index = 0;
    for (const char* name : { "Ann Lee", "Ann", "Lee, Bo", "42", "" }) {
        sizes->addWidget(new InitialIcon(QString::fromUtf8(name), index++));
    }
    sizes->addWidget(
        new AnimateIcon(AnimateIcon::Kind::system, QStringLiteral("iphone.radiowaves.left.and.right"), QSize(32, 32)));
    sizes->addWidget(new AnimateIcon(
        AnimateIcon::Kind::custom, QStringLiteral("android.radiowaves.left.and.right.fill"), QSize(32, 32)));
    sizes->addStretch(1);
    layout->addLayout(sizes);
    auto* labels = new QVBoxLayout;
    auto* focused = new CenteringLabel(QStringLiteral("Focused key"), QStringLiteral("key"));
    focused->setFocused(true);
    labels->addWidget(focused);
    labels->addWidget(new CenteringLabel(QStringLiteral("This computer"), QStringLiteral("laptopcomputer")));
    labels->addWidget(new CenteringLabel(QStringLiteral("Phone"), QStringLiteral("iphone")));
    layout->addLayout(labels);
    auto* grid = new QGridLayout;
    int cell = 0;
    for (const QString& name : IconRegistry::symbolNames()) {
        auto* icon = new QLabel;
        icon->setPixmap(IconRegistry::symbol(name, QSize(20, 20), colorOf(ColorName::accentColor)));
        icon->setToolTip(name);
        grid->addWidget(icon, cell / 13, cell % 13);
        ++cell;
    }
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

QWidget* GalleryWindow::bannersPage()
{
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    // Each kind on a window of its own, with its own notification centre, so all four stay up.
    for (const BannerKind kind : allCases<BannerKind>()) {
        auto* frame = new QWidget;
        frame->setObjectName(QStringLiteral("bannerFrame-") + enumText(kind));
        frame->setMinimumSize(360, 170);
        frame->setAutoFillBackground(true);
        auto* frameCenter = new NotificationCenter(frame);
        new BannerHost(frame, *frameCenter, Clock::system(), this, 430);
        const int position = static_cast<int>(kind);
        layout->addWidget(frame, position / 2, position % 2);
    }
    return page;
}

void GalleryWindow::showBanners()
{
    for (const BannerKind kind : allCases<BannerKind>()) {
        auto* frame = findChild<QWidget*>(QStringLiteral("bannerFrame-") + enumText(kind));
        auto* frameCenter = frame->findChild<NotificationCenter*>();
        BannerData banner;
        banner.kind = kind;
        banner.duration = 3600;
        switch (kind) {
        case BannerKind::info:
            banner.title = QStringLiteral("Waiting for approval");
            banner.detail = QStringLiteral("Approve the sign-in on your phone.");
            banner.buttonTitle = QStringLiteral("Cancel");
            banner.callback = [] {};
            break;
        case BannerKind::warning:
            banner.title = QStringLiteral("Fob battery low");
            banner.detail = QStringLiteral("Replace the battery soon.");
            break;
        case BannerKind::success:
            banner.detail = QStringLiteral("One-time Password copied.");
            break;
        case BannerKind::error:
            banner.title = QStringLiteral("Server Error");
            banner.detail = QStringLiteral("The vault could not be loaded.");
            break;
        }
        frameCenter->post(BannerKeys::ShowBanner.toString(), nullptr,
            { { BannerKeys::DataKey.toString(), QVariant::fromValue(banner) } });
    }
}

QWidget* GalleryWindow::navigationPage()
{
    auto* root = new QLabel(QStringLiteral("Keys and locks"));
    root->setWindowTitle(QStringLiteral("Keys"));
    root->setAlignment(Qt::AlignCenter);
    auto* stack = new NavigationStack(root, NavigationStack::Mode::sheet);
    stack->registerPage<QString>([](const QString& name) {
        auto* page = new QWidget;
        page->setWindowTitle(name);
        auto* layout = new QVBoxLayout(page);
        auto* list = new QMList(false);
        list->addRow(new ListRowView(QStringLiteral("Name"), name));
        list->addRow(new ListRowWithChvronView(QStringLiteral("Rename"), QString(), [] {}));
        layout->addWidget(list);
        return page;
    });
    stack->push(QStringLiteral("Ann's fob"));
    return stack;
}

} // namespace quillmar
