#include "app/KeysScreens/ui/KeyDetailView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "app/KeysScreens/KeyDetailViewModel.h"
#include "app/KeysScreens/SetKeyNameViewModel.h"
#include "app/KeysScreens/ui/DeleteLockableView.h"
#include "app/KeysScreens/ui/FobDetailView.h"
#include "app/KeysScreens/ui/KeysScreensWidgets.h"
#include "app/KeysScreens/ui/SetKeyNameView.h"
#include "app/Proximity/ui/CalibrateReferenceRSSIView.h"
#include "app/Proximity/ui/CustomizeKeyRangeSlider.h"
#include "app/Shell/ui/ConditionalToggle.h"
#include "app/Shell/ui/QMSheet.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/AccessibleInterfaces.h"
#include "core/DesignKit/ui/ListRowLongDetailView.h"
#include "core/DesignKit/ui/ListRowView.h"
#include "core/DesignKit/ui/ListRowWithChvronView.h"
#include "core/DesignKit/ui/QMForm.h"
#include "core/DesignKit/ui/QMSection.h"
#include "core/DesignKit/ui/SectionFooterButton.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/KeyDevices/Fob.h"
#include "core/KeyDevices/QuillmarGo.h"
#include "core/PasswordEditing/ui/ConfirmPasswordView.h"
#include "core/KeyDevices/KeyChanges.h"

