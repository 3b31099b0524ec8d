/*
 * A separate top-level window over the user's DeviceAliases. refresh rebuilds the table from the
 * entries, sorted by case-folded key, and stores each key in KEY_ROLE. add_or_edit and
 * remove_selected change aliases_, then call refresh, then changed_. The rebuild drops the
 * selection, so each action starts from the row the user picks anew.
 */
#include "ui/device_alias_editor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "common/casefold.h"
#include "ui/dialogs.h"
#include "ui/styles.h"
#include "ui/widget_factory.h"

namespace arkistomo {

namespace {

// The row's identity: the alias key, kept apart from the shown text.
constexpr int KEY_ROLE = Qt::UserRole + 1;

}  // namespace

DeviceAliasEditor::DeviceAliasEditor(DeviceAliases& aliases, Dialogs& dialogs,
                                     std::function<void()> changed, QWidget* parent)
    : QWidget(parent, Qt::Window), aliases_(aliases), dialogs_(dialogs),
      changed_(std::move(changed)) {
    setObjectName(QStringLiteral("device_alias_editor"));
    setWindowTitle(QStringLiteral("Muokkaa laitenimiä"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(840, 560);
    setMinimumSize(640, 430);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    QLabel* intro = make_wrapping_label(
        QStringLiteral("Tässä voit muuttaa metatiedoissa näkyvän teknisen laitenimen siistiksi "
                       "kansioksi. Esimerkiksi SONY ILCE-6700 → Sony a6700. Muutos ei koske "
                       "alkuperäisiä tiedostoja."),
        nullptr, "alias_intro");
    intro->setMaximumWidth(800);
    layout->addWidget(intro);

    table_ = new QTreeWidget;
    table_->setObjectName(QStringLiteral("alias_table"));
    table_->setRootIsDecorated(false);
    // With single selection, selected_key only ever has one row to read.
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table_->setHeaderLabels(
        {QStringLiteral("Metatiedon laitenimi"), QStringLiteral("Kansioihin käytettävä nimi")});
    table_->setColumnWidth(0, 380);
    table_->setColumnWidth(1, 340);
    layout->addWidget(table_, 1);

    add_ = make_button(QStringLiteral("Lisää tai muokkaa…"), "alias_add_button", role::ACCENT);
    remove_ = make_button(QStringLiteral("Poista"), "alias_remove_button");
    close_ = make_button(QStringLiteral("Sulje"), "alias_close_button");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(remove_);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    layout->addLayout(buttons);
    connect(add_, &QPushButton::clicked, this, &DeviceAliasEditor::add_or_edit);
    connect(remove_, &QPushButton::clicked, this, &DeviceAliasEditor::remove_selected);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    refresh();
}

void DeviceAliasEditor::refresh() {
    table_->clear();
    // Works on a copy of the entries. A stable sort keeps keys that fold to the same text in the
    // order entries() gives them.
    std::vector<DeviceAliases::Entry> sorted = aliases_.entries();
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return casefold(a.first) < casefold(b.first);
    });
    for (const auto& [key, name] : sorted) {
        auto* row = new QTreeWidgetItem(table_, {key, name});
        // The key sits in its own role, so lookups never depend on the text shown in the first
        // column.
        row->setData(0, KEY_ROLE, key);
    }
}

QString DeviceAliasEditor::selected_key() const {
    const QList<QTreeWidgetItem*> selected = table_->selectedItems();
    return selected.isEmpty() ? QString() : selected.front()->data(0, KEY_ROLE).toString();
}

void DeviceAliasEditor::add_or_edit() {
    const QString old_key = selected_key();
    // Null when nothing is selected or the key is not found. It is read before aliases_ changes,
    // for the second prompt's initial text.
    const QString* old_name = old_key.isEmpty() ? nullptr : aliases_.find(old_key);
    const std::optional<QString> raw =
        dialogs_.ask_text(APP_TITLE, QStringLiteral("Metatiedoissa näkyvä laitenimi:"), old_key);
    // Cancelling either prompt leaves the aliases as they were.
    if (!raw) return;
    const std::optional<QString> shown = dialogs_.ask_text(
        APP_TITLE, QStringLiteral("Kansioissa näkyvä nimi:"), old_name ? *old_name : QString());
    if (!shown) return;
    // The key is normalised and the name cleaned. If either ends up empty, the user is warned and
    // nothing changes.
    const QString key = device_alias_key(*raw);
    const QString name = clean_folder_component(*shown, QString());
    if (key.isEmpty() || name.isEmpty()) {
        dialogs_.warning(
            QStringLiteral("Anna sekä metatiedon nimi että kansioissa käytettävä nimi."));
        return;
    }
    // Editing a row under a new key moves the entry: renaming A to B removes A, so only B remains.
    // Keeping the same key simply overwrites the name.
    if (!old_key.isEmpty() && old_key != key) aliases_.remove(old_key);
    aliases_.set(key, name);
    refresh();
    changed_();
}

void DeviceAliasEditor::remove_selected() {
    const QString key = selected_key();
    if (key.isEmpty()) {
        dialogs_.information(QStringLiteral("Valitse ensin poistettava laitenimi."));
        return;
    }
    const QString* name = aliases_.find(key);
    // The question names the folder name, or the key when the name is missing or empty.
    const QString shown = name && !name->isEmpty() ? *name : key;
    if (!dialogs_.ask(QStringLiteral("Poistetaanko muokkaus “%1”?").arg(shown))) return;
    aliases_.remove(key);
    refresh();
    changed_();
}

}  // namespace arkistomo