namespace quillmar {

namespace {

QLabel* detailOf(QWidget* row)
{
    return row->findChild<QLabel*>(QStringLiteral("rowDetail"));
}

// The freeze sheet's action, holding what it needs in its own frame.
QCoro::Task<> freezeAfterConfirmation(
    QPointer<KeyDetailViewModel> model, QPointer<SheetHost> sheet, std::optional<LoginResponse> login)
{
    if (!login) {
        BannerView::showWarning(QStringLiteral("Invalid Email"), QStringLiteral("This account might be deleted"));
        co_return;
    }
    if (!model) {
        co_return;
    }
    // A failure reaches the confirmation screen, which shows it and stays open.
    auto toggling = model->toggleFreeze(std::move(*login));
    co_await toggling;
    // The confirmation holds its window open until this action has returned: close just after.
    if (sheet) {
        QTimer::singleShot(0, sheet, &SheetHost::close);
    }
}

} // namespace

KeyDetailView::KeyDetailView(std::shared_ptr<User> user, std::shared_ptr<Key> key, std::function<void()> keyDeleted,
    AppManager& appManager, KeysScreensServices services, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_key(std::move(key))
    , m_phone(std::dynamic_pointer_cast<QuillmarGo>(m_key))
    , m_keyDeleted(std::move(keyDeleted))
    , m_appManager(appManager)
    , m_services(std::move(services))
    , m_viewModel(new KeyDetailViewModel(m_user, m_key, m_services.networkClient, m_services.userStore, this))
{
    setObjectName(QStringLiteral("keyDetailView"));
    QMForm* form = KeysScreensWidgets::detailForm(this);

    auto* rows = new QWidget;
    auto* rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(0);

    auto* nameRow = new ListRowWithChvronView(QStringLiteral("Key Name"), m_key->name(), [this] { presentRename(); });
    nameRow->setObjectName(QStringLiteral("keyNameRow"));
    nameRow->setAccessibleName(QStringLiteral("Key Name"));
    m_name = detailOf(nameRow);
    rowsLayout->addWidget(nameRow);

    auto* statusRow = new ListRowView(QStringLiteral("Status"), m_key->statusLabel());
    statusRow->setObjectName(QStringLiteral("statusRow"));
    m_status = detailOf(statusRow);
    rowsLayout->addWidget(statusRow);

    const std::weak_ptr<Key> weakKey = m_key;
    const QPointer<KeyDetailView> self(this);
    m_freeze = new ConditionalToggle(
        QStringLiteral("Freeze Quillmar"),
        [weakKey] {
            const auto shown = weakKey.lock();
            return shown && shown->isFrozen();
        },
        [](bool) {
            // Only a confirmed request at the web service changes the key.
        },
        [self](bool) -> QCoro::Task<bool> {
            if (self) {
                self->presentFreeze();
            }
            co_return false;
        },
        colorOf(ColorName::qmPrimaryColor));
    m_freeze->setObjectName(QStringLiteral("freezeToggle"));
    m_freeze->setContentsMargins(8, 4, 8, 4);
    m_freeze->toggle()->setAccessibleName(QStringLiteral("Freeze Quillmar"));
    rowsLayout->addWidget(m_freeze);

    if (const auto fob = std::dynamic_pointer_cast<Fob>(m_key)) {
        rowsLayout->addWidget(new FobDetailView(fob, m_user, m_services));
    }

    auto* serialRow = new ListRowView(QStringLiteral("Serial Number"), m_key->serialNumber().text());
    serialRow->setObjectName(QStringLiteral("serialNumberRow"));
    rowsLayout->addWidget(serialRow);

    const std::optional<LockId> lockId = m_key->lockId();
    auto* lockRow
        = new ListRowLongDetailView(QStringLiteral("Lock ID"), lockId ? lockId->uuidString().toLower() : QString());
    lockRow->setObjectName(QStringLiteral("lockIdRow"));
    rowsLayout->addWidget(lockRow);

    if (m_phone) {
        m_rangeLayout = new QVBoxLayout;
        m_rangeLayout->setContentsMargins(0, 0, 0, 0);
        rowsLayout->addLayout(m_rangeLayout);
        rebuildRangeBlock();
        connect(m_phone.get(), &QuillmarGo::referenceRSSIChanged, this, &KeyDetailView::rebuildRangeBlock);
        connect(m_phone.get(), &QuillmarGo::customKeyRangeChanged, this, &KeyDetailView::rebuildRangeBlock);
    }

    auto* statsRow = new ListRowWithChvronView(QStringLiteral("Stats"), QString(), [this] { openStats(); });
    statsRow->setObjectName(QStringLiteral("statsRow"));
    statsRow->setAccessibleName(QStringLiteral("Stats"));
    rowsLayout->addWidget(statsRow);
    form->addSection(new QMSection(rows, nullptr, nullptr));

    QPushButton* remove
        = KeysScreensWidgets::deleteButton(QStringLiteral("Delete This Key"), QStringLiteral("deleteKeyButton"));
    connect(remove, &QPushButton::clicked, this, &KeyDetailView::presentDelete);
    form->addSection(new SectionFooterButton(remove, ButtonRole::destructive));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    KeyChanges::onKeyChanged(*m_key, this, [this] { refresh(); });
    refresh();
}

KeyDetailView::~KeyDetailView()
{
    for (SheetHost* sheet :
        { m_calibrateSheet.data(), m_renameSheet.data(), m_freezeSheet.data(), m_deleteSheet.data() }) {
        if (sheet) {
            sheet->dismiss();
        }
    }
}

void KeyDetailView::refresh()
{
    setWindowTitle(m_key->name());
    m_name->setText(m_key->name());
    m_status->setText(m_key->statusLabel());
    m_freeze->refresh();
}

void KeyDetailView::rebuildRangeBlock()
{
    // The slider moves the range itself: only a new reference, or a range that came or went, changes
    // what the block holds.
    const std::pair<std::optional<double>, bool> shown { m_phone->referenceRSSI(),
        m_phone->customKeyRange().has_value() };
    if (m_rangeBlock && shown == m_shownRange) {
        return;
    }
    m_shownRange = shown;
    if (m_rangeBlock) {
        m_rangeBlock->hide();
        m_rangeBlock->deleteLater();
    }
    m_rangePicker = nullptr;
    m_slider = nullptr;
    m_rangeBlock = makeRangeBlock();
    m_rangeLayout->addWidget(m_rangeBlock);
}

QWidget* KeyDetailView::makeRangeBlock()
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("rangeBlock"));
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(8, 6, 8, 6);
    auto* reference = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Reference RSSI"));
    reference->addWidget(title);
    reference->addStretch(1);
    const std::optional<double> referenceRSSI = m_phone->referenceRSSI();
    if (referenceRSSI) {
        auto* value = new QLabel(QString::asprintf("%.1fdbm", *referenceRSSI));
        value->setObjectName(QStringLiteral("referenceRSSI"));
        KeysScreensWidgets::setTextColor(value, colorOf(ColorName::secondary));
        reference->addWidget(value);
    }
    auto* calibrate = new QPushButton(referenceRSSI ? QStringLiteral("Calibrate") : QStringLiteral("Setup"));
    calibrate->setObjectName(QStringLiteral("calibrateButton"));
    calibrate->setAccessibleName(calibrate->text());
    connect(calibrate, &QPushButton::clicked, this, &KeyDetailView::presentCalibration);
    reference->addWidget(calibrate);
    layout->addLayout(reference);
    if (!referenceRSSI) {
        return block;
    }

    auto* pickerRow = new QHBoxLayout;
    pickerRow->addWidget(new QLabel(QStringLiteral("KeyRange")));
    m_rangePicker = new QComboBox;
    m_rangePicker->setObjectName(QStringLiteral("keyRangePicker"));
    m_rangePicker->setAccessibleName(QStringLiteral("KeyRange"));
    AccessibleInterfaces::adoptLabelledPicker(*m_rangePicker);
    m_rangePicker->addItem(QStringLiteral("Use App Setting"), int(KeyDetailViewModel::KeyRangeType::appSetting));
    m_rangePicker->addItem(QStringLiteral("Custom"), int(KeyDetailViewModel::KeyRangeType::custom));
    m_rangePicker->setCurrentIndex(m_rangePicker->findData(int(KeyDetailViewModel::keyRangeType(*m_phone))));
    const std::weak_ptr<QuillmarGo> weakPhone = m_phone;
    connect(m_rangePicker, &QComboBox::activated, this, [this, weakPhone](int index) {
        if (const auto phone = weakPhone.lock()) {
            // Rebuilds this block on the range's change: the picker goes after this call.
            KeyDetailViewModel::setKeyRangeType(
                *phone, KeyDetailViewModel::KeyRangeType(m_rangePicker->itemData(index).toInt()));
        }
    });
    pickerRow->addWidget(m_rangePicker, 1);
    layout->addLayout(pickerRow);
    if (m_phone->customKeyRange()) {
        m_slider = CustomizeKeyRangeSlider::forKey(m_phone);
        m_slider->setObjectName(QStringLiteral("keyRangeSlider"));
        layout->addWidget(m_slider);
    }
    return block;
}

SheetHost* KeyDetailView::present(QWidget* content, QPointer<SheetHost>& flag)
{
    if ((flag && flag->isVisible()) || !m_services.center || !m_services.clock) {
        delete content;
        return nullptr;
    }
    flag = QMSheet::present(this, content, *m_services.center, *m_services.clock, m_services.opener);
    return flag;
}

void KeyDetailView::presentCalibration()
{
    if (!m_phone || !m_services.clock) {
        return;
    }
    const QPointer<KeyDetailView> self(this);
    auto* content = new CalibrateReferenceRSSIView(m_phone, *m_services.clock, [self] {
        if (self && self->m_calibrateSheet) {
            self->m_calibrateSheet->close();
        }
    });
    present(content, m_calibrateSheet);
}

void KeyDetailView::presentRename()
{
    auto* content
        = new SetKeyNameView(new SetKeyNameViewModel(m_user, m_key, m_services.networkClient, m_services.userStore));
    if (SheetHost* sheet = present(content, m_renameSheet); sheet) {
        // Esc and the window's close go through "Cancel", which asks to be dismissed: accepted, not
        // closed, so that the close is not sent back to "Cancel".
        sheet->setCancelButton(content->cancelButton());
        connect(content, &SetKeyNameView::dismissRequested, sheet, &QDialog::accept);
    }
}

void KeyDetailView::presentFreeze()
{
    if (m_freezeSheet && m_freezeSheet->isVisible()) {
        return;
    }
    ConfirmPasswordView::Texts texts;
    texts.title = m_key->isFrozen() ? QStringLiteral("Unfreeze Key") : QStringLiteral("Freeze Key");
    texts.headline = m_viewModel->freezeConfirmationMessage();
    texts.buttonLabel = texts.title;
    texts.buttonRole = ButtonRole::cancel;
    const QPointer<KeyDetailViewModel> model(m_viewModel);
    auto sheet = std::make_shared<QPointer<SheetHost>>();
    auto* content = new ConfirmPasswordView(
        texts, m_user->email(), true,
        [model, sheet](
            std::optional<LoginResponse> login) { return freezeAfterConfirmation(model, *sheet, std::move(login)); },
        m_services.networkClient);
    content->setObjectName(QStringLiteral("freezeConfirmation"));
    *sheet = present(content, m_freezeSheet);
}

void KeyDetailView::presentDelete()
{
    const QPointer<KeyDetailView> self(this);
    auto* content = new DeleteLockableView(
        DeleteLockableView::Kind::key, m_user, m_key,
        [self] {
            if (self) {
                self->keyWasDeleted();
            }
        },
        m_appManager, m_services);
    if (SheetHost* sheet = present(content, m_deleteSheet); sheet) {
        // Queued: the confirmation holds its window open until its action has returned.
        connect(content, &DeleteLockableView::dismissRequested, sheet, &SheetHost::close, Qt::QueuedConnection);
    }
}

void KeyDetailView::keyWasDeleted()
{
    // Off the stack first; then whoever made the screen hears of it.
    const std::function<void()> deleted = m_keyDeleted;
    KeysScreensWidgets::dismissPage(this);
    if (deleted) {
        deleted();
    }
}

void KeyDetailView::openStats()
{
    if (m_services.openKeyStats) {
        m_services.openKeyStats(m_key->serialNumber());
    }
}

void KeyDetailView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_phone && m_phone->customKeyRange()) {
        m_phone->setIsScanning(true);
    }
}

void KeyDetailView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous()) {
        return;
    }
    stopScanning();
}

void KeyDetailView::stopScanning()
{
    if (m_phone) {
        m_phone->setIsScanning(false);
    }
    if (m_services.userStore) {
        m_services.userStore->saveUsers();
    }
}

} // namespace quillmar
